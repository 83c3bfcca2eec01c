/*
 * Reads a file into memory under a size limit, and tells from the bytes whether they are MIDI,
 * wave or SoundFont data. The two halves are independent: the reader judges no content, and the
 * checks work on bytes already in memory. Lengths stored in MIDI and SoundFont data are compared
 * with the bytes really present, while a wave file is judged by its markers alone.
 */
#include "DataFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes no range check, so the caller must first ensure that at + count lies within bytes. The
// bytes 00 00 01 02 give 258.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Closes the descriptor on every way out of ReadDataFile.
class TDescriptor
{
public:
    explicit TDescriptor(int fd) : fd(fd) {}
    ~TDescriptor()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

} // namespace

std::optional<std::string> ReadDataFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    const TDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info = {};
    // Asking the open descriptor, not the path, ensures that the file checked is the one read
    // below.
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            return std::nullopt;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

bool IsMidiFile(std::string_view bytes)
{
    if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd" || BigEndian(bytes, 4, 4) != 6 ||
        BigEndian(bytes, 8, 2) > 2) {
        return false;
    }
    const std::uint32_t tracks = BigEndian(bytes, 10, 2);
    std::size_t at = 14;
    for (std::uint32_t track = 0; track < tracks; ++track) {
        // The offset never passes the end, so these subtractions cannot wrap. A track of 10 bytes
        // at offset 14 moves it to 32.
        if (bytes.size() - at < 8 || bytes.substr(at, 4) != "MTrk" ||
            BigEndian(bytes, at + 4, 4) > bytes.size() - at - 8) {
            return false;
        }
        at += 8 + BigEndian(bytes, at + 4, 4);
    }
    return tracks > 0;
}

bool IsWaveFile(std::string_view bytes)
{
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
}

bool IsSoundFontFile(std::string_view bytes)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "sfbk") {
        return false;
    }
    std::uint32_t size = 0;
    // RIFF sizes are little-endian, hence the walk from the last byte down: 04 01 00 00 gives 260.
    for (std::size_t i = 4; i-- > 0;) {
        size = (size << 8) | static_cast<unsigned char>(bytes[4 + i]);
    }
    // The size counts from byte 8 and includes the "sfbk" marker itself.
    return size >= 4 && size <= bytes.size() - 8;
}
