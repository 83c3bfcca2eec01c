// Arbitrary bytes as a kept game: the first byte picks the board side, the rest is the text of
// its stones. Reading them must never fail; what reads back writes the same text again, and
// the rules either resume exactly that unfinished game or leave an empty board.
#include "Cnst.h"
#include "TSavedGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int side = 1 + data[0] % 30;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto stones = TSavedGame::ParseStones(text);
    if (!stones)
        return 0;
    TSavedGame game;
    game.stones = *stones;
    if (TSavedGame::ParseStones(game.StonesText()) != stones)
        std::abort();

    std::vector<Cnst::Point> moves;
    for (const TSavedGame::TStone& stone : *stones)
        moves.push_back({stone.x, stone.y});
    Cnst::BoardSize = 10;
    if (Cnst::Resume(side, moves)) {
        if (Cnst::Moves() != moves || Cnst::TurnsPlayed() * 2 != static_cast<int>(moves.size()) ||
            Cnst::GameEnding() != Cnst::Ending::None || Cnst::PlayerMoves != Cnst::TurnsPlayed())
            std::abort();
        while (Cnst::Undo()) {
        }
    }
    if (Cnst::StoneCount != 0 || Cnst::TurnsPlayed() != 0)
        std::abort();
    for (int x = 1; x <= Cnst::BoardSize; ++x)
        for (int y = 1; y <= Cnst::BoardSize; ++y)
            if (Cnst::Board[x][y] != Cnst::Empty)
                std::abort();
    return 0;
}
