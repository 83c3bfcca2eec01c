#include "OSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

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
QString StorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Orbelin/Quorrel.conf";
}

bool StoreIsAFile()
{
    const QFileInfo file(StorePath());
    return !file.exists() || file.isFile();
}

// Whether a settings file just written holds every value whole: each of the seven names
// starts a line and the last line is finished. A write cut short loses the names after
// the cut (they are written in order) or ends inside a line.
bool WrittenWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError || !text.endsWith('\n')) {
        return false;
    }
    for (const char* name : {"Form", "Lang", "Music", "Size", "Skill", "Skin", "Sound"}) {
        const QByteArray line = QByteArray(name) + '=';
        if (!text.startsWith(line) && !text.contains('\n' + line)) {
            return false;
        }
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
    if (!StoreIsAFile()) {
        return false;
    }
    // The toolkit's own save of a settings file renames a write that a full disk cut short
    // over the old file and reports success, which leaves a file cut short or empty. So the
    // values go to a sibling first, which is checked whole before it replaces the old file;
    // when anything fails the old file stays as it was.
    const QString path = StorePath();
    const QString fresh = path + ".new";
    QFile::remove(fresh);
    QDir().mkpath(QFileInfo(path).path());
    {
        QSettings store(fresh, QSettings::IniFormat);
        if (!store.isWritable()) {
            QFile::remove(fresh);
            return false;
        }
        // Values the game does not know are kept as they were.
        const QSettings old(path, QSettings::IniFormat);
        for (const QString& key : old.allKeys()) {
            store.setValue(key, old.value(key));
        }
        store.setValue("Skill", settings.skill);
        store.setValue("Size", settings.size);
        store.setValue("Skin", settings.skin);
        store.setValue("Form", settings.form);
        store.setValue("Music", settings.music);
        store.setValue("Sound", settings.sound);
        store.setValue("Lang", QString::fromStdString(settings.lang));
        store.sync();
        if (store.status() != QSettings::NoError) {
            QFile::remove(fresh);
            return false;
        }
    }
    if (!WrittenWhole(fresh) ||
        std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        return false;
    }
    return true;
}
