#pragma once

#include "FileKey.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

// A sealed file is the CBC ciphertext of its text (see Cbc.h) followed by the Crc32 of the
// plain text as four little-endian bytes; there is no header. Files are read and written
// whole, in binary.

// Why a player's file was not read or written, where the system gives no reason of its own.
enum class TFileRefusal
{
    notPlainFile = 1, // a device, a pipe or a folder stands where the file should be
    notKept,          // the file leads to the null device: the player keeps nothing there
    folderBusy,       // another copy of the game kept the folder's lock past our patience
};

const std::error_category& FileRefusalCategory();
std::error_code make_error_code(TFileRefusal refusal);

template <> struct std::is_error_code_enum<TFileRefusal> : std::true_type
{
};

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

// Reads a whole plain file (at most a sealed file's largest size) as UnsealFile does;
// false, with the reason, when it is not there, not a plain file (TFileRefusal::notPlainFile),
// larger than any sealed file (std::errc::file_too_large), or cannot be read.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::error_code* reason = nullptr);

// What a damaged sealed file still holds: the text of every whole block it has,
// deciphered, whatever its length byte and checksum say. Blocks after a damaged one
// decipher well again, but the text stops making sense where the damage is; the caller
// decides how much of it to trust.
std::string RecoverSealedText(std::span<const std::uint8_t> bytes, const TFileKey& key);

// The player's files of one folder are read and written by one process at a time: two
// copies of the game sharing a folder take turns through an advisory lock (flock) of
// the folder, held while one of them reads, changes and writes a file. The same process
// may take it again while it holds it. A lock that cannot be had within a few seconds
// (another copy writes on a slow disk, or stopped while holding it) is not had: Held()
// is false and Failure() says why (TFileRefusal::folderBusy). Nothing is written then,
// since whatever the other copy writes meanwhile would be lost. Where the system has no
// such lock, nobody holds it: Held() is false with no Failure().
class TFolderLock
{
public:
    explicit TFolderLock(const std::filesystem::path& folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    bool Held() const { return held; }
    const std::error_code& Failure() const { return failure; }

private:
    std::string key;
    bool held = false;
    std::error_code failure;
};

// Whether path is, or leads through symbolic links to, the null device: a player's way
// of saying that the file is not to be kept.
bool LeadsToNullDevice(const std::filesystem::path& path);

// True only for an intact file. A damaged file still leaves its deciphered text in text,
// since callers parse whatever they receive.
bool ReadSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string& text);

// Replaces the file at path with bytes: they go to a new file in the same folder, which is
// flushed to disk and then renamed over the old one, so a full disk or a crash never leaves a
// half-written file; when anything fails the old file stays as it was, and reason (when
// given) says why. A path that is a symbolic link is written at the file it points to, and
// the link stays. Only a plain file, or one not there yet, is replaced: a device, a pipe or
// a folder in its place, or at the end of its link, is left alone (TFileRefusal::notKept
// for the null device, notPlainFile for the rest), since renaming over it would put a
// plain file in its place wherever we may, as root even in /dev. The folder's lock is held
// meanwhile; without it nothing is written (TFolderLock::Failure() is the reason), so that
// a new file only ever exists while its writer holds the lock.
bool ReplaceFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      std::error_code* reason = nullptr);

// A save killed between writing its new file and renaming it leaves that file behind under a
// name of its own. These are removed for the file at path: by every ReplaceFileBytes of it,
// and by the game at start-up for the files it saves, so that they never pile up on a
// small disk. Only what no writer is working on goes: ReplaceFileBytes writes only while
// it holds the folder's lock, so with the lock held all are leftovers; without it (the
// lock could not be had) only those untouched for an hour. Other files of the folder,
// among them the new files of AddFileBytes, are left alone.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);

// Writes bytes as a file of its own under the first free name of first, "first.2",
// "first.3", ...: it never replaces a file, so copies of the game that cannot have the
// folder's lock may each leave one without losing another's. The file appears whole, or
// not at all: it is written under a temporary name, flushed, and then linked to the free
// name. Returns the name taken, or an empty path and the reason.
std::filesystem::path AddFileBytes(const std::filesystem::path& first, std::span<const std::uint8_t> bytes,
                                   std::error_code& reason);

// The files that AddFileBytes made for first, in the order of their numbers.
std::vector<std::filesystem::path> AddedFiles(const std::filesystem::path& first);

// Removes the temporaries of AddFileBytes for first that a killed writer left. Their
// writers hold no lock, so only those untouched for an hour go, whoever holds it.
void RemoveStaleAddedTemporaries(const std::filesystem::path& first);

// The sealed form of text: its ciphertext and checksum.
std::vector<std::uint8_t> SealText(const TFileKey& key, std::string_view text);

// Writes an output a person named: a plain file, or one not there yet, is replaced as
// ReplaceFileBytes does (through a symbolic link, the file it points to); a device or a pipe
// such as /dev/stdout cannot be renamed over and is written directly.
bool WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Seals text into the file at path. The sealed bytes go to a new file in the same folder
// first, which is flushed to disk and then renamed over the old one, so a crash or a full
// disk never leaves a half-written file behind; when anything fails the old file stays as
// it was. Returns whether the file was replaced; reason (when given) says why not.
bool WriteSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string_view text,
                     std::error_code* reason = nullptr);
