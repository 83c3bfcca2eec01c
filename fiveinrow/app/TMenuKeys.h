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
        {"game", {"s2", "s24", "s25", "s36", "s37", "s38", "s39", "s40", "s41", "s42", "s3"}},
        {"options", {"s5", "s17", "s15", "s6", "s7", "s61", "s65", "s43", "s44", "s18", "s22"}},
        {"window", {"s19", "s20", "s21"}},
        {"skin", {"s14"}},
        {"level", {"s11", "s12", "s13", "s69"}},
        {"rules", {"s62", "s63", "s64"}},
        {"first", {"s66", "s67", "s68"}},
        {"help", {"s9", "s16", "s10"}},
        {"headings", {"s1", "s4", "s8"}},
    };
    return menus;
}

// The headings that open the game, options and help menus, in their order on the window: Alt
// and a heading's access letter opens its menu.
inline const std::vector<std::string_view>& HeadingKeys()
{
    static const std::vector<std::string_view> keys = {"s1", "s4", "s8"};
    return keys;
}

// The letters the window's own Alt keys take before any heading: Alt+X closes, Alt+S switches
// the sound and Alt+M the music. A heading marking one of them, or a letter that lies on one of
// their keys in the Russian layout (Ч, Ы, Ь), would never open its menu for a player of that
// layout, so none may.
inline const std::vector<std::string_view>& WindowAltLetters()
{
    static const std::vector<std::string_view> letters = {"X", "x", "S", "s", "M", "m",
                                                          "Ч", "ч", "Ы", "ы", "Ь", "ь"};
    return letters;
}

// The caption as it is shown: without the mark of its access letter, "&&" as one ampersand.
inline std::string WithoutMark(std::string_view caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        shown += caption[i];
    }
    return shown;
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
