#pragma once

#include <string>
#include <string_view>
#include <system_error>

// The endless game kept between runs: the rules model's saved-game text in the file
// "state.dat" of the player's folder, sealed like every data file, and only while the player
// keeps games (AutoSave).

// Writes the text; true when it was written or games are not kept, and reason says why not.
bool SaveGameFile(std::string_view text, std::error_code* reason = nullptr);
// The kept text; empty when games are not kept or none is (the file missing, empty or
// damaged).
std::string SavedGameFileText();
