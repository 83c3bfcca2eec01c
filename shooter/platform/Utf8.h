#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The game's strings are UTF-8. A byte that does not begin a well-formed sequence (a name
// that an older version stored in Latin-1, or a sequence cut short) is one character of
// its own: the Latin-1 character of that byte's value. So every byte string splits into
// characters in one way, and the bytes of a character are never split by an edit, a cut
// or a selection that counts in characters.

// One character of a string: its code point and the number of bytes it takes.
struct TUtf8Char
{
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

// The character that starts at byte offset at; nothing (length 0) at or beyond the end.
inline TUtf8Char Utf8CharAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return {};
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const TUtf8Char stray{lead, 1};
    if (lead < 0x80)
        return stray;
    std::size_t length = 0;
    std::uint32_t point = 0;
    // The range of the second byte excludes overlong forms, surrogates and values beyond
    // U+10FFFF; later bytes are any continuation byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return stray;
    }
    if (text.size() - at < length)
        return stray;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < low || next > high)
            return stray;
        point = (point << 6) | (next & 0x3FU);
        low = 0x80;
        high = 0xBF;
    }
    return {point, length};
}

// The number of characters in the string.
inline std::size_t Utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += Utf8CharAt(text, at).length)
        ++count;
    return count;
}

// The byte offset where the character of that index starts: 0 for a negative index, the
// string's size at or beyond its end.
inline std::size_t Utf8Offset(std::string_view text, int index)
{
    std::size_t at = 0;
    for (int i = 0; i < index && at < text.size(); ++i)
        at += Utf8CharAt(text, at).length;
    return at;
}

// The first count characters of the string (all of it when it has fewer).
inline std::string_view Utf8Prefix(std::string_view text, int count)
{
    return text.substr(0, Utf8Offset(text, count));
}

// The encoding of a code point; empty for a value that is no character (a surrogate,
// or beyond U+10FFFF).
inline std::string Utf8Encode(std::uint32_t point)
{
    std::string bytes;
    if (point < 0x80) {
        bytes += static_cast<char>(point);
    } else if (point < 0x800) {
        bytes += static_cast<char>(0xC0 | (point >> 6));
        bytes += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        if (point >= 0xD800 && point <= 0xDFFF)
            return {};
        bytes += static_cast<char>(0xE0 | (point >> 12));
        bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point <= 0x10FFFF) {
        bytes += static_cast<char>(0xF0 | (point >> 18));
        bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (point & 0x3F));
    }
    return bytes;
}

// The same characters as well-formed UTF-8: every stray byte becomes the encoding of its
// Latin-1 character. Well-formed text comes back unchanged, with as many characters.
inline std::string Utf8WellFormed(std::string_view text)
{
    std::string formed;
    formed.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const TUtf8Char c = Utf8CharAt(text, at);
        if (c.length == 1)
            formed += Utf8Encode(c.codePoint);
        else
            formed.append(text.substr(at, c.length));
        at += c.length;
    }
    return formed;
}
