// Arbitrary bytes as the text of a saved game: a restore either rebuilds a game whose
// counters are in range and whose saved text restores to itself, or fails and leaves an
// empty game; either way no ball is left behind.
#include "Game.h"
#include "Obitmap.h"
#include "Oheadlessplatform.h"
#include "Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int ballFrames = 47;

// A play window whose colour templates are plain clips of blank frames, so that no
// resource file is needed.
class TFuzzGame
{
public:
    TFuzzGame()
    {
        OPlatform::SetCurrent(&platform);
        game = new OGameWindow(nullptr, {.clientWidth = 800, .clientHeight = 600});
        for (int colour = 0; colour < OGameWindow::colourTotal; ++colour) {
            auto* const ball = new OBall;
            for (int i = 0; i < ballFrames; ++i) {
                auto* const frame = new OBitmap;
                frame->CreateBlank(30, 30, 24, 0);
                ball->AddFrame(frame);
            }
            ball->SetRetained(true);
            ball->colour = colour;
            game->ballTemplates[static_cast<std::size_t>(colour)] = ball;
        }
        game->colourList = game->ballTemplates;
    }
    ~TFuzzGame()
    {
        game->Close();
        OPlatform::SetCurrent(nullptr);
    }
    TFuzzGame(const TFuzzGame&) = delete;
    TFuzzGame& operator=(const TFuzzGame&) = delete;

    OHeadlessPlatform platform;
    OGameWindow* game = nullptr;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzGame fuzz;
    OGameWindow& game = *fuzz.game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t liveBefore = LiveObjects().Size();
    SkillLevel = size % 3;

    game.ResetGameState();
    if (game.RestoreGameText(text)) {
        Check(game.score >= 0);
        Check(game.colourCount >= 1 && game.colourCount <= 6);
        Check(game.penaltyInterval >= 1 && game.penaltyInterval <= 6);
        Check(game.shotsLeft >= 1 && game.shotsLeft <= game.penaltyInterval);
        Check(IsLiveObject(game.currentBall));
        bool anyBall = false;
        for (const OBall* const ball : game.cells)
            anyBall = anyBall || ball != nullptr;
        // An empty saved board starts a new game, whose first drop is drawn afresh.
        if (!anyBall) {
            game.ReleaseBalls();
            Check(LiveObjects().Size() == liveBefore);
            return 0;
        }
        const std::string saved = game.SaveGameText();
        game.ReleaseBalls();
        game.ResetGameState();
        Check(game.RestoreGameText(saved));
        Check(game.SaveGameText() == saved);
    } else {
        Check(game.currentBall == nullptr);
        for (const OBall* const ball : game.cells)
            Check(ball == nullptr);
    }
    game.ReleaseBalls();
    Check(LiveObjects().Size() == liveBefore);
    return 0;
}
