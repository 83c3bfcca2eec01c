// Arbitrary bytes as the text of a saved game: a restore either rebuilds a game whose
// counters are in range and whose saved text restores to itself, or fails and leaves an
// empty game.
#include "GameModel.h"
#include "Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool AnyStain(const TGameModel& game)
{
    for (int cell = 0; cell < TGameModel::cellCount; ++cell)
        if (game.Cell(cell) != nullptr)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TGameModel game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SkillLevel = size % 3;

    game.ReleaseBalls();
    game.ResetGameState();
    if (game.RestoreGameText(text)) {
        Check(game.Score() >= 0);
        Check(game.ColourCount() >= 1 && game.ColourCount() <= 6);
        Check(game.PenaltyInterval() >= 1 && game.PenaltyInterval() <= 6);
        Check(game.ShotsLeft() >= 1 && game.ShotsLeft() <= game.PenaltyInterval());
        Check(game.CurrentBall() != nullptr);
        // An empty saved board starts a new game, whose first drop is drawn afresh.
        if (!AnyStain(game))
            return 0;
        const std::string saved = game.SaveGameText();
        game.ReleaseBalls();
        game.ResetGameState();
        Check(game.RestoreGameText(saved));
        Check(game.SaveGameText() == saved);
    } else {
        Check(game.CurrentBall() == nullptr);
        Check(!AnyStain(game));
    }
    game.TakeEvents();
    return 0;
}
