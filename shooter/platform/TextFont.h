#pragma once

#include <cstdint>

// The font record of text objects and of the window's text measuring and drawing. Its
// members are those of a Windows logical font, in that order, so records written by the
// game's layout code keep their meaning.
struct TextFont
{
    char face[20] = "Arial"; // family name, zero-terminated
    int height = 24;         // > 0: cell height (ascent + descent); < 0: character (em) height; 0: default
    int weight = 400;        // 100..900; 0 is the family's normal weight
    int colour = 0;          // Windows colour value: red + green * 256 + blue * 65536
    int width = 0;           // average character width; 0 keeps the face's own proportions
    int escapement = 0;      // tenths of a degree
    int orientation = 0;     // tenths of a degree
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
};
