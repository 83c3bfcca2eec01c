#pragma once

#include <filesystem>

// The background tune: a loopable General MIDI piece of about a minute (type 1 file).
bool WriteQuorrelTune(const std::filesystem::path& path);

// The move sound: a short knock of a stone on a wooden board (16-bit mono WAV).
bool WriteQuorrelClick(const std::filesystem::path& path);
