#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's own values of a settings file too large to be one the game wrote, taken a line at
// a time without keeping the rest. The toolkit's INI reader would build the whole file in
// memory first, and its writer carry every stranger's key forward, which makes a file grown
// to megabytes cost seconds at every start and close.
//
// Values are taken as the toolkit reads them where the game's own writes are concerned: the
// keys of the general section (the lines before any section, and those under [General] in any
// case), a later line of a key over an earlier one, \\ and \" as escapes, and a text in double
// quotes. A value in any other form (a list, a typed value, other escapes, a comment after it)
// reads as absent, which the start-up checks turn into the default.
class TIniScan
{
public:
    // The named keys that have a plain value, with that value unescaped.
    static std::map<std::string, std::string> GeneralValues(std::istream& in,
                                                            const std::vector<std::string>& names);

    // The text of one stored value (what follows the "=" of its line), or none when it is
    // not a plain text.
    static std::optional<std::string> PlainValue(std::string_view stored);
};
