#include "SealedFile.h"

#include "Cbc.h"
#include "Crc32.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes)
{
#ifdef _WIN32
    const TFileHandle file(std::fopen(path.string().c_str(), "rb"));
#else
    // Not waiting for a writer on a pipe; the type is checked on what was opened.
    const int descriptor = open(path.string().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info = {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > maxCbcInput + 4) {
        close(descriptor);
        return false;
    }
    const TFileHandle file(fdopen(descriptor, "rb"));
    if (!file) {
        close(descriptor);
        return false;
    }
#endif
    std::uint8_t chunk[4096];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
        if (bytes.size() > maxCbcInput + 4)
            return false;
    }
    return std::ferror(file.get()) == 0;
}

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

constexpr int temporaryDigits = 8;

std::filesystem::path TemporarySibling(const std::filesystem::path& path)
{
    std::random_device source;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(source()));
    std::filesystem::path temporary = path;
    temporary += suffix;
    return temporary;
}

bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    // "x": never reuse a file that is already there.
    TFileHandle file(std::fopen(path.string().c_str(), "wbx"));
    if (!file)
        return false;
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && FlushToDisk(file.get());
    return std::fclose(file.release()) == 0 && written;
}

// Whether name is what TemporarySibling makes of target's name: target, a dot, eight hex
// digits, ".tmp".
bool IsTemporaryOf(const std::string& name, const std::string& target)
{
    const std::string_view suffix = ".tmp";
    if (name.size() != target.size() + 1 + temporaryDigits + suffix.size() || !name.starts_with(target) ||
        name[target.size()] != '.' || !name.ends_with(suffix))
        return false;
    for (std::size_t i = target.size() + 1; i < target.size() + 1 + temporaryDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

void RemoveLeftoverTemporaries(const std::filesystem::path& path)
{
    const std::string target = path.filename().string();
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (IsTemporaryOf(entry->path().filename().string(), target))
            leftovers.push_back(entry->path());
    for (const std::filesystem::path& leftover : leftovers)
        std::filesystem::remove(leftover, error);
}

bool ReplaceFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    RemoveLeftoverTemporaries(path);
    const std::filesystem::path temporary = TemporarySibling(path);
    std::error_code error;
    if (!WriteNewFile(temporary, bytes)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::error_code ignored;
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
    return std::fclose(file.release()) == 0 && written;
}

SealState UnsealBytes(std::span<const std::uint8_t> bytes, const TFileKey& key, std::string& text,
                      std::FILE* report)
{
    if (bytes.size() < 4 || bytes.size() - 4 > maxCbcInput)
        return SealState::unreadable;
    const std::span<const std::uint8_t> ciphertext = bytes.first(bytes.size() - 4);
    std::vector<std::uint8_t> plain(bytes.size() + 8);
    const int length = CbcDecrypt(ciphertext, plain, key);
    const std::size_t deciphered = ciphertext.size() - ciphertext.size() % 8;
    if (length < 0 || static_cast<std::size_t>(length) > deciphered)
        return SealState::unreadable;

    const std::span<const std::uint8_t> tail = bytes.last(4);
    const std::uint32_t stored =
        tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<std::uint32_t>(tail[3]) << 24);
    text.assign(plain.begin(), plain.begin() + length);
    const std::uint32_t computed = Crc32(Bytes(text), fileCrcPolynomial);
    if (computed == stored)
        return SealState::intact;
    std::fprintf(report, "CRC error! %d != %d\n", static_cast<int>(static_cast<std::int32_t>(stored)),
                 static_cast<int>(static_cast<std::int32_t>(computed)));
    std::fflush(report);
    return SealState::damaged;
}

SealState UnsealFile(const std::filesystem::path& path, const TFileKey& key, std::string& text,
                     std::FILE* report)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return SealState::unreadable;
    return UnsealBytes(bytes, key, text, report);
}

bool ReadSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string& text)
{
    return UnsealFile(path, key, text) == SealState::intact;
}

bool WriteSealedFile(const std::filesystem::path& path, const TFileKey& key, std::string_view text)
{
    if (text.size() > maxCbcInput)
        return false;
    const std::uint32_t crc = Crc32(Bytes(text), fileCrcPolynomial);
    std::vector<std::uint8_t> bytes(text.size() + 8 + 4);
    const int length = CbcEncrypt(Bytes(text), std::span(bytes).first(text.size() + 8), key);
    bytes.resize(static_cast<std::size_t>(length));
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
    return ReplaceFileBytes(path, bytes);
}
