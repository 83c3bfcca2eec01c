// Reads a Quorrel settings file back the way the game does and checks what it holds:
//
//   quorrel-settings-check FILE
//
// Exit code 0 when the file reads without an error, holds all seven values, and each is one
// the game would keep as it is at start-up (nothing its start-up checks would have to
// replace); 1 otherwise, with the reason on standard error. A missing file is fine: the
// game has not closed yet.

#include "TSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <string>

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "quorrel-settings-check: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: quorrel-settings-check FILE");
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QFileInfo file(path);
    if (!file.exists())
        return 0;
    if (!file.isFile())
        return Fail("not a plain file");
    if (file.size() == 0)
        return Fail("empty");
    const QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return Fail(store.status() == QSettings::FormatError ? "format error" : "cannot be read");

    TSettings read;
    struct TNumber
    {
        const char* name;
        int* value;
    };
    for (const TNumber number :
         {TNumber{"Skill", &read.skill}, TNumber{"Size", &read.size}, TNumber{"Skin", &read.skin},
          TNumber{"Form", &read.form}, TNumber{"Music", &read.music}, TNumber{"Sound", &read.sound}}) {
        if (!store.contains(number.name))
            return Fail(std::string(number.name) + " is missing");
        bool ok = false;
        *number.value = store.value(number.name).toInt(&ok);
        if (!ok)
            return Fail(std::string(number.name) + " is not a number");
    }
    if (!store.contains("Lang"))
        return Fail("Lang is missing");
    read.lang = store.value("Lang").toString().toStdString();

    const TSettings checked = read.Checked();
    const auto out = [](const char* name, int value) {
        return std::string(name) + " " + std::to_string(value);
    };
    if (checked.skill != read.skill)
        return Fail(out("Skill", read.skill) + " is out of range");
    if (checked.size != read.size || TSettings::SizeItemTag(read.size) == 0)
        return Fail(out("Size", read.size) + " is out of range");
    if (checked.skin != read.skin)
        return Fail(out("Skin", read.skin) + " is out of range");
    if (checked.form != read.form)
        return Fail(out("Form", read.form) + " is out of range");
    if (checked.music != read.music)
        return Fail(out("Music", read.music) + " is out of range");
    if (checked.sound != read.sound)
        return Fail(out("Sound", read.sound) + " is out of range");
    if (checked.lang != read.lang)
        return Fail("Lang " + read.lang + " is no language file");
    return 0;
}
