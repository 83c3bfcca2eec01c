#pragma once

#include "TSaveFailure.h"

#include <optional>
#include <string>

// A game record's file, chosen by the player: written whole beside itself and then put in its
// place, so that a failed save leaves the file that was there as it was; read up to a size no
// record of the game's boards comes near.
class ORecordFile
{
public:
    static constexpr long MaxBytes = 1 << 20;

    static TSaveOutcome Save(const std::string& path, const std::string& text);

    // The text of the file; none, with the errno value in error, when it cannot be read, is
    // no plain file or is larger than MaxBytes (EFBIG).
    static std::optional<std::string> Load(const std::string& path, int& error);
};
