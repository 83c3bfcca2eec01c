#pragma once

#include <optional>
#include <string>
#include <vector>

// An unfinished game as it is kept from one run to the next: the board side, the level, whose
// move is next, the move counter and the stones in the order they were played, alternately from
// the side that began. Only the values' agreement with one another is checked here;
// whether the stones make a game the rules could have reached is for the rules to say.
struct TSavedGame
{
    struct TStone
    {
        int x = 0;
        int y = 0;
        bool operator==(const TStone&) const = default;
    };

    static constexpr int PlayersTurn = 1;

    int size = 0;
    int skill = 0;
    int turn = PlayersTurn;
    int moves = 0;
    std::vector<TStone> stones;
    // A game being looked back on when the program closed: how many of its stones the board
    // showed, and whether it was opened from a record rather than played. -1 for a game in play.
    int shown = -1;
    bool opened = false;
    // The rules and the first mover chosen for the game (as in TSettings), and whether the
    // computer made its first move: then its stone comes first in stones.
    int rule = 0;
    int first = 0;
    bool computerBegan = false;

    // "x:y x:y ...", in the order played.
    std::string StonesText() const;
    // The stones of such a text; none when any part of it is not one.
    static std::optional<std::vector<TStone>> ParseStones(const std::string& text);

    // A side the game offers, a level, the player to move, and for each of the player's
    // moves his stone and the computer's reply. A game looked back on may have ended, with
    // either side's stone last, and shows no more stones than it has.
    bool Consistent() const;

    bool operator==(const TSavedGame&) const = default;
};
