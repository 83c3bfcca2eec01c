#include "OSettingsStore.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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
bool StoreIsAFile()
{
    const QFileInfo file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         "/Orbelin/Quorrel.conf");
    return !file.exists() || file.isFile();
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
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Orbelin", "Quorrel");
    if (!store.isWritable()) {
        return false;
    }
    store.setValue("Skill", settings.skill);
    store.setValue("Size", settings.size);
    store.setValue("Skin", settings.skin);
    store.setValue("Form", settings.form);
    store.setValue("Music", settings.music);
    store.setValue("Sound", settings.sound);
    store.setValue("Lang", QString::fromStdString(settings.lang));
    store.sync();
    return store.status() == QSettings::NoError;
}
