/*
 * Clears the time stamps of a compiled help file in memory and then writes the file back in place.
 * The directory entry of #SYSTEM leads to its records, which are walked one by one. The file is
 * opened for writing only after all checks have passed, so a rejected file stays as it was.
 */
#include "QuorrelHelp.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads `width` bytes, lowest first: 34 12 gives 0x1234. The caller must make sure that they lie
// inside the vector.
std::uint64_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// A directory number: seven bits a byte, the high bit set on every byte but the last.
bool ReadEncodedInteger(const std::vector<std::uint8_t>& bytes, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    // Nine bytes carry 63 bits, which fit the result. 81 00 decodes to 128; running out of bytes
    // is a failure.
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        const std::uint8_t b = bytes[at++];
        value = value << 7 | (b & 0x7f);
        if ((b & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool SettleChmTimestamps(const std::filesystem::path& chm)
{
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(chm, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr std::size_t HeaderSize = 0x60;
    if (bytes.size() < HeaderSize || std::string(bytes.begin(), bytes.begin() + 4) != "ITSF" ||
        Little(bytes, 4, 4) != 3) {
        return false;
    }
    for (std::size_t i = 0x10; i < 0x14; ++i) {
        bytes[i] = 0;
    }
    const std::uint64_t content = Little(bytes, 0x58, 8);

    // The first byte is the length of the name, 8, as the directory stores it before the text.
    const std::string entry = std::string("\x08/#SYSTEM", 9);
    const auto found = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
    if (found == bytes.end()) {
        return false;
    }
    std::size_t at = static_cast<std::size_t>(found - bytes.begin()) + entry.size();
    std::uint64_t section = 0, offset = 0, length = 0;
    // The numbers follow the name in this order. Section 0 is stored uncompressed, so its bytes
    // can be changed in place.
    if (!ReadEncodedInteger(bytes, at, section) || !ReadEncodedInteger(bytes, at, offset) ||
        !ReadEncodedInteger(bytes, at, length) || section != 0 || content + offset + length > bytes.size()) {
        return false;
    }
    std::size_t record = content + offset + 4; // after the version
    const std::size_t end = content + offset + length;
    while (record + 4 <= end) {
        const auto code = Little(bytes, record, 2);
        const auto size = static_cast<std::size_t>(Little(bytes, record + 2, 2));
        const std::size_t data = record + 4;
        // A record that runs past the end means a different layout, and nothing is written.
        if (data + size > end) {
            return false;
        }
        if (code == 10 && size >= 4) {
            std::fill(bytes.begin() + data, bytes.begin() + data + 4, 0);
        } else if (code == 4 && size >= 28) {
            std::fill(bytes.begin() + data + 20, bytes.begin() + data + 28, 0);
        }
        record = data + size;
    }
    std::ofstream out(chm, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
