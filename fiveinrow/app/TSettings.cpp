/*
 * Brings stored settings into the ranges the game works with, testing each field on its own, and
 * works out the size item and the web page from values passed in.
 */
#include "TSettings.h"

#include "LngU.h"

#include <cctype>
#include <cstdint>

TSettings TSettings::Unreadable()
{
    TSettings s;
    s.skill = 0;
    s.size = 0;
    s.skin = 0;
    s.form = 0;
    s.music = 0;
    s.sound = 0;
    return s;
}

TSettings TSettings::Checked() const
{
    TSettings s = *this;
    if (s.skill < 1 || s.skill > 4) {
        s.skill = 2;
    }
    // The cast wraps before the range test: 65546 becomes 10 and passes, while -1 becomes 65535
    // and is then replaced by 10.
    s.size = static_cast<std::uint16_t>(s.size); // the board side is a 16-bit number
    // Integer division lets 5 to 29 through, so 12 is kept although SizeItemTag gives 0 for it.
    if (s.size / 5 < 1 || s.size / 5 > 5) {
        s.size = 10;
    }
    // 9 and 18 name no row of the skin strip, so they are refused like any other stray value.
    if (!((s.skin >= 1 && s.skin <= 8) || (s.skin >= 10 && s.skin <= 17))) {
        s.skin = 4;
    }
    if (s.form != 0 && s.form != 1 && s.form != 100) {
        s.form = 1;
    }
    if (!TLngU::IsLanguagePath(s.lang)) {
        s.lang = DefaultLanguage;
    }
    s.music = s.music != 0 ? 1 : 0;
    s.sound = s.sound != 0 ? 1 : 0;
    s.numbers = s.numbers != 0 ? 1 : 0;
    s.coordinates = s.coordinates != 0 ? 1 : 0;
    // Rounds down to a step of 5 once the range is known to hold, so 137 becomes 135.
    s.zoom = s.zoom < 100 || s.zoom > 1000 ? 100 : s.zoom / 5 * 5;
    s.rule = s.rule < 0 || s.rule > 2 ? 0 : s.rule;
    s.first = s.first < 0 || s.first > 2 ? 0 : s.first;
    return s;
}

int TSettings::SizeItemTag(int size)
{
    return size % 5 == 0 && size >= 5 && size <= 25 ? size / 5 : 0;
}

std::string TSettings::WebPage(const std::string& languagePath, const std::string& international,
                               const std::string& russian)
{
    std::string upper = languagePath;
    for (char& c : upper) {
        // toupper is undefined for most negative values, which a plain char may hold, hence the
        // cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper == "LANGUAGES\\RUSSIAN.LNG" ? russian : international;
}
