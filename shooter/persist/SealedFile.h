#pragma once

#include "FileKey.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// A sealed file is the CBC ciphertext of its text (see Cbc.h) followed by the Crc32 of the
// plain text as four little-endian bytes; there is no header. Files are read and written
// whole, in binary.

enum class SealState
{
    unreadable, // missing, unreadable, or its length byte out of range: text untouched
    damaged,    // deciphered, but the checksum differs: text holds what was deciphered
    intact,     // deciphered and the checksum matches
};

// Deciphers the bytes of a sealed file. On a checksum mismatch it prints the line
// "CRC error! <stored> != <computed>" to standard output, both as signed 32-bit numbers.
SealState UnsealBytes(std::span<const std::uint8_t> bytes, const TFileKey& key, std::string& text);

// Reads and deciphers the file at path as UnsealBytes does.
SealState UnsealFile(const std::filesystem::path& path, const TFileKey& key, std::string& text);

// True only for an intact file. A damaged file still leaves its deciphered text in text,
// since callers parse whatever they receive.
bool ReadSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string& text);

// Seals text into the file at path. The sealed bytes go to a new file in the same folder
// first, which is flushed to disk and then renamed over the old one, so a crash or a full
// disk never leaves a half-written file behind; when anything fails the old file stays as
// it was. Returns whether the file was replaced.
bool WriteSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string_view text);
