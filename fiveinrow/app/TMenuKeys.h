#pragma once

#include <string>
#include <string_view>
#include <vector>

// The language keys of the captions in each of the game's menus, as the window lays them out.
// Within one menu no two captions may mark the same access letter, in any language.
namespace TMenuKeys {

struct TMenu
{
    std::string_view name;
    std::vector<std::string_view> keys;
};

inline const std::vector<TMenu>& Menus()
{
    static const std::vector<TMenu> menus = {
        {"game", {"s2", "s24", "s25", "s3"}}, {"options", {"s5", "s17", "s15", "s6", "s7", "s18", "s22"}},
        {"window", {"s19", "s20", "s21"}},    {"skin", {"s14"}},
        {"level", {"s11", "s12", "s13"}},     {"help", {"s9", "s16", "s10"}},
    };
    return menus;
}

// The access letter a caption marks: the character (UTF-8, one code point) after its first
// single "&"; "&&" stands for the ampersand itself. Empty when it marks none.
inline std::string AccessLetter(std::string_view caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        std::size_t end = i + 2;
        while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) {
            ++end;
        }
        return std::string(caption.substr(i + 1, end - i - 1));
    }
    return {};
}

} // namespace TMenuKeys
