#pragma once

#include "Cnst.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Lays out a position from a picture, one string per row from the top: 'X' the player's
// stone, 'O' the computer's, '.' empty. Starts a new game of the picture's size first and
// keeps the stone count in step with the board.
inline void SetPosition(const std::vector<std::string>& rows)
{
    Cnst::BoardSize = static_cast<std::uint16_t>(rows.size());
    Cnst::NewGame();
    for (std::size_t y = 0; y < rows.size(); ++y) {
        ASSERT_EQ(rows[y].size(), rows.size()) << "row " << y;
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            if (c == '.')
                continue;
            Cnst::Board[x + 1][y + 1] = c == 'X' ? Cnst::PlayerStone : Cnst::ComputerStone;
            ++Cnst::StoneCount;
        }
    }
}

inline void EmptyBoard(int size)
{
    Cnst::BoardSize = static_cast<std::uint16_t>(size);
    Cnst::NewGame();
}

struct CellXY
{
    int x;
    int y;
    bool operator==(const CellXY&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CellXY& c)
{
    return out << '(' << c.x << ", " << c.y << ')';
}

inline CellXY LastMove()
{
    return {Cnst::MoveX, Cnst::MoveY};
}
