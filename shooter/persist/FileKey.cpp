#include "FileKey.h"

#include <cstdlib>
#include <string_view>

namespace {

bool IsPrintableAscii(char c)
{
    return c >= ' ' && c <= '~';
}

} // namespace

TFileKey BuiltInFileKey()
{
    TFileKey key = {DRIZZLEWICK_FILE_KEY, 0};
    if (const char* const value = std::getenv("DRIZZLEWICK_FILE_KEY")) {
        const std::string_view text(value);
        bool printable = text.size() == 7;
        for (const char c : text)
            printable = printable && IsPrintableAscii(c);
        if (printable)
            for (std::size_t i = 0; i < text.size(); ++i)
                key[i] = static_cast<std::uint8_t>(text[i]);
    }
    return key;
}
