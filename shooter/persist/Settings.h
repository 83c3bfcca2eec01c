#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// The player's settings, kept for the whole run and between runs in "state0.dat".
extern int SkillLevel; // 0 "Amateur", 1 "Artist", 2 "Maestro"
extern bool SoundOn;
extern bool AutoSave; // save the game on leaving and continue it at the next start

// "state0.dat" in the program's folder.
std::filesystem::path SettingsFilePath();

// Resets the settings to their defaults (0, on, on), then takes what the file gives. A
// missing or damaged file is read as far as it goes; see ApplySettingsText.
void LoadSettings(const std::filesystem::path& path = SettingsFilePath());

// Writes the settings in their text form.
// Returns whether they were written; reason (when given) says why not.
bool SaveSettings(const std::filesystem::path& path = SettingsFilePath(), std::error_code* reason = nullptr);

// Reads "level TAB sound TAB autosave TAB" into the settings. An empty field keeps the
// setting as it is; a field that is no number reads as 0; a level outside 0..2 becomes 0;
// any non-zero flag is on. Whatever follows the third field is ignored.
void ApplySettingsText(std::string_view text);

// The settings as the file holds them, for example "0\t1\t1\t".
std::string SettingsText();
