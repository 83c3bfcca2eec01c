/*
 * Turns the game in play into a run of numbers, each followed by a tab, and back again, and keeps
 * that text in state.dat. SaveGameText and RestoreGameText must agree on the order of the fields,
 * since nothing in the text names them. Balls are stored as positions in colourList, so the list
 * has to be read before the cells.
 */
#include "Game.h"
#include "GameRules.h"
#include "ResourcePath.h"
#include "ScoresTable.h"
#include "TextNumber.h"

#include <algorithm>

using namespace GameRules;

// The lowest match wins. CheckLostColours can leave the same colour in two slots, and the lower
// one is the slot still in use.
int OGameWindow::ColourPosition(const OBall* ball) const
{
    for (int k = 0; k < colourTotal; ++k)
        if (IsLiveObject(colourList[static_cast<std::size_t>(k)]) &&
            colourList[static_cast<std::size_t>(k)]->colour == ball->colour)
            return k;
    return -1;
}

std::string OGameWindow::SaveGameText() const
{
    std::string text;
    const auto field = [&text](int value) {
        text += std::to_string(value);
        text += '\t';
    };
    field(score);
    field(colourCount);
    field(penaltyInterval);
    field(shotsLeft);
    for (int i = 0; i < colourCount; ++i)
        field(colourList[static_cast<std::size_t>(i)]->colour);
    // -1 marks an empty cell. Movement is not saved, so a ball comes back at rest in its cell.
    for (const OBall* const ball : cells)
        field(ball == nullptr ? -1 : ColourPosition(ball));
    const auto positionOf = [this](const OBall* ball) {
        const int k = IsLiveObject(ball) ? ColourPosition(ball) : 0;
        return k < 0 ? 0 : k;
    };
    field(positionOf(currentBall));
    // Until the next ball is ready, the current one's position fills this field, so the field
    // count stays the same.
    field(positionOf(nextReady ? nextBall : currentBall));
    return text;
}

bool OGameWindow::RestoreGameText(std::string_view text)
{
    std::size_t at = 0;
    // The next field, or false when the text has no more or the field is empty.
    const auto next = [&text, &at](int& value) {
        if (at >= text.size())
            return false;
        std::size_t end = text.find('\t', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view field = text.substr(at, end - at);
        // Steps over the tab. For 12, tab, 5 the start goes from 0 to 3 to 5, past the four
        // characters, and reading ends.
        at = end + 1;
        if (field.empty())
            return false;
        value = TextToInt(field);
        return true;
    };
    // A text can fail halfway, so balls already placed are released before the caller starts
    // another game.
    const auto fail = [this] {
        ReleaseBalls();
        ResetGameState();
        return false;
    };

    int value = 0;
    score = next(value) ? std::max(value, 0) : 0;
    if (!next(value))
        return fail();
    colourCount = value >= 1 && value <= colourTotal ? value : colourTotal;
    if (!next(value))
        return fail();
    // With 6 colours and SkillLevel 1, a saved 5 becomes 4; the result is at least 1.
    penaltyInterval = std::max(std::min(value, colourCount - 2 * SkillLevel), 1);
    if (!next(value))
        return fail();
    shotsLeft = value < 1 ? penaltyInterval : std::min(value, penaltyInterval);
    colourList = ballTemplates;
    for (int i = 0; i < colourCount; ++i) {
        if (!next(value) || value < 0 || value >= colourTotal)
            return fail();
        colourList[static_cast<std::size_t>(i)] = ballTemplates[static_cast<std::size_t>(value)];
    }
    bool anyBall = false;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (!next(value) || value < -1 || value >= colourCount)
            return fail();
        if (value == -1)
            continue;
        OBall* const ball = CloneColour(value);
        cells[static_cast<std::size_t>(cell)] = ball;
        const TScenePoint home = CellPosition(cell);
        ball->SetPosition(home.x, home.y, 0);
        AddBall(ball);
        ShowBall(ball, frameResting, 0, OBall::Resting);
        anyBall = true;
    }
    // An out-of-range launcher colour becomes slot 0; only a missing field rejects the game.
    const auto inList = [this](int k) { return k >= 0 && k < colourCount ? k : 0; };
    if (!next(value))
        return fail();
    MakeCurrentBall(inList(value));
    if (!next(value))
        return fail();
    PrepareNextBall(inList(value));
    if (!anyBall) {
        RestartGame();
        return true;
    }
    fillTotal = 0;
    busy = false;
    ArmLauncher();
    return true;
}

bool OGameWindow::SaveGame(std::error_code* reason) const
{
    // Nothing to write counts as success, so SaveGameOrTell reports no problem.
    if (!AutoSave)
        return true;
    return TScoresTable().WriteText(PlayerFilePath("state.dat"), SaveGameText(), reason);
}

bool OGameWindow::RestoreGame()
{
    std::string text;
    TScoresTable().ReadText(PlayerFilePath("state.dat"), text);
    if (text.empty() || !AutoSave)
        return false;
    return RestoreGameText(text);
}
