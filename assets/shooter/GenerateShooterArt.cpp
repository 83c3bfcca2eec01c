// Writes every picture, clip and sound file of the shooter into the program folder
// given as the only argument.
#include "ShooterArt.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    // A wrong call ends with 2, a missing font or a failed write with 1, so a script can tell them
    // apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    // Checked before drawing, because headings are measured and fitted with the font.
    if (!StudioFontInstalled()) {
        std::fprintf(stderr, "the font Comfortaa is not installed (Debian package fonts-comfortaa)\n");
        return 1;
    }
    const std::filesystem::path root = argv[1];
    const TArtSet art = BuildShooterArt();
    std::error_code error;
    // Makes the folders a file needs and returns its full path. The error_code form reports a
    // failure without throwing.
    const auto prepare = [&](const std::string& name) {
        const std::filesystem::path path = root / name;
        std::filesystem::create_directories(path.parent_path(), error);
        return path;
    };
    bool ok = true;
    // The write stands to the left of &&, so it runs even after an earlier failure; one failure
    // still leaves ok false.
    for (const auto& [name, clip] : art.clips)
        ok = clip.WriteClip(prepare(name)) && ok;
    for (const auto& [name, image] : art.bitmaps)
        ok = image.WriteBmp(prepare(name)) && ok;
    for (const auto& [name, sound] : art.sounds)
        ok = WriteFileBytes(prepare(name), sound.WaveBytes()) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the shooter's files into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
