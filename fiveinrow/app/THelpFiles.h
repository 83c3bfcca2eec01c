#pragma once

#include <string>

// The help the player gets in a language: its compiled help file and the first of its pages,
// both relative to the game's resource folder, written with "/". English, and any language
// without help of its own, gets quorrel.chm and help/index.html; another language with help
// gets quorrel-LL.chm and help/LL/index.html, LL its two-letter code.
struct THelpFiles
{
    std::string compiled;
    std::string pages;

    // For the language path "languages\NAME.lng" (either slash, any case), decided by NAME.
    static THelpFiles For(const std::string& languagePath);

    bool operator==(const THelpFiles&) const = default;
};
