// Writes every picture and sound of the five-in-a-row game:
//   quorrel-art ART_FOLDER PROGRAM_FOLDER VERSION SUPPORT_EMAIL WEB_PAGE
// The pictures go to ART_FOLDER (they are compiled into the program), the tune and the
// move sound to PROGRAM_FOLDER. The output depends on nothing but the arguments.
//   quorrel-art --settle-chm FILE
// removes the compile time from a freshly compiled help file.
//   quorrel-art --sound-font TUNE GENERAL_MIDI_FONT OUT
// writes to OUT the part of the General MIDI sound font that the tune plays.
#include "QuorrelHelp.h"
#include "QuorrelPictures.h"
#include "QuorrelSoundFont.h"
#include "QuorrelSounds.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--settle-chm") {
        if (!SettleChmTimestamps(argv[2])) {
            std::fprintf(stderr, "quorrel-art: %s is not a help file of the expected layout\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--sound-font") {
        std::string error;
        if (!WriteTuneSoundFont(argv[2], argv[3], argv[4], error)) {
            std::fprintf(stderr, "quorrel-art: cannot make the sound font of the tune: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 6) {
        std::fprintf(stderr, "usage: quorrel-art ART_FOLDER PROGRAM_FOLDER VERSION SUPPORT_EMAIL WEB_PAGE\n");
        return 2;
    }
    const std::filesystem::path art = argv[1];
    const std::filesystem::path program = argv[2];
    std::error_code error;
    std::filesystem::create_directories(art, error);
    std::filesystem::create_directories(program, error);
    const bool drawn = WriteQuorrelPictures(art, {argv[3], argv[4], argv[5]});
    ReleasePictureCaches();
    if (!drawn) {
        std::fprintf(stderr, "quorrel-art: cannot write the pictures to %s\n", art.string().c_str());
        return 1;
    }
    if (!WriteQuorrelTune(program / "music.mid") || !WriteQuorrelClick(program / "open.wav")) {
        std::fprintf(stderr, "quorrel-art: cannot write the sounds to %s\n", program.string().c_str());
        return 1;
    }
    return 0;
}
