// Arbitrary bytes as a string of the game: it splits into characters that cover it
// exactly, each well-formed character re-encodes to its own bytes, and the well-formed
// copy keeps the characters, holds no stray byte and is left alone by a second pass.
#include "Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const TUtf8Char c = Utf8CharAt(text, at);
        if (c.length == 0 || c.length > 4 || at + c.length > text.size())
            std::abort();
        if (c.length > 1 && Utf8Encode(c.codePoint) != text.substr(at, c.length))
            std::abort();
        at += c.length;
        ++characters;
    }
    if (Utf8Length(text) != characters || Utf8Offset(text, static_cast<int>(characters)) != text.size())
        std::abort();
    for (int count = -1; count <= static_cast<int>(characters) + 1; ++count) {
        const std::string_view prefix = Utf8Prefix(text, count);
        if (Utf8Length(prefix) !=
            static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(characters))))
            std::abort();
    }

    const std::string formed = Utf8WellFormed(text);
    if (Utf8Length(formed) != characters || Utf8WellFormed(formed) != formed)
        std::abort();
    for (std::size_t at = 0; at < formed.size();) {
        const TUtf8Char c = Utf8CharAt(formed, at);
        if (c.length == 1 && c.codePoint >= 0x80)
            std::abort();
        at += c.length;
    }
    return 0;
}
