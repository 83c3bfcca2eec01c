/*
 * Checks which key BuiltInFileKey returns, with DRIZZLEWICK_FILE_KEY unset and with good and bad
 * values in it. The variable belongs to the whole process, so each test sets or clears it for
 * itself.
 */
#include "FileKey.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

const TFileKey builtIn = {EXPECTED_FILE_KEY, 0};

// Sets DRIZZLEWICK_FILE_KEY for the life of the object.
class TKeyVariable
{
public:
    explicit TKeyVariable(const char* value) { setenv("DRIZZLEWICK_FILE_KEY", value, 1); }
    ~TKeyVariable() { unsetenv("DRIZZLEWICK_FILE_KEY"); }
    TKeyVariable(const TKeyVariable&) = delete;
    TKeyVariable& operator=(const TKeyVariable&) = delete;
};

TEST(FileKey, IsTheBuildKeyFollowedByAZeroByte)
{
    unsetenv("DRIZZLEWICK_FILE_KEY");
    EXPECT_EQ(BuiltInFileKey(), builtIn);
    EXPECT_EQ(BuiltInFileKey()[7], 0);
}

TEST(FileKey, EnvironmentOverridesOnlyWithSevenPrintableCharacters)
{
    // The split literals end the hex escapes, which would otherwise swallow the digits after them.
    // Both are seven bytes long, so the character and not the length rules them out.
    const struct
    {
        const char* value;
        TFileKey key;
    } cases[] = {
        {"Secret7", {'S', 'e', 'c', 'r', 'e', 't', '7', 0}},
        {"a b~c!d", {'a', ' ', 'b', '~', 'c', '!', 'd', 0}},
        {"", builtIn},
        {"Short", builtIn},
        {"TooLong8", builtIn},
        {"Tab\there", builtIn},
        {"Caf\xc3\xa9"
         "12",
         builtIn},
        {"Del\x7f"
         "abc",
         builtIn},
    };
    for (const auto& c : cases) {
        const TKeyVariable variable(c.value);
        EXPECT_EQ(BuiltInFileKey(), c.key) << c.value;
    }
}

} // namespace
