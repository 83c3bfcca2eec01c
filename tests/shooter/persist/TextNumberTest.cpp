/*
 * Checks that TextToInt skips leading white space, stops at the first character that is no digit,
 * gives 0 without digits, and clamps at the 32-bit limits.
 */
#include "TextNumber.h"

#include <gtest/gtest.h>
#include <string_view>

namespace {

TEST(TextNumber, ReadsLikeA32BitAtol)
{
    const struct
    {
        // A view with an explicit length lets a case carry a NUL inside its text.
        std::string_view text;
        std::int32_t value;
    } cases[] = {
        {"1200", 1200},
        {"7x", 7},
        {"x7", 0},
        {"", 0},
        {"-", 0},
        {"+15", 15},
        {"-40", -40},
        {" \t\r\n\v\f12", 12},
        {"1 2", 1},
        {"--3", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {std::string_view("5\0"
                          "9",
                          3),
         5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

} // namespace
