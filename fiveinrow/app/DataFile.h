#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Reading the program's own data files (language files, the tune, the move sound), which a
// damaged or tampered program folder may have replaced by anything.

// The whole content of a plain file of at most maxBytes bytes; nothing for a file that is
// missing, unreadable, larger, or not a plain file at all (a folder, a device such as
// /dev/zero, a pipe). The file is opened without waiting for a pipe's writer, so the call
// never blocks the interface thread.
std::optional<std::string> ReadDataFile(const std::filesystem::path& path, std::size_t maxBytes);

// A Standard MIDI File: the "MThd" chunk of six bytes with a format of 0, 1 or 2 and at least
// one track, and then as many "MTrk" chunks, each inside the file.
bool IsMidiFile(std::string_view bytes);

// A RIFF "WAVE" file.
bool IsWaveFile(std::string_view bytes);

// A RIFF "sfbk" file (a SoundFont 2) whose RIFF chunk lies inside the file.
bool IsSoundFontFile(std::string_view bytes);
