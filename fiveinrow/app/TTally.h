#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Games won, lost and drawn, per level and rule, as kept in the settings: one value a level
// and rule, "Tally-<level>-<rule>=<won> <lost> <drawn>", so that a new level or rule is one
// more value and no stored one changes.
struct TTally
{
    static constexpr const char* Freestyle = "freestyle";

    struct TCount
    {
        int won = 0;
        int lost = 0;
        int drawn = 0;
        bool operator==(const TCount&) const = default;
    };

    // How a game ended, as the window sees it.
    enum class TEnd
    {
        None,
        PlayerFive,
        ComputerFive,
        Draw,     // the player's stone filled the board
        FullBoard // the computer's stone filled it
    };

    // Whether a game's end goes into the tally: an end by a five or a full board, of a game
    // played here from its first move, the first time that game ends (an end undone and played
    // again is the same game). A game continued from a record, or one left unfinished, is not.
    static bool Counts(TEnd end, bool fromRecord, bool countedAlready);

    void Add(int level, const std::string& rule, TEnd end);
    TCount Of(int level, const std::string& rule) const;
    void Reset() { counts.clear(); }

    // The stored values: every level and rule with a count, and the levels given at the
    // freestyle rule, zeros included, so that a reset is stored too.
    std::vector<std::pair<std::string, std::string>> Values(const std::vector<int>& levels) const;
    // The names of the values to look for, for these levels and rules.
    static std::vector<std::string> Names(const std::vector<int>& levels,
                                          const std::vector<std::string>& rules);
    // Takes a stored value; a name or text that is not a tally's is left out.
    void Take(const std::string& name, const std::string& text);

    static std::string Name(int level, const std::string& rule);

    bool operator==(const TTally&) const = default;

    std::map<std::pair<int, std::string>, TCount> counts;
};
