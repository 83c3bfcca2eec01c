#pragma once

#include "TSavedGame.h"
#include "TSettings.h"

#include <optional>

// The game's settings in the platform's settings store (organisation "Orbelin",
// application "Quorrel"): the registry on Windows, an INI file on Linux.
class OSettingsStore
{
public:
    // Each value that exists is read, the others keep their defaults; a store that cannot
    // be opened, or whose file is not a plain file (a folder, a device, a pipe), gives
    // TSettings::Unreadable().
    static TSettings Read();

    // Writes all seven values; false when the store cannot be written or its file is not a
    // plain file, which is then left as it is.
    static bool Write(const TSettings& settings);

    // The unfinished game kept beside the settings, in a file of its own so that the settings
    // stay the seven values they are. None when no game is kept, or when any of its values is
    // missing, damaged or out of step with the others.
    static std::optional<TSavedGame> ReadGame();

    // Keeps the game for the next start; none forgets any game kept before. False when the
    // file cannot be written or is not a plain file; it is then left as it is.
    static bool WriteGame(const std::optional<TSavedGame>& game);
};
