/*
 * Tests the UTF-8 helpers on well-formed text, on stray bytes and at the edges of each encoded
 * length. The rule behind the tables is that a byte outside a well-formed sequence counts as one
 * character with the byte's own value, so broken text can still be walked, counted and repaired.
 * Decode walks a string with Utf8CharAt, and the same expected points then check the other
 * helpers.
 */
#include "Utf8.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Steps by the length each character reports. That length must be at least 1 before the end of the
// text, or the loop would never finish.
std::vector<std::uint32_t> Decode(const std::string& text)
{
    std::vector<std::uint32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        const TUtf8Char c = Utf8CharAt(text, at);
        points.push_back(c.codePoint);
        at += c.length;
    }
    return points;
}

// After a failed sequence only its first byte is consumed and decoding resumes at the next one. E2
// 82 z therefore gives E2, 82 and z, and the z is not lost.
TEST(Utf8, WellFormedSequencesAreOneCharacterAndStrayBytesOneEach)
{
    const struct
    {
        std::string bytes;
        std::vector<std::uint32_t> points;
    } cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xD0\x96", {0x416}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x8E\xA8", {0x1F3A8}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        // Latin-1 bytes of an older file, each before something that cannot continue it.
        {"Jos\xE9", {'J', 'o', 's', 0xE9}},
        {"\xE9t\xE9", {0xE9, 't', 0xE9}},
        // Cut short, at the end or before an ASCII letter.
        {"\xE2\x82", {0xE2, 0x82}},
        {"\xE2\x82z", {0xE2, 0x82, 'z'}},
        {"\xF0\x9F\x8E", {0xF0, 0x9F, 0x8E}},
        // Overlong forms, a surrogate, beyond U+10FFFF, bytes that never start a sequence.
        {"\xC0\x80", {0xC0, 0x80}},
        {"\xC1\xBF", {0xC1, 0xBF}},
        {"\xE0\x9F\xBF", {0xE0, 0x9F, 0xBF}},
        {"\xF0\x8F\xBF\xBF", {0xF0, 0x8F, 0xBF, 0xBF}},
        {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},
        {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},
        {"\xF5\x80", {0xF5, 0x80}},
        {"\xFF\xBF", {0xFF, 0xBF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.points) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Utf8Length(c.bytes), c.points.size()) << testing::PrintToString(c.bytes);
        // Made well-formed, the same characters come back, each in its own encoding.
        std::string encoded;
        // A stray E9 is encoded as C3 A9, so the repaired text may be longer than the input while
        // its points stay the same.
        for (const std::uint32_t point : c.points)
            encoded += Utf8Encode(point);
        EXPECT_EQ(Utf8WellFormed(c.bytes), encoded) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Decode(encoded), c.points) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, OffsetsAndPrefixesFallOnCharacterBoundaries)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8\xE9z";
    // The characters take 1, 2, 3, 4, 1 and 1 bytes, 12 in all. Index 6 is the end of the text,
    // and index 7 is held there too.
    const std::size_t starts[] = {0, 1, 3, 6, 10, 11, 12, 12};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(Utf8Offset(text, index), starts[index]) << index;
    EXPECT_EQ(Utf8Offset(text, -2), 0u);
    EXPECT_EQ(Utf8Prefix(text, 3), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Utf8Prefix(text, 99), text);
    EXPECT_EQ(Utf8CharAt(text, text.size()).length, 0u);
}

// Surrogates and values above 10FFFF give an empty string. The valid values sit on both sides of
// each change in length, such as 7F with one byte and 80 with two, and right beside the surrogate
// range.
TEST(Utf8, ValuesThatAreNoCharactersHaveNoEncoding)
{
    for (const std::uint32_t point : {0xD800U, 0xDBFFU, 0xDC00U, 0xDFFFU, 0x110000U, 0xFFFFFFFFU})
        EXPECT_EQ(Utf8Encode(point), "") << point;
    EXPECT_EQ(Utf8Encode(0xD7FF), "\xED\x9F\xBF");
    EXPECT_EQ(Utf8Encode(0xE000), "\xEE\x80\x80");
    EXPECT_EQ(Utf8Encode(0x7F), "\x7F");
    EXPECT_EQ(Utf8Encode(0x80), "\xC2\x80");
    EXPECT_EQ(Utf8Encode(0x7FF), "\xDF\xBF");
    EXPECT_EQ(Utf8Encode(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(Utf8Encode(0x10000), "\xF0\x90\x80\x80");
}

} // namespace
