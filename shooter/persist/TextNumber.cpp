/*
 * Parses a decimal number by gathering its digits as a 64-bit magnitude and applying the sign
 * last.
 */
#include "TextNumber.h"

#include <cstddef>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::int32_t TextToInt(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Kept as a magnitude up to one past INT32_MAX, which is where the negative side ends.
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Clamping after each digit keeps the next multiplication far from overflow, however long
        // the text. "2147483648" reaches limit and gives INT32_MAX; with a minus sign it gives
        // INT32_MIN.
        if (magnitude > limit)
            magnitude = limit;
    }
    if (negative)
        return static_cast<std::int32_t>(-magnitude);
    return static_cast<std::int32_t>(magnitude >= limit ? INT32_MAX : magnitude);
}
