#include "OSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

void ReadInteger(const QSettings& store, const char* name, int& value)
{
    if (!store.contains(name)) {
        return;
    }
    bool ok = false;
    const int read = store.value(name).toInt(&ok);
    if (ok) {
        value = read;
    }
}

// The store opens its file without a look at what it is: a pipe in its place would block the
// start and the close for good, and a folder or a device is no store either. Only a plain file,
// or none yet, is handed to it.
QString StorePath(const char* name = "Quorrel.conf")
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Orbelin/" + name;
}

constexpr const char* GameFile = "Quorrel-game.conf";

bool IsAFileOrNone(const QString& path)
{
    const QFileInfo file(path);
    return !file.exists() || file.isFile();
}

bool StoreIsAFile()
{
    return IsAFileOrNone(StorePath());
}

using TValues = std::vector<std::pair<const char*, QVariant>>;

// Whether a settings file just written holds every value whole: each name starts a line and
// the last line is finished. A write cut short loses the names after the cut (they are
// written in order) or ends inside a line.
bool WrittenWhole(const QString& path, const TValues& values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError || !text.endsWith('\n')) {
        return false;
    }
    for (const auto& [name, value] : values) {
        const QByteArray line = QByteArray(name) + '=';
        if (!text.startsWith(line) && !text.contains('\n' + line)) {
            return false;
        }
    }
    return true;
}

// The toolkit's own save of a settings file renames a write that a full disk cut short over
// the old file and reports success, which leaves a file cut short or empty. So the values go
// to a sibling first, which is checked whole before it replaces the old file; when anything
// fails the old file stays as it was. Values the game does not know are kept as they were.
bool WriteValues(const QString& path, const TValues& values)
{
    if (!IsAFileOrNone(path)) {
        return false;
    }
    const QString fresh = path + ".new";
    QFile::remove(fresh);
    QDir().mkpath(QFileInfo(path).path());
    {
        QSettings store(fresh, QSettings::IniFormat);
        if (!store.isWritable()) {
            QFile::remove(fresh);
            return false;
        }
        const QSettings old(path, QSettings::IniFormat);
        for (const QString& key : old.allKeys()) {
            store.setValue(key, old.value(key));
        }
        for (const auto& [name, value] : values) {
            store.setValue(name, value);
        }
        store.sync();
        if (store.status() != QSettings::NoError) {
            QFile::remove(fresh);
            return false;
        }
    }
    if (!WrittenWhole(fresh, values) ||
        std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        return false;
    }
    return true;
}

} // namespace

TSettings OSettingsStore::Read()
{
    if (!StoreIsAFile()) {
        return TSettings::Unreadable();
    }
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Orbelin", "Quorrel");
    if (store.status() != QSettings::NoError) {
        return TSettings::Unreadable();
    }
    TSettings s;
    ReadInteger(store, "Skill", s.skill);
    ReadInteger(store, "Size", s.size);
    ReadInteger(store, "Skin", s.skin);
    ReadInteger(store, "Form", s.form);
    ReadInteger(store, "Music", s.music);
    ReadInteger(store, "Sound", s.sound);
    if (store.contains("Lang")) {
        s.lang = store.value("Lang").toString().toStdString();
    }
    return s;
}

bool OSettingsStore::Write(const TSettings& settings)
{
    return WriteValues(StorePath(), {{"Skill", settings.skill},
                                     {"Size", settings.size},
                                     {"Skin", settings.skin},
                                     {"Form", settings.form},
                                     {"Music", settings.music},
                                     {"Sound", settings.sound},
                                     {"Lang", QString::fromStdString(settings.lang)}});
}

std::optional<TSavedGame> OSettingsStore::ReadGame()
{
    const QString path = StorePath(GameFile);
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    const QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError) {
        return std::nullopt;
    }
    TSavedGame game;
    bool whole = true;
    for (const auto& [name, value] : {std::pair{"Size", &game.size},
                                      {"Skill", &game.skill},
                                      {"Turn", &game.turn},
                                      {"Moves", &game.moves}}) {
        whole = whole && store.contains(name);
        ReadInteger(store, name, *value);
        whole = whole && store.value(name).toString() == QString::number(*value);
    }
    const QVariant stones = store.value("Stones");
    const auto parsed = TSavedGame::ParseStones(stones.toString().toStdString());
    if (!whole || stones.typeId() != QMetaType::QString || !parsed) {
        return std::nullopt;
    }
    game.stones = *parsed;
    if (!game.Consistent()) {
        return std::nullopt;
    }
    return game;
}

bool OSettingsStore::WriteGame(const std::optional<TSavedGame>& game)
{
    const QString path = StorePath(GameFile);
    if (!IsAFileOrNone(path)) {
        return false;
    }
    if (!game) {
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    return WriteValues(path, {{"Size", game->size},
                              {"Skill", game->skill},
                              {"Turn", game->turn},
                              {"Moves", game->moves},
                              {"Stones", QString::fromStdString(game->StonesText())}});
}
