#include "OSettingsStore.h"

#include "TIniScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantMap>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The store opens its file without a look at what it is: a pipe in its place would block the
// start and the close for good, and a folder or a device is no store either. Only a plain file,
// or none yet, is handed to it.
QString StorePath(const char* name = "Quorrel.conf")
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Orbelin/" + name;
}

constexpr const char* GameFile = "Quorrel-game.conf";

// The tallies looked for: every level and rule the game has or is about to have.
const std::vector<int> TallyLevels{1, 2, 3, 4};
const std::vector<std::string> TallyRules{TTally::Freestyle, "standard", "renju"};

bool IsAFileOrNone(const QString& path)
{
    const QFileInfo file(path);
    return !file.exists() || file.isFile();
}

bool StoreIsAFile()
{
    return IsAFileOrNone(StorePath());
}

bool Oversized(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > OSettingsStore::MaxFileBytes;
}

// The whole lines of the first MaxFileBytes of a file: as much as a settings file of the game
// can hold. What lies beyond is not the game's, whatever it is, and the line the limit cuts
// through is no whole value; neither is read, so that a file of gigabytes costs no more time
// and memory than one of a megabyte.
std::string Head(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
    std::string text(static_cast<std::size_t>(OSettingsStore::MaxFileBytes), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t lastEnd = text.rfind('\n');
    text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    return text;
}

// The file a path names: the path itself, or for a symbolic link the file it leads to, which
// need not be there yet. Saves go through a link to that file and keep the link; what else a
// link leads to (a device, a folder) is no store and is left alone.
QString WrittenFile(const QString& path)
{
    std::filesystem::path file = QFile::encodeName(path).constData();
    std::error_code error;
    // Link by link: a link to a file not there yet has no canonical form to ask for.
    for (int hops = 0; hops < 40; ++hops) {
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
            return QFile::decodeName(file.c_str());
        }
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error) {
            return path;
        }
        file = std::filesystem::weakly_canonical(file.parent_path() / target, error);
        if (error) {
            return path;
        }
    }
    return path;
}

// The named values of a settings file that exist, as the toolkit reads them; none when the
// toolkit cannot read the file. A file too large to be the game's own is never handed to the
// toolkit, which would parse all of it: only the names are read from it, a line at a time.
std::optional<QVariantMap> ReadValues(const QString& path, bool native, const std::vector<std::string>& names)
{
    QVariantMap values;
    if (Oversized(path)) {
        std::istringstream in(Head(path));
        for (const auto& [name, value] : TIniScan::GeneralValues(in, names)) {
            values.insert(QString::fromStdString(name), QString::fromStdString(value));
        }
        return values;
    }
    const auto store = native ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                            "Orbelin", "Quorrel")
                              : std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (store->status() != QSettings::NoError) {
        return std::nullopt;
    }
    for (const std::string& name : names) {
        const QString key = QString::fromStdString(name);
        if (store->contains(key)) {
            values.insert(key, store->value(key));
        }
    }
    return values;
}

void ReadInteger(const QVariantMap& values, const char* name, int& value)
{
    if (!values.contains(name)) {
        return;
    }
    bool ok = false;
    const int read = values.value(name).toInt(&ok);
    if (ok) {
        value = read;
    }
}

using TValues = std::vector<std::pair<std::string, QVariant>>;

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
        const QByteArray line = QByteArray::fromStdString(name) + '=';
        if (!text.startsWith(line) && !text.contains('\n' + line)) {
            return false;
        }
    }
    return true;
}

// The toolkit says only that a write failed, not why. To tell the player, its steps are taken
// again by hand in the file's folder: a file is created there and given the room the settings
// need, and the first step that fails gives the reason. Nothing of the trial is left behind.
int WhyNotWritten(const QString& folder, qint64 bytes)
{
    const QByteArray trial = QFile::encodeName(folder + "/.Quorrel.conf.XXXXXX");
    std::vector<char> name(trial.begin(), trial.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return errno;
    }
    const int room = posix_fallocate(fd, 0, std::max<qint64>(bytes, 1));
    const int closed = close(fd) == 0 ? 0 : errno;
    unlink(name.data());
    if (room != 0 && room != EOPNOTSUPP && room != EINVAL) {
        return room;
    }
    return closed != 0 ? closed : EIO;
}

// The toolkit's own save of a settings file renames a write that a full disk cut short over
// the old file and reports success, which leaves a file cut short or empty. So the values go
// to a sibling first, which is checked whole before it replaces the old file; when anything
// fails the old file stays as it was. Values the game does not know are kept as they were,
// unless the file has grown too large to be the game's own; of the game's own, those it writes
// only at times (dropped) go unless written again.
TSaveOutcome WriteValues(const QString& named, const TValues& values,
                         const std::vector<QString>& dropped = {})
{
    if (!IsAFileOrNone(named)) {
        return {TSaveOutcome::NotAFile};
    }
    const QString path = WrittenFile(named);
    const QString folder = QFileInfo(path).path();
    std::error_code made;
    std::filesystem::create_directories(QFile::encodeName(folder).constData(), made);
    if (made) {
        return {made.value()};
    }
    const QString fresh = path + ".new";
    QFile::remove(fresh);
    const qint64 oldBytes = QFileInfo(path).isFile() ? QFileInfo(path).size() : 0;
    const bool keepOthers = !Oversized(path);
    const auto failed = [&](int error) {
        QFile::remove(fresh);
        return TSaveOutcome{error};
    };
    {
        QSettings store(fresh, QSettings::IniFormat);
        if (!store.isWritable()) {
            return failed(WhyNotWritten(folder, 4096));
        }
        if (keepOthers) {
            const QSettings old(path, QSettings::IniFormat);
            for (const QString& key : old.allKeys()) {
                if (std::find(dropped.begin(), dropped.end(), key) != dropped.end()) {
                    continue;
                }
                store.setValue(key, old.value(key));
            }
        }
        for (const auto& [name, value] : values) {
            store.setValue(QString::fromStdString(name), value);
        }
        store.sync();
        if (store.status() != QSettings::NoError) {
            return failed(WhyNotWritten(folder, (keepOthers ? oldBytes : 0) + 4096));
        }
    }
    if (!WrittenWhole(fresh, values)) {
        return failed(WhyNotWritten(folder, QFileInfo(fresh).size() + 4096));
    }
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        return failed(errno);
    }
    return {};
}

} // namespace

TSettings OSettingsStore::Read()
{
    if (!StoreIsAFile()) {
        return TSettings::Unreadable();
    }
    std::vector<std::string> names{"Skill", "Size",    "Skin",        "Form", "Music", "Sound",
                                   "Lang",  "Numbers", "Coordinates", "Zoom", "Rules", "FirstMove"};
    const std::vector<std::string> tallies = TTally::Names(TallyLevels, TallyRules);
    names.insert(names.end(), tallies.begin(), tallies.end());
    const std::optional<QVariantMap> read = ReadValues(StorePath(), true, names);
    if (!read) {
        return TSettings::Unreadable();
    }
    const QVariantMap& values = *read;
    TSettings s;
    ReadInteger(values, "Skill", s.skill);
    ReadInteger(values, "Size", s.size);
    ReadInteger(values, "Skin", s.skin);
    ReadInteger(values, "Form", s.form);
    ReadInteger(values, "Music", s.music);
    ReadInteger(values, "Sound", s.sound);
    ReadInteger(values, "Numbers", s.numbers);
    ReadInteger(values, "Coordinates", s.coordinates);
    ReadInteger(values, "Zoom", s.zoom);
    ReadInteger(values, "Rules", s.rule);
    ReadInteger(values, "FirstMove", s.first);
    for (const std::string& name : tallies) {
        if (values.contains(QString::fromStdString(name))) {
            s.tally.Take(name, values.value(QString::fromStdString(name)).toString().toStdString());
        }
    }
    if (values.contains("Lang")) {
        s.lang = values.value("Lang").toString().toStdString();
    }
    return s;
}

TSaveOutcome OSettingsStore::Write(const TSettings& settings)
{
    TValues values{{"Skill", settings.skill},
                   {"Size", settings.size},
                   {"Skin", settings.skin},
                   {"Form", settings.form},
                   {"Music", settings.music},
                   {"Sound", settings.sound},
                   {"Lang", QString::fromStdString(settings.lang)},
                   {"Numbers", settings.numbers},
                   {"Coordinates", settings.coordinates},
                   {"Zoom", settings.zoom},
                   {"Rules", settings.rule},
                   {"FirstMove", settings.first}};
    for (const auto& [name, text] : settings.tally.Values(TallyLevels)) {
        values.emplace_back(name, QString::fromStdString(text));
    }
    return WriteValues(StorePath(), values);
}

namespace {

// The whole game a file holds; none when any of its values is missing, damaged or out of step
// with the others.
std::optional<TSavedGame> GameOf(const QString& path)
{
    const std::optional<QVariantMap> read = ReadValues(path, false,
                                                       {"Size", "Skill", "Turn", "Moves", "Stones", "Shown",
                                                        "Opened", "Rules", "FirstMove", "ComputerBegan"});
    if (!read) {
        return std::nullopt;
    }
    const QVariantMap& values = *read;
    TSavedGame game;
    bool whole = true;
    for (const auto& [name, value] : {std::pair{"Size", &game.size},
                                      {"Skill", &game.skill},
                                      {"Turn", &game.turn},
                                      {"Moves", &game.moves}}) {
        whole = whole && values.contains(name);
        ReadInteger(values, name, *value);
        whole = whole && values.value(name).toString() == QString::number(*value);
    }
    const QVariant stones = values.value("Stones");
    const auto parsed = TSavedGame::ParseStones(stones.toString().toStdString());
    if (!whole || stones.typeId() != QMetaType::QString || !parsed) {
        return std::nullopt;
    }
    game.stones = *parsed;
    // Only a game looked back on names the stones shown; one that names them as no number is
    // damaged.
    if (values.contains("Shown")) {
        int opened = 0;
        ReadInteger(values, "Shown", game.shown);
        ReadInteger(values, "Opened", opened);
        game.opened = opened != 0;
        if (game.shown < 0 || values.value("Shown").toString() != QString::number(game.shown)) {
            return std::nullopt;
        }
    }
    // A game kept before the rules and the first mover could be chosen was a freestyle game the
    // player began.
    int began = 0;
    ReadInteger(values, "Rules", game.rule);
    ReadInteger(values, "FirstMove", game.first);
    ReadInteger(values, "ComputerBegan", began);
    game.computerBegan = began != 0;
    if (!game.Consistent()) {
        return std::nullopt;
    }
    return game;
}

} // namespace

std::optional<TSavedGame> OSettingsStore::ReadGame()
{
    return FindGame().game;
}

OSettingsStore::TKeptGame OSettingsStore::FindGame()
{
    const QString path = StorePath(GameFile);
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    const std::optional<TSavedGame> game = GameOf(path);
    return {game, !game};
}

OSettingsStore::TKeptAside OSettingsStore::KeepDamagedGameAside()
{
    const QString file = WrittenFile(StorePath(GameFile));
    const QByteArray from = QFile::encodeName(file);
    for (int number = 1; number < 1000; ++number) {
        const QByteArray aside =
            from + (number == 1 ? QByteArray(".damaged") : ".damaged." + QByteArray::number(number));
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside.constData(), error))) {
            continue;
        }
        // Moved, not copied: the game cannot be taken up from it anyway, and a file of any
        // size moves at once. Linked first, so that no other file of that name is replaced.
        if (link(from.constData(), aside.constData()) == 0) {
            unlink(from.constData());
        } else if (errno == EEXIST) {
            continue;
        } else if (errno != EPERM && errno != ENOTSUP) {
            return {{}, errno};
        } else if (std::rename(from.constData(), aside.constData()) != 0) {
            // A file system without links: the name was free a moment ago.
            return {{}, errno};
        }
        return {aside.toStdString(), 0};
    }
    return {{}, EEXIST};
}

TSaveOutcome OSettingsStore::WriteGame(const std::optional<TSavedGame>& game)
{
    const QString path = StorePath(GameFile);
    if (!IsAFileOrNone(path)) {
        return {TSaveOutcome::NotAFile};
    }
    if (!game) {
        // Through a link the file it leads to goes, and the link stays for the next game.
        const QByteArray file = QFile::encodeName(WrittenFile(path));
        if (!QFileInfo::exists(path) || std::remove(file.constData()) == 0) {
            return {};
        }
        return {errno};
    }
    TValues values{{"Size", game->size},
                   {"Skill", game->skill},
                   {"Turn", game->turn},
                   {"Moves", game->moves},
                   {"Stones", QString::fromStdString(game->StonesText())},
                   {"Rules", game->rule},
                   {"FirstMove", game->first},
                   {"ComputerBegan", game->computerBegan ? 1 : 0}};
    if (game->shown >= 0) {
        values.emplace_back("Shown", game->shown);
        values.emplace_back("Opened", game->opened ? 1 : 0);
    }
    // A game in play after one looked back on is not looked back on.
    return WriteValues(path, values, {"Shown", "Opened"});
}

std::string OSettingsStore::FilePath()
{
    return QFile::encodeName(StorePath()).toStdString();
}

std::string OSettingsStore::GameFilePath()
{
    return QFile::encodeName(StorePath(GameFile)).toStdString();
}
