#pragma once

#include "TSettings.h"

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
};
