#pragma once

#include "TSettings.h"

// The game's settings in the platform's settings store (organisation "Orbelin",
// application "Quorrel"): the registry on Windows, an INI file on Linux.
class OSettingsStore
{
public:
    // Each value that exists is read, the others keep their defaults; a store that cannot
    // be opened gives TSettings::Unreadable().
    static TSettings Read();

    // Writes all seven values; false when the store cannot be written.
    static bool Write(const TSettings& settings);
};
