/*
 * Stores data files as ciphertext followed by a checksum of the plain text, and replaces them so
 * that the old file stays whole until a complete new one can take its place. A write goes from
 * SealText to ReplaceFileBytes, which resolves a link, refuses anything but a plain file, takes
 * the folder's lock, clears old temporaries, writes a new one and renames it. A read goes from
 * ReadWholeFile to UnsealBytes, which deciphers first and compares checksums afterwards. Folder
 * locks are counted in a process-wide map behind one mutex, so nested calls share a single system
 * lock. AddFileBytes works without that lock and relies on hard links to claim a free name.
 */
#include "SealedFile.h"

#include "Cbc.h"
#include "Crc32.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Closes the file on every early return. Where the result of closing matters, the writers call
// release() and fclose themselves, so the file is not closed twice.
struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Appends to bytes without clearing it, so callers start with an empty vector. After a failure
// part way through, bytes keeps what had been read. The limit is the largest ciphertext plus four
// checksum bytes.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::error_code& reason)
{
    const auto fail = [&reason](std::errc why) {
        reason = std::make_error_code(why);
        return false;
    };
#ifdef _WIN32
    const TFileHandle file(std::fopen(path.string().c_str(), "rb"));
    if (!file)
        return fail(static_cast<std::errc>(errno));
#else
    // Not waiting for a writer on a pipe; the type is checked on what was opened.
    const int descriptor = open(path.string().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return fail(static_cast<std::errc>(errno));
    struct stat info = {};
    if (fstat(descriptor, &info) != 0) {
        // Kept before close, which may set errno itself.
        const int error = errno;
        close(descriptor);
        return fail(static_cast<std::errc>(error));
    }
    // The type and size come from the opened descriptor, not from the path, so a file swapped in
    // after the open cannot change the answer. An oversized file is refused before any of it is
    // read.
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > maxCbcInput + 4) {
        close(descriptor);
        // A sparse file of gigabytes is plain all the same: it is too large, not something else.
        if (S_ISREG(info.st_mode))
            return fail(std::errc::file_too_large);
        if (S_ISDIR(info.st_mode))
            return fail(std::errc::is_a_directory);
        reason = TFileRefusal::notPlainFile;
        return false;
    }
    // From here the handle owns the descriptor and closes it with the file. Only when fdopen fails
    // is it still ours to close.
    const TFileHandle file(fdopen(descriptor, "rb"));
    if (!file) {
        close(descriptor);
        return fail(static_cast<std::errc>(errno));
    }
#endif
    std::uint8_t chunk[4096];
    std::size_t count = 0;
    // The size is checked again for each chunk, since the file may grow after fstat and the
    // Windows branch has no earlier check. At most one chunk beyond the limit is ever held.
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
        if (bytes.size() > maxCbcInput + 4)
            return fail(std::errc::file_too_large);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(file.get()) != 0)
        return fail(std::errc::io_error);
    return true;
}

// Gives the TFileRefusal values their texts, so that they travel in a std::error_code beside the
// system's own errors.
class TFileRefusalCategory : public std::error_category
{
public:
    const char* name() const noexcept override { return "drizzlewick file"; }
    std::string message(int value) const override
    {
        switch (static_cast<TFileRefusal>(value)) {
        case TFileRefusal::notPlainFile:
            return "it is not a plain file";
        case TFileRefusal::notKept:
            return "it leads to the null device, which keeps nothing";
        case TFileRefusal::folderBusy:
            return "another copy of the game kept its folder busy";
        }
        // Reached for a number that is no enumerator, such as 0, as an error_code can carry any
        // int.
        return "unknown refusal";
    }
};

// The process's hold of each folder's lock: its descriptor, how often it is taken, and
// why it could not be had.
struct TLockHold
{
    // At or above 0 only while the lock is really held; -1 after a failure, and on Windows
    // throughout.
    int descriptor = -1;
    int count = 0;
    std::error_code failure;
};

// Guards the map and every TLockHold in it. Being a function's static, it is made on first use,
// whichever thread comes first.
std::mutex& LockMutex()
{
    static std::mutex mutex;
    return mutex;
}

// To be touched only with LockMutex held. An entry exists as long as some TFolderLock of that
// folder does.
std::map<std::string, TLockHold>& LockHolds()
{
    static std::map<std::string, TLockHold> holds;
    return holds;
}

// How long a writer waits for another copy of the game to finish its write.
constexpr auto lockPatience = std::chrono::seconds(5);
// A temporary file untouched this long belongs to no writer any more.
constexpr auto leftoverAge = std::chrono::hours(1);

// The order matters: fflush hands the C library's buffer to the system, and only then can the
// system be told to put it on the disk.
bool FlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

// Must agree with the "%08x" in TemporarySibling, or IsTemporaryOf no longer recognises the names
// made there.
constexpr int temporaryDigits = 8;

// Makes "a.dat.0012abcd.tmp" out of "a.dat". The name stays in the same folder, and so normally on
// the same file system, which both the rename and the hard link need. The suffix takes 13
// characters and its terminator, within the 16 provided.
std::filesystem::path TemporarySibling(const std::filesystem::path& path)
{
    std::random_device source;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(source()));
    std::filesystem::path temporary = path;
    temporary += suffix;
    return temporary;
}

// On failure a partly written file may remain; both callers then remove it.
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                  std::error_code& reason)
{
    // Cleared so that an old error is not reported as this one's; if the call sets none, EIO
    // stands in.
    errno = 0;
    // "x": never reuse a file that is already there.
    TFileHandle file(std::fopen(path.string().c_str(), "wbx"));
    if (!file) {
        reason = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
        return false;
    }
    errno = 0;
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && FlushToDisk(file.get());
    // Closed whether or not the write succeeded, and before judging it, because closing can report
    // a write error of its own. release() keeps the handle from closing it again.
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed)
        return true;
    reason = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    return false;
}

// The file a path names: itself, or for a symbolic link the file it leads to (which need
// not be there yet).
std::filesystem::path WrittenFile(const std::filesystem::path& path)
{
    std::error_code error;
    // symlink_status describes the link itself; status would follow it and never report a link.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return path;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target;
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    // A bare name such as "a.dat" has an empty parent, which can be neither opened nor listed.
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Whether name is what TemporarySibling makes of target's name: target, a dot, eight hex
// digits, ".tmp".
bool IsTemporaryOf(const std::string& name, const std::string& target)
{
    const std::string_view suffix = ".tmp";
    // The length is compared first, which makes the index into name valid. For "a.dat" it must be
    // 5 + 1 + 8 + 4 = 18, so a numbered file such as "a.dat.2" with 7 characters does not match.
    if (name.size() != target.size() + 1 + temporaryDigits + suffix.size() || !name.starts_with(target) ||
        name[target.size()] != '.' || !name.ends_with(suffix))
        return false;
    // The cast is needed because isxdigit is undefined for negative char values, which bytes of
    // non-ASCII names can be.
    for (std::size_t i = target.size() + 1; i < target.size() + 1 + temporaryDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// What a path leads to, for a write that must replace only a plain file: nothing when it
// may be replaced (a plain file, or none yet), else the refusal.
std::error_code ReplaceRefusal(const std::filesystem::path& file)
{
    std::error_code error;
    // Does not follow links, so a link still standing here is refused rather than renamed over.
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return {};
    if (LeadsToNullDevice(file))
        return TFileRefusal::notKept;
    return TFileRefusal::notPlainFile;
}

} // namespace

// Error codes compare their categories by address, so there must be just this one instance.
const std::error_category& FileRefusalCategory()
{
    static const TFileRefusalCategory category;
    return category;
}

// Found by std::error_code through the enum's namespace; with the is_error_code_enum
// specialisation it lets a TFileRefusal be assigned or returned as an error_code directly.
std::error_code make_error_code(TFileRefusal refusal)
{
    return {static_cast<int>(refusal), FileRefusalCategory()};
}

bool LeadsToNullDevice(const std::filesystem::path& path)
{
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat file = {};
    struct stat null = {};
    // stat follows links, and the device numbers are compared rather than the names, so the null
    // device is recognised under another name too.
    return stat(path.string().c_str(), &file) == 0 && stat("/dev/null", &null) == 0 &&
           S_ISCHR(file.st_mode) && S_ISCHR(null.st_mode) && file.st_rdev == null.st_rdev;
#endif
}

// Takes the folder's lock, or joins the hold this process already has. A second open of the folder
// would get a flock of its own and conflict with the first, hence the count. The lock keeps
// processes apart, not threads: a second thread joins the hold as a nested call does. LockMutex
// stays locked during the wait, so other threads taking or releasing any folder lock wait as well.
TFolderLock::TFolderLock(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, error);
    // The resolved path makes different spellings of one folder share an entry; otherwise a nested
    // lock would wait for its own process.
    key = (error ? folder : absolute).string();
    const std::scoped_lock guard(LockMutex());
    TLockHold& hold = LockHolds()[key];
    // The earlier outcome is taken over, failure included: inside a hold that timed out, a nested
    // lock fails at once instead of waiting another five seconds.
    if (hold.count > 0) {
        ++hold.count;
        held = hold.descriptor >= 0;
        failure = hold.failure;
        return;
    }
#ifndef _WIN32
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and, with it, the
    // lock.
    hold.descriptor = open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (hold.descriptor < 0)
        hold.failure = std::error_code(errno, std::generic_category());
    if (hold.descriptor >= 0) {
        const auto end = std::chrono::steady_clock::now() + lockPatience;
        // flock has no time limit, so it is tried without blocking every 20 ms, roughly 250 times
        // in five seconds. An error other than "busy" ends the wait at once.
        while (flock(hold.descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const bool busy = error == EWOULDBLOCK;
            if (!busy || std::chrono::steady_clock::now() >= end) {
                hold.failure = busy ? make_error_code(TFileRefusal::folderBusy)
                                    : std::error_code(error, std::generic_category());
                close(hold.descriptor);
                hold.descriptor = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
#endif
    // Counted even when the lock was not had, so that the destructor balances it and nested locks
    // find the failure.
    hold.count = 1;
    held = hold.descriptor >= 0;
    failure = hold.failure;
}

TFolderLock::~TFolderLock()
{
    const std::scoped_lock guard(LockMutex());
    const auto found = LockHolds().find(key);
    // The count is lowered only when the entry was found. With two nested locks, the inner one
    // takes it from 2 to 1 and returns; the outer one reaches 0 and goes on to close.
    if (found == LockHolds().end() || --found->second.count > 0)
        return;
#ifndef _WIN32
    // Closing the descriptor is what releases the flock.
    if (found->second.descriptor >= 0)
        close(found->second.descriptor);
#endif
    LockHolds().erase(found);
}

void RemoveLeftoverTemporaries(const std::filesystem::path& path)
{
    // Temporaries lie beside the file really written, which for a link may be in another folder.
    const std::filesystem::path file = WrittenFile(path);
    const std::string target = file.filename().string();
    const std::filesystem::path folder = FolderOf(file);
    const TFolderLock lock(folder);
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    // Names are collected first and removed after the loop, since it is unspecified whether a
    // directory iterator notices changes made while it runs.
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (!IsTemporaryOf(entry->path().filename().string(), target))
            continue;
        std::error_code stale;
        const auto written = std::filesystem::last_write_time(entry->path(), stale);
        // Without the lock, a file whose time cannot be read is kept, because it may belong to a
        // writer at work.
        if (lock.Held() || (!stale && now - written > leftoverAge))
            leftovers.push_back(entry->path());
    }
    for (const std::filesystem::path& leftover : leftovers)
        std::filesystem::remove(leftover, error);
}

bool ReplaceFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      std::error_code* reason)
{
    // Renaming over the link itself would put a plain file in its place.
    const std::filesystem::path file = WrittenFile(path);
    if (const std::error_code refusal = ReplaceRefusal(file)) {
        if (reason)
            *reason = refusal;
        return false;
    }
    // Held until the function returns, and so past the rename.
    const TFolderLock lock(FolderOf(file));
    // A copy that wrote without the lock would have its new file cleared away as a leftover
    // by the copy that holds it, or its table written over by that copy's.
    if (lock.Failure()) {
        if (reason)
            *reason = lock.Failure();
        return false;
    }
    // Must come before the new temporary is written: with the lock held, every matching name is
    // removed, and ours would be among them. The call takes the lock again, which only raises its
    // count.
    RemoveLeftoverTemporaries(file);
    const std::filesystem::path temporary = TemporarySibling(file);
    std::error_code error;
    if (!WriteNewFile(temporary, bytes, error)) {
        if (reason)
            *reason = error;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // The one step that changes the old file; until here each failure leaves it as it was.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        if (reason)
            *reason = error;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::filesystem::path AddFileBytes(const std::filesystem::path& first, std::span<const std::uint8_t> bytes,
                                   std::error_code& reason)
{
    const std::filesystem::path temporary = TemporarySibling(first);
    if (!WriteNewFile(temporary, bytes, reason)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return {};
    }
    std::filesystem::path taken;
    // With "a" and "a.2" present, numbers 1 and 2 fail with file_exists and 3 takes "a.3". Any
    // other error ends the search, as another name would hardly help. The bytes are written once,
    // however many names are tried.
    for (int number = 1; number < 1000 && taken.empty(); ++number) {
        std::filesystem::path name = first;
        if (number > 1)
            name += "." + std::to_string(number);
        // A link is made only under a free name: two copies never take the same one.
        std::error_code error;
        std::filesystem::create_hard_link(temporary, name, error);
        if (!error)
            taken = name;
        else if (error != std::errc::file_exists) {
            reason = error;
            break;
        }
    }
    // No name and no reason means that all 999 names were taken.
    if (taken.empty() && !reason)
        reason = std::make_error_code(std::errc::file_exists);
    std::error_code ignored;
    // After a successful link both names stand for the same file, so removing the temporary one
    // leaves the contents under the name taken.
    std::filesystem::remove(temporary, ignored);
    return taken;
}

std::vector<std::filesystem::path> AddedFiles(const std::filesystem::path& first)
{
    const std::string base = first.filename().string();
    std::vector<std::pair<int, std::filesystem::path>> numbered;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(FolderOf(first), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name == base) {
            numbered.emplace_back(1, entry->path());
            continue;
        }
        // Lets through a dot and one to three more characters, which matches the highest number
        // AddFileBytes gives, 999, and keeps std::stoi from overflowing.
        if (name.size() < base.size() + 2 || !name.starts_with(base) || name[base.size()] != '.' ||
            name.size() > base.size() + 4)
            continue;
        const std::string digits = name.substr(base.size() + 1);
        // AddFileBytes writes no leading zeros, so "a.02" is not one of its files.
        if (digits.front() != '0' &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            numbered.emplace_back(std::stoi(digits), entry->path());
    }
    // Sorted by number, so that ".10" follows ".2"; by name it would come first.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::filesystem::path> files;
    for (const auto& entry : numbered)
        files.push_back(entry.second);
    return files;
}

void RemoveStaleAddedTemporaries(const std::filesystem::path& first)
{
    // The link is not resolved here, because AddFileBytes puts its temporaries beside first as
    // given.
    const std::string target = first.filename().string();
    const auto now = std::filesystem::file_time_type::clock::now();
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(FolderOf(first), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!IsTemporaryOf(entry->path().filename().string(), target))
            continue;
        std::error_code unknown;
        const auto written = std::filesystem::last_write_time(entry->path(), unknown);
        // A file whose age is unknown stays.
        if (!unknown && now - written > leftoverAge)
            stale.push_back(entry->path());
    }
    for (const std::filesystem::path& file : stale)
        std::filesystem::remove(file, error);
}

bool ReadFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::error_code* reason)
{
    std::error_code error;
    if (ReadWholeFile(path, bytes, error))
        return true;
    if (reason)
        *reason = error;
    return false;
}

std::string RecoverSealedText(std::span<const std::uint8_t> bytes, const TFileKey& key)
{
    // A file of whole blocks and its checksum has four bytes more than its blocks; a cut
    // one keeps what whole blocks it has.
    const std::size_t blocks = bytes.size() % 8 == 4 ? bytes.size() - 4 : bytes.size() - bytes.size() % 8;
    // For example, 28 bytes give 24 to decipher (the other four are the checksum), and 30 give 24
    // too (six are left over). Fewer than 8 give none.
    if (blocks == 0 || blocks > maxCbcInput)
        return {};
    std::vector<std::uint8_t> plain(blocks + 8);
    // The returned length is ignored on purpose, as it may be damaged as well. The text therefore
    // takes in whatever fills the last block after the real text.
    CbcDecrypt(bytes.first(blocks), plain, key);
    return std::string(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(blocks));
}

bool WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::error_code ignored;
    // Follows links, so /dev/stdout is judged by what it leads to: a plain file when output is
    // redirected, else a terminal or a pipe.
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (!std::filesystem::exists(status))
        return ReplaceFileBytes(path, bytes);
    if (std::filesystem::is_regular_file(status)) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        return !error && ReplaceFileBytes(target, bytes);
    }
    if (std::filesystem::is_directory(status))
        return false;
    TFileHandle file(std::fopen(path.string().c_str(), "wb"));
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // fclose stands first so that it runs even after a short write; buffered bytes may fail only
    // at this point.
    return std::fclose(file.release()) == 0 && written;
}

// Returns unreadable before touching text, and assigns text before the checksums are compared, so
// that a damaged file still hands over what was deciphered.
SealState UnsealBytes(std::span<const std::uint8_t> bytes, const TFileKey& key, std::string& text,
                      std::FILE* report)
{
    // The first test also protects the second, since size() - 4 is unsigned and would wrap round
    // for fewer than four bytes.
    if (bytes.size() < 4 || bytes.size() - 4 > maxCbcInput)
        return SealState::unreadable;
    const std::span<const std::uint8_t> ciphertext = bytes.first(bytes.size() - 4);
    std::vector<std::uint8_t> plain(bytes.size() + 8);
    const int length = CbcDecrypt(ciphertext, plain, key);
    const std::size_t deciphered = ciphertext.size() - ciphertext.size() % 8;
    // A length beyond the whole blocks would take in buffer bytes that were never deciphered: with
    // 28 bytes in the file, at most 24 are valid.
    if (length < 0 || static_cast<std::size_t>(length) > deciphered)
        return SealState::unreadable;

    const std::span<const std::uint8_t> tail = bytes.last(4);
    // Lowest byte first: 78 56 34 12 in hexadecimal gives 0x12345678. The top byte is widened to
    // unsigned before the shift because in a signed int it could reach the sign bit.
    const std::uint32_t stored =
        tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<std::uint32_t>(tail[3]) << 24);
    text.assign(plain.begin(), plain.begin() + length);
    const std::uint32_t computed = Crc32(Bytes(text), fileCrcPolynomial);
    if (computed == stored)
        return SealState::intact;
    // Printed as signed numbers, so a stored 0xFFFFFFFF appears as -1.
    std::fprintf(report, "CRC error! %d != %d\n", static_cast<int>(static_cast<std::int32_t>(stored)),
                 static_cast<int>(static_cast<std::int32_t>(computed)));
    std::fflush(report);
    return SealState::damaged;
}

SealState UnsealFile(const std::filesystem::path& path, const TFileKey& key, std::string& text,
                     std::FILE* report)
{
    std::vector<std::uint8_t> bytes;
    std::error_code ignored;
    // The reason is dropped: a missing file and a refused one look the same to this caller.
    // ReadFileBytes is the one that reports it.
    if (!ReadWholeFile(path, bytes, ignored))
        return SealState::unreadable;
    return UnsealBytes(bytes, key, text, report);
}

bool ReadSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string& text)
{
    // A mismatch is reported on standard output, the default of UnsealFile.
    return UnsealFile(path, key, text) == SealState::intact;
}

bool WriteSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string_view text,
                     std::error_code* reason)
{
    // Refused before anything is sealed or the old file is touched.
    if (text.size() > maxCbcInput) {
        if (reason)
            *reason = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    return ReplaceFileBytes(path, SealText(key, text), reason);
}

std::vector<std::uint8_t> SealText(const TFileKey& key, std::string_view text)
{
    const std::uint32_t crc = Crc32(Bytes(text), fileCrcPolynomial);
    // Room for the text, up to 8 bytes that the cipher adds, and 4 of checksum, so appending the
    // checksum needs no new allocation.
    std::vector<std::uint8_t> bytes(text.size() + 8 + 4);
    const int length = CbcEncrypt(Bytes(text), std::span(bytes).first(text.size() + 8), key);
    bytes.resize(static_cast<std::size_t>(length));
    // Lowest byte first, the order UnsealBytes reads: 0x12345678 is stored as 78 56 34 12. The
    // checksum itself is not enciphered.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
    return bytes;
}
