// The game on the window's board: the player's moves by mouse and keyboard, the computer's
// answers, undo and hint, and the commands that start a new game or change its level, size,
// skin or window form.
#include "Cnst.h"
#include "OBoardOverlay.h"
#include "OSettingsStore.h"
#include "TSkinNumber.h"
#include "iq.h"
#include "main.h"
#include "mainShared.h"

#include <QMouseEvent>
#include <algorithm>
#include <optional>
#include <vector>

using MainShared::Cell;
using MainShared::Text;

void TForm1::ImMouseDown(QMouseEvent* event)
{
    // A click is the player's next step after a hint: the hint has done its work.
    overlay->ClearHint();
    if (event->button() == Qt::RightButton) {
        Button1Click();
        return;
    }
    // The mouse plays: the keyboard's cursor steps aside until an arrow key brings it back.
    if (cursorShown) {
        cursorShown = false;
        overlay->SetCursor(std::nullopt);
    }
    if (Cnst::GameResult != Cnst::InPlay) {
        return;
    }
    const QPoint p = event->position().toPoint();
    PlayAt(p.x() / cellPixels + 1, p.y() / cellPixels + 1);
}

void TForm1::PlayAt(int x, int y)
{
    if (review) {
        return;
    }
    const int thought = sinceLastTurn.isValid() ? static_cast<int>(sinceLastTurn.elapsed()) : 0;
    QElapsedTimer answer;
    answer.start();
    const Cnst::TurnOutcome turn = Cnst::PlayerTurn(x, y);
    if (turn.forbidden) {
        // Said over the half of the board away from the point, so that its mark stays in view.
        overlay->ShowNotice(Text(lng.Value("s70")), y > Cnst::BoardSize / 2);
        return;
    }
    if (!turn.accepted) {
        return;
    }
    moveTimes.resize(Cnst::Moves().size() - (turn.computerMoved ? 2 : 1));
    moveTimes.push_back(thought);
    if (turn.computerMoved) {
        moveTimes.push_back(static_cast<int>(answer.elapsed()));
    }
    sinceLastTurn.restart();
    overlay->ClearHint();
    mytile();
    DrawCell(Im->Canvas(), Cnst::PlayerStone, x, y);
    if (sound == 1) {
        Mp.PlaySound(lng.ResourceFolder() / "open.wav");
    }
    if (turn.computerMoved) {
        DrawCell(Im->Canvas(), Cnst::ComputerStone, Cnst::MoveX, Cnst::MoveY);
    }
    Im->update();
    CountGame();
    if (Cnst::GameResult == Cnst::PlayerWon || Cnst::GameResult == Cnst::ComputerWon) {
        update();
        Mline();
    }
    ShowPlay();
}

void TForm1::Button1Click()
{
    skinNumber = TSkinNumber::Advance(skinNumber);
    StartGame();
}

void TForm1::StartGame()
{
    overlay->ClearHint();
    LeaveReview();
    // Before the window shows, the settings are still being applied one by one; the game starts
    // once, when all of them are, so that a first mover taking turns is not turned each time.
    const Cnst::TurnOutcome opening = shown ? Cnst::StartGame() : Cnst::TurnOutcome{};
    if (!shown) {
        Cnst::NewGame();
    }
    gameCounted = false;
    gameFromRecord = false;
    moveTimes.assign(opening.computerMoved ? 1 : 0, 0);
    sinceLastTurn.restart();
    DrawNewField();
    mytile();
    update();
    if (opening.computerMoved && sound == 1) {
        Mp.PlaySound(lng.ResourceFolder() / "open.wav");
    }
}

void TForm1::unClick()
{
    if (review || !Cnst::Undo()) {
        return;
    }
    moveTimes.resize(std::min(moveTimes.size(), Cnst::Moves().size()));
    // A hint given for the position now gone would mislead.
    overlay->ClearHint();
    // Redrawn whole: the winning lines of a game that now goes on are gone with it.
    DrawNewField();
    mytile();
}

void TForm1::hiClick()
{
    if (review) {
        return;
    }
    const iq::CellRef cell = iq::Hint();
    if (cell.x != 0) {
        overlay->ShowHint(QPoint(cell.x, cell.y));
        // The keyboard's cursor goes to it, so that Enter plays the hint and the arrows move
        // on from it.
        cursorShown = true;
        cursor = QPoint(cell.x, cell.y);
        overlay->SetCursor(cursor);
    }
}

void TForm1::MoveCursor(int dx, int dy)
{
    const int n = Cnst::BoardSize;
    if (!cursorShown) {
        // It comes back where it was, or first in the middle of the board.
        cursorShown = true;
        if (cursor.isNull()) {
            cursor = QPoint((n + 1) / 2, (n + 1) / 2);
            dx = 0;
            dy = 0;
        }
    }
    cursor = QPoint(std::clamp(cursor.x() + dx, 1, n), std::clamp(cursor.y() + dy, 1, n));
    overlay->SetCursor(cursor);
}

void TForm1::CountGame()
{
    const Cnst::Ending ending = Cnst::GameEnding();
    const TTally::TEnd end = ending == Cnst::Ending::PlayerFive     ? TTally::TEnd::PlayerFive
                             : ending == Cnst::Ending::ComputerFive ? TTally::TEnd::ComputerFive
                             : ending == Cnst::Ending::Draw         ? TTally::TEnd::Draw
                             : ending == Cnst::Ending::FullBoard    ? TTally::TEnd::FullBoard
                                                                    : TTally::TEnd::None;
    if (TTally::Counts(end, gameFromRecord, gameCounted)) {
        tally.Add(Cnst::Skill,
                  std::string(TGameRecord::RuleName(static_cast<TGameRecord::TRule>(Cnst::Rules))), end);
        gameCounted = true;
    }
}

void TForm1::nuClick()
{
    numbersShown = !numbersShown;
    nu->setChecked(numbersShown);
    ShowPlay();
}

void TForm1::ccClick()
{
    coordinatesShown = !coordinatesShown;
    cc->setChecked(coordinatesShown);
    // The tabbed window widens for them on the larger boards.
    NewForm();
}

void TForm1::ShowPlay()
{
    std::vector<OBoardOverlay::TNumber> numbers;
    if (numbersShown) {
        const TGameRecord shownGame = ShownGame();
        const std::size_t count = review ? static_cast<std::size_t>(reviewShown) : shownGame.moves.size();
        for (std::size_t i = 0; i < count; ++i) {
            numbers.push_back({QPoint(shownGame.moves[i].x, shownGame.moves[i].y), static_cast<int>(i + 1),
                               MoveSide(shownGame, i)});
        }
    }
    overlay->SetNumbers(std::move(numbers), numberInks);
    std::vector<QPoint> forbidden;
    if (!review && Cnst::GameResult == Cnst::InPlay) {
        for (int x = 1; x <= Cnst::BoardSize; ++x) {
            for (int y = 1; y <= Cnst::BoardSize; ++y) {
                if (Cnst::Board[x][y] == Cnst::Empty && Cnst::ForbiddenForPlayer(x, y)) {
                    forbidden.emplace_back(x, y);
                }
            }
        }
    }
    overlay->SetForbidden(std::move(forbidden));
    rv->setEnabled(!review && Cnst::TurnsPlayed() > 0);
    pf->setEnabled(MayPlayFromHere());
    if (review) {
        const std::size_t shown = static_cast<std::size_t>(reviewShown);
        const TGameRecord::TMove last = shown > 0 ? review->moves[shown - 1] : TGameRecord::TMove{};
        overlay->SetLastMove(QPoint(last.x, last.y));
        const bool five = review->EndsInFive(shown);
        const char* key = five && MoveSide(*review, shown - 1) == Cnst::PlayerStone ? "s26"
                          : five                                                    ? "s27"
                          : reviewShown == review->size * review->size              ? "s28"
                                                                                    : nullptr;
        overlay->SetResult(key == nullptr ? QString() : Text(lng.Value(key)), last.y > review->size / 2);
        un->setEnabled(false);
        hi->setEnabled(false);
        return;
    }
    const Cnst::Point last = Cnst::LastComputerStone();
    overlay->SetLastMove(QPoint(last.x, last.y));
    const Cnst::Ending ending = Cnst::GameEnding();
    const char* key = ending == Cnst::Ending::PlayerFive     ? "s26"
                      : ending == Cnst::Ending::ComputerFive ? "s27"
                      : ending == Cnst::Ending::Draw         ? "s28"
                      : ending == Cnst::Ending::FullBoard    ? "s29"
                                                             : nullptr;
    // Over the half of the board away from the last move, which may be part of a winning line.
    overlay->SetResult(key == nullptr ? QString() : Text(lng.Value(key)), Cnst::MoveY > Cnst::BoardSize / 2);
    un->setEnabled(Cnst::TurnsPlayed() > 0);
    hi->setEnabled(ending == Cnst::Ending::None);
}

void TForm1::ResumeKeptGame()
{
    const OSettingsStore::TKeptGame found = OSettingsStore::FindGame();
    if (found.damaged) {
        // The damaged file is kept whole for the player, out of the way of the next game;
        // where it could not be moved, the game leaves it where it is.
        const OSettingsStore::TKeptAside aside = OSettingsStore::KeepDamagedGameAside();
        damagedGameAside = aside.path;
        damagedGameStays = aside.error;
        if (!aside.path.empty()) {
            QTimer::singleShot(0, this, [this] { TellDamagedGame(); });
        }
    }
    const std::optional<TSavedGame>& kept = found.game;
    // A game of another side or level than the settings was not left by this program.
    if (!kept || kept->size != Cnst::BoardSize || kept->skill != Cnst::Skill) {
        return;
    }
    // The game goes on under the rules it was begun with, and the first mover chosen with it.
    ruleItems[static_cast<std::size_t>(kept->rule)]->setChecked(true);
    firstItems[static_cast<std::size_t>(kept->first)]->setChecked(true);
    Cnst::Rules = static_cast<Cnst::RuleSet>(kept->rule);
    Cnst::FirstMove = static_cast<Cnst::FirstMover>(kept->first);
    std::vector<Cnst::Point> moves;
    for (const TSavedGame::TStone& stone : kept->stones) {
        moves.push_back({stone.x, stone.y});
    }
    if (kept->shown >= 0) {
        // The game looked back on at the close, at the move it showed; one played here and
        // not yet over goes on behind it as it was.
        TGameRecord record;
        record.size = kept->size;
        record.level = kept->skill;
        record.rule = static_cast<TGameRecord::TRule>(kept->rule);
        record.playerBlack = !kept->computerBegan;
        for (const Cnst::Point& move : moves) {
            record.moves.push_back({move.x, move.y, 0});
        }
        if (!TGameRecord::Read(record.Write(), record.size).record) {
            return;
        }
        const bool playedHere = !kept->opened && Cnst::Resume(kept->size, moves, kept->computerBegan);
        moveTimes.assign(playedHere ? moves.size() : 0, 0);
        ShowRecord(record, !playedHere, kept->shown);
        return;
    }
    Cnst::Resume(kept->size, moves, kept->computerBegan);
    moveTimes.assign(Cnst::Moves().size(), 0);
    DrawNewField();
    mytile();
}

TSaveOutcome TForm1::KeepGame() const
{
    if (damagedGameStays != 0) {
        return {damagedGameStays};
    }
    std::optional<TSavedGame> game;
    if (review) {
        game.emplace();
        game->size = review->size;
        game->skill = Cnst::Skill;
        game->moves = static_cast<int>((review->moves.size() + 1) / 2);
        for (const TGameRecord::TMove& move : review->moves) {
            game->stones.push_back({move.x, move.y});
        }
        game->shown = reviewShown;
        game->opened = reviewOpened;
        game->rule = static_cast<int>(review->rule);
        game->computerBegan = !review->playerBlack;
    } else if (Cnst::GameEnding() == Cnst::Ending::None && Cnst::TurnsPlayed() > 0) {
        game.emplace();
        game->size = Cnst::BoardSize;
        game->skill = Cnst::Skill;
        game->moves = Cnst::PlayerMoves;
        for (const Cnst::Point& stone : Cnst::Moves()) {
            game->stones.push_back({stone.x, stone.y});
        }
        game->rule = static_cast<int>(Cnst::Rules);
        game->computerBegan = Cnst::ComputerBegan();
    }
    if (game) {
        game->first = static_cast<int>(Cnst::FirstMove);
    }
    return OSettingsStore::WriteGame(game);
}

void TForm1::SetBoardSize(int size)
{
    Cnst::BoardSize = static_cast<std::uint16_t>(size);
    DrawNewField();
    NewForm();
    makefon();
    Button1Click();
}

void TForm1::s1Click(int tag)
{
    sizeItems[tag - 1]->setChecked(true);
    SetBoardSize(tag * 5);
}

void TForm1::SetLevel(int skill, QAction* item)
{
    Cnst::Skill = skill;
    // The Master plays on the strongest level's background.
    tile = (skill == 1 ? Ti1 : skill == 2 ? Ti2 : Ti3)->Picture();
    mytile();
    item->setChecked(true);
    DrawNewField();
    Button1Click();
    makefon();
}

void TForm1::baClick()
{
    SetLevel(1, ba);
}

void TForm1::meClick()
{
    SetLevel(2, me);
}

void TForm1::haClick()
{
    SetLevel(3, ha);
}

void TForm1::maClick()
{
    SetLevel(4, ma);
}

void TForm1::SetRules(int rule)
{
    ruleItems[static_cast<std::size_t>(rule)]->setChecked(true);
    Cnst::Rules = static_cast<Cnst::RuleSet>(rule);
    Button1Click();
}

void TForm1::SetFirstMove(int first)
{
    firstItems[static_cast<std::size_t>(first)]->setChecked(true);
    Cnst::FirstMove = static_cast<Cnst::FirstMover>(first);
    Button1Click();
}

void TForm1::kr1Click(int tag)
{
    (tag == TFormLayout::FramedForm ? kl1 : tag == TFormLayout::RoundedForm ? kv1 : kr1)->setChecked(true);
    windowForm = tag;
    DrawNewField();
    NewForm();
    if (Cnst::GameResult != Cnst::InPlay) {
        Mline();
    }
}

void TForm1::changeskin(int tag)
{
    skinItems[tag - 1]->setChecked(true);
    skinNumber = TSkinNumber::Choose(skinNumber, tag);
    DrawNewField();
    if (Cnst::GameResult != Cnst::InPlay) {
        Mline();
    }
}
