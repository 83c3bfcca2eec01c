/*
 * Picks the key for the data files: the built-in one, or the environment's seven characters copied
 * over its first seven bytes, so that the last byte stays zero.
 */
#include "FileKey.h"

#include <algorithm>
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
    const char* const value = std::getenv("DRIZZLEWICK_FILE_KEY");
    if (value == nullptr)
        return key;
    const std::string_view text(value);
    if (text.size() == 7 && std::all_of(text.begin(), text.end(), IsPrintableAscii))
        std::copy(text.begin(), text.end(), key.begin());
    return key;
}
