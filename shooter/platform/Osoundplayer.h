#pragma once

#include "Omixer.h"
#include "PlatformTypes.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

// Plays the game's sound effects, at most one at a time: a Once sound is skipped while
// another plays, a Now sound cuts the playing one off. Nothing waits for a sound or
// hears of its end. A file that cannot be found is silence, and so is everything when
// there is no audio device (no mixer). Safe from any thread.
class OSoundPlayer
{
public:
    explicit OSoundPlayer(std::unique_ptr<OMixer> mixer);

    void Play(std::string_view name, TSoundMode mode);

    // The file a sound name stands for. Names are written the game's way, with
    // backslashes and in any case. They are looked up in the current directory first, as
    // the game has always done, and then in the program folder, so that the game keeps
    // its sounds when started from a menu or another folder. An absolute name is taken as
    // it is. Empty when no such file exists.
    static std::filesystem::path FindSound(std::string_view name,
                                           const std::filesystem::path& currentDirectory,
                                           const std::filesystem::path& programFolder);

private:
    std::mutex mutex;
    std::unique_ptr<OMixer> mixer;
};
