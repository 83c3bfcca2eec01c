#pragma once

#include "TTally.h"

#include <string>

// The stored settings of the game, as read at start-up and written at close.
struct TSettings
{
    static constexpr const char* DefaultLanguage = "Languages\\English.lng";

    int skill = 2;
    int size = 10;
    int skin = 4;
    std::string lang = DefaultLanguage;
    int form = 1;
    int music = 1;
    int sound = 1;
    // Move numbers on the stones and coordinates beside the board, off at first.
    int numbers = 0;
    int coordinates = 0;
    TTally tally;
    // The size of the window against its smallest, in percent: 100, and up in steps of 5
    // (a cell a pixel larger).
    int zoom = 100;
    // The rules (0 freestyle, 1 standard, 2 renju) and who moves first (0 the player, 1 the
    // computer, 2 each in turn); a file written before they existed gives freestyle and the player.
    int rule = 0;
    int first = 0;

    // What start-up works with when the store cannot be read at all: every number zero,
    // which the checks turn into level 2, size 10, skin 4, the rounded window, music and
    // sound off.
    static TSettings Unreadable();

    // The start-up checks: values the game cannot show become their defaults, the switches
    // become 0 or 1, and a language path that leads out of the languages folder becomes the
    // default language.
    TSettings Checked() const;

    // The tag (1..5) of the size item for this size, or 0 when no item matches.
    static int SizeItemTag(int size);

    // The web page for the language: the Russian page for the Russian language file.
    static std::string WebPage(const std::string& languagePath, const std::string& international,
                               const std::string& russian);
};
