#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The keys a tune sounds with each preset, by (bank, program). The drum channel (the tenth)
// plays bank 128 unless the tune selects another bank there.
using TPresetKeys = std::map<std::pair<int, int>, std::bitset<128>>;

// Reads the presets and keys of every note of a Standard MIDI File. False, with the reason
// in `error`, for anything that is not a well-formed file of that kind.
bool TunePresetKeys(std::string_view midi, TPresetKeys& keys, std::string& error);

// Makes a SoundFont 2 holding only what `wanted` needs of `font`: the named presets, of their
// zones those that a wanted key reaches, and the instruments and samples those zones use. A
// wanted key sounds exactly as it does with the whole font. The result depends on nothing but
// the arguments. Program 0 of banks 0 and 128, where every channel starts, is there too, if
// need be as an empty preset. A damaged font, or one without a wanted preset, gives false and the reason in
// `error`.
bool SubsetSoundFont(std::string_view font, const TPresetKeys& wanted, std::vector<std::uint8_t>& out,
                     std::string& error);

// Writes to `out` the sound font of the tune in `tune` taken from `font`.
bool WriteTuneSoundFont(const std::filesystem::path& tune, const std::filesystem::path& font,
                        const std::filesystem::path& out, std::string& error);
