#pragma once

#include "FileKey.h"

#include <cstdint>
#include <cstdio>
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
// "CRC error! <stored> != <computed>" to report (the game's standard output unless a
// caller keeps its output for data), both as signed 32-bit numbers.
SealState UnsealBytes(std::span<const std::uint8_t> bytes, const TFileKey& key, std::string& text,
                      std::FILE* report = stdout);

// Reads and deciphers the file at path as UnsealBytes does. Only a plain file is read: a
// folder, a device or a pipe is unreadable, and opening one never waits for a writer.
SealState UnsealFile(const std::filesystem::path& path, const TFileKey& key, std::string& text,
                     std::FILE* report = stdout);

// True only for an intact file. A damaged file still leaves its deciphered text in text,
// since callers parse whatever they receive.
bool ReadSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string& text);

// Replaces the file at path with bytes: they go to a new file in the same folder, which is
// flushed to disk and then renamed over the old one, so a full disk or a crash never leaves a
// half-written file; when anything fails the old file stays as it was.
bool ReplaceFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A save killed between writing its new file and renaming it leaves that file behind under a
// name of its own. These are removed for the file at path: by every ReplaceFileBytes of it,
// and by the game at start-up for the files it saves, so that they never pile up on a
// small disk. Other files of the folder are left alone.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);

// Writes an output a person named: a plain file, or one not there yet, is replaced as
// ReplaceFileBytes does (through a symbolic link, the file it points to); a device or a pipe
// such as /dev/stdout cannot be renamed over and is written directly.
bool WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Seals text into the file at path. The sealed bytes go to a new file in the same folder
// first, which is flushed to disk and then renamed over the old one, so a crash or a full
// disk never leaves a half-written file behind; when anything fails the old file stays as
// it was. Returns whether the file was replaced.
bool WriteSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string_view text);
