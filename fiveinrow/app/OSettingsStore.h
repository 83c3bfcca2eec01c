#pragma once

#include "TSaveFailure.h"
#include "TSavedGame.h"
#include "TSettings.h"

#include <cstdint>
#include <optional>
#include <string>

// The game's settings in the platform's settings store (organisation "Orbelin",
// application "Quorrel"): the registry on Windows, an INI file on Linux.
class OSettingsStore
{
public:
    // A file of the store larger than this was not written by the game: only the game's own
    // values are read from it, and it is written back with them alone.
    static constexpr std::int64_t MaxFileBytes = 1 << 20;

    // Each value that exists is read, the others keep their defaults; a store that cannot
    // be opened, or whose file is not a plain file (a folder, a device, a pipe), gives
    // TSettings::Unreadable().
    static TSettings Read();

    // Writes all seven values, with whatever else the file holds unless it is larger than
    // MaxFileBytes. On failure the file is left as it was and the outcome says why.
    static TSaveOutcome Write(const TSettings& settings);

    // The unfinished game kept beside the settings, in a file of its own so that the settings
    // stay the seven values they are. None when no game is kept, or when any of its values is
    // missing, damaged or out of step with the others.
    static std::optional<TSavedGame> ReadGame();

    // What stands where the unfinished game is kept: the game, or a damaged file (one that
    // is there, plain, and gives no whole game: cut short, emptied, overwritten).
    struct TKeptGame
    {
        std::optional<TSavedGame> game;
        bool damaged = false;
    };
    static TKeptGame FindGame();

    // A damaged game file moved whole out of the game's way, to the first free name of
    // "Quorrel-game.conf.damaged", "Quorrel-game.conf.damaged.2", ... beside it, so that
    // nothing is lost of it and no earlier one is written over; the name it has now, or why
    // it could not be moved (an errno value).
    struct TKeptAside
    {
        std::string path;
        int error = 0;
    };
    static TKeptAside KeepDamagedGameAside();

    // Keeps the game for the next start; none forgets any game kept before. On failure the
    // file is left as it was and the outcome says why.
    static TSaveOutcome WriteGame(const std::optional<TSavedGame>& game);

    // Where the settings and the kept game are stored, as the player is told of them.
    static std::string FilePath();
    static std::string GameFilePath();
};
