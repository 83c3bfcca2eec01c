#include "Game.h"
#include "HighScores.h"
#include "JourneyProgress.h"
#include "Journeys.h"
#include "Oplatform.h"
#include "Otext.h"
#include "ResourcePath.h"
#include "Resources.h"
#include "SavedGame.h"
#include "ScoresTable.h"
#include "SealedFile.h"
#include "Settings.h"
#include "SoundFiles.h"
#include "TextNumber.h"
#include "VirtualKeys.h"
#include "Wndjourneys.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The first frame of each look in the stains' clips, in the order of TLook; a look's
// steps are the frames that follow it.
constexpr std::array<int, 12> lookFirstFrame{0, 3, 6, 13, 16, 19, 23, 27, 28, 32, 36, 40};
static_assert(lookFirstFrame.size() == static_cast<std::size_t>(TLook::RemovalB) + 1);

int FrameOf(const TStain& stain)
{
    return lookFirstFrame[static_cast<std::size_t>(stain.look)] + stain.step;
}

} // namespace

// ---- The game ----

void OGameWindow::ResetGameState()
{
    pendingLevelChange = 0;
    model.ResetGameState();
    ShowGame();
}

void OGameWindow::ReleaseBalls()
{
    model.ReleaseBalls();
    ShowGame();
}

void OGameWindow::RestartGame()
{
    if (board) {
        RestartBoard();
        return;
    }
    const std::scoped_lock guard(EngineLock());
    pendingLevelChange = 0;
    model.RestartGame(ChosenRules());
    ShowGame();
    RefreshDisplay();
}

TGameRules OGameWindow::ChosenRules()
{
    return EndlessRules(SkillLevel);
}

bool OGameWindow::RestoreGameText(std::string_view text)
{
    model.SetRules(ChosenRules());
    return ShowRestored(model.RestoreGameText(text));
}

bool OGameWindow::RestoreGame()
{
    if (board) {
        // A board is kept as the endless game is: only while the player keeps games.
        std::string text;
        if (AutoSave)
            TScoresTable().ReadText(SavedGamePath(), text);
        return !text.empty() && ShowRestored(RestoreBoardText(text));
    }
    const std::string text = SavedGameFileText();
    if (text.empty())
        return ShowRestored(false);
    return RestoreGameText(text);
}

bool OGameWindow::SaveGame(std::error_code* reason) const
{
    if (board)
        return !AutoSave || TScoresTable().WriteText(SavedGamePath(), SavedBoardText(), reason);
    return SaveGameFile(model.SaveGameText(), reason);
}

// ---- A hand-made board ----

namespace {

// What tells a saved board from another: its file and everything the file says.
std::string BoardIdentity(const OGameWindow::TBoardPlay& play)
{
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(play.file, ignored);
    return file.string() + '\n' + std::to_string(std::hash<std::string>{}(BoardText(play.design)));
}

} // namespace

std::filesystem::path OGameWindow::SavedGamePath() const
{
    return PlayerFilePath(board ? "board.dat" : "state.dat");
}

std::string OGameWindow::SavedBoardText() const
{
    return BoardIdentity(*board) + '\n' + std::to_string(board->shots) + '\t' +
           std::to_string(model.DropsDealt()) + '\n' + model.SaveGameText();
}

bool OGameWindow::RestoreBoardText(std::string_view text)
{
    // The board last played is continued; another board, or this one changed since, starts
    // afresh.
    const std::string identity = BoardIdentity(*board) + '\n';
    if (!text.starts_with(identity))
        return false;
    text.remove_prefix(identity.size());
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos)
        return false;
    const std::string_view counts = text.substr(0, lineEnd);
    const std::size_t tab = counts.find('\t');
    if (tab == std::string_view::npos)
        return false;
    const int shots = TextToInt(counts.substr(0, tab));
    const int dealt = TextToInt(counts.substr(tab + 1));
    model.SetRules(BoardRules(board->design));
    if (!model.RestoreGameText(text.substr(lineEnd + 1)))
        return false;
    model.SetDropsDealt(dealt);
    board->shots = std::max(shots, 0);
    return true;
}

void OGameWindow::RestartBoard()
{
    const std::scoped_lock guard(EngineLock());
    if (!board)
        return;
    board->shots = 0;
    model.RestartGame(BoardRules(board->design));
    ShowGame();
    RefreshDisplay();
}

bool OGameWindow::RecordBoardClear()
{
    if (!board || board->key.empty())
        return false;
    TJourneyProgress progress;
    progress.Load();
    if (!progress.RecordClear(board->key, board->shots))
        return false;
    std::error_code reason;
    if (!progress.Save(TJourneyProgress::DefaultPath(), &reason)) {
        if (reason == TFileRefusal::notKept)
            TellNotKept("The boards cleared", TJourneyProgress::DefaultPath());
        else
            TellSaveProblem("The boards cleared", TJourneyProgress::DefaultPath(), reason, this);
    }
    return true;
}

bool OGameWindow::OpenJourneys()
{
    std::vector<TJourneyChapter> chapters = LoadJourneys();
    TJourneyProgress progress;
    if (const TJourneyProgress::TLoad load = progress.Load(); load.damaged)
        TellDamagedTable(TJourneyProgress::DefaultPath(), load.keptAside, this);
    const std::string current = board ? board->key : std::string();
    if (OpenDialog<OWndJourneys>(this, 571, 475, [&](OWndJourneys& journeys) {
            journeys.chapters = std::move(chapters);
            journeys.progress = progress;
            journeys.current = current;
            journeys.play = [this](const TJourneyBoard& chosen) {
                PlayJourneyBoard(chosen.key, chosen.design, chosen.file);
            };
            journeys.endless = [this] { PlayEndlessGame(); };
        }) == nullptr)
        return false;
    DialogOpened();
    return true;
}

void OGameWindow::PlayJourneyBoard(const std::string& key, const TBoardDesign& design,
                                   const std::filesystem::path& file)
{
    const std::scoped_lock guard(EngineLock());
    // What is in play is kept first: the endless game in its file, a board in its own.
    if (!board || board->key != key || BoardText(board->design) != BoardText(design)) {
        SettleForClose();
        SaveGameOrTell(this);
    }
    board = TBoardPlay{design, file, 0, key};
    model.ReleaseBalls();
    model.ResetGameState();
    if (!RestoreGame()) {
        board->shots = 0;
        model.NewBoard(BoardRules(design));
    }
    ShowGame();
    RefreshDisplay();
}

void OGameWindow::PlayEndlessGame()
{
    const std::scoped_lock guard(EngineLock());
    if (!board)
        return;
    SettleForClose();
    SaveGameOrTell(this);
    board.reset();
    model.ReleaseBalls();
    model.ResetGameState();
    if (!AutoSave || !RestoreGame())
        model.NewBoard(ChosenRules());
    ShowGame();
    RefreshDisplay();
}

bool OGameWindow::PlayNextBoard()
{
    if (!board || board->key.empty())
        return false;
    bool found = false;
    for (const TJourneyChapter& chapter : LoadJourneys())
        for (const TJourneyBoard& entry : chapter.boards) {
            if (found) {
                PlayJourneyBoard(entry.key, entry.design, entry.file);
                return true;
            }
            found = entry.key == board->key;
        }
    return false;
}

void OGameWindow::ShowBoardCaption()
{
    SetTitle(board ? "Drizzlewick - " + board->design.name : std::string("Drizzlewick"));
    if (IsLiveObject(boardHeading))
        boardHeading->SetVisible(board.has_value());
    if (!IsLiveObject(boardCaption))
        return;
    if (!board) {
        boardCaption->SetVisible(false);
        return;
    }
    const std::string text = std::to_string(board->shots) + " of par " + std::to_string(board->design.par);
    boardCaption->SetText(text.c_str());
    // Centred in the card's plate, where the level's name is in the endless game.
    constexpr double plateMiddle = 65;
    constexpr double plateTop = 269;
    boardCaption->SetPosition(std::round(plateMiddle - boardCaption->size.width / 2), plateTop, 0);
    boardCaption->SetVisible(true);
}

bool OGameWindow::ShowRestored(bool restored)
{
    // A failed restore leaves no game, and an empty saved board starts a new one: either
    // way nothing waits for a level change any more.
    const bool newGame = restored && model.Busy();
    if (!restored || newGame)
        pendingLevelChange = 0;
    ShowGame();
    if (newGame)
        RefreshDisplay();
    return restored;
}

bool OGameWindow::WantsTicks() const
{
    if (OWindow::WantsTicks())
        return true;
    if (createState != createOk)
        return false;
    // What the game's tick carries on by itself (a board at work, the pause after a
    // penalty, a drop in flight or bouncing), a held key turning the aim, an exit under way.
    return model.WantsTicks() || keyAim.Held() != 0 || exitRequested;
}

void OGameWindow::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    tickTime = now;
    if (createState != createOk) {
        OWindow::Tick(now);
        return;
    }
    // A held key turns the aim; one let go while the window had no focus is let go here.
    if (const int held = keyAim.Held(); held != 0) {
        OPlatform* const platform = OPlatform::Current();
        if (platform && !platform->IsKeyDown(held < 0 ? VirtualKey::Left : VirtualKey::Right))
            keyAim.Release(held);
        else if (keyAim.Advance(now))
            ShowKeyAim();
    }
    UpdatePointer();
    // The board's work is drawn as soon as its stains have been looked after, before the
    // rest of the tick and before the board moves.
    const TGameModel::TTickEnd end = model.Tick(now, [this] {
        ShowGame();
        Redraw(false);
    });
    ShowGame();
    // A lost game leaves the scene as it is until the end has been taken up.
    if (end == TGameModel::TTickEnd::Lost)
        return;
    if (end == TGameModel::TTickEnd::Done && exitRequested) {
        closePending = true;
        PostWakeUp();
    }
    OWindow::Tick(now);
}

// ---- Showing the game ----

void OGameWindow::ShowGame()
{
    for (const TGameEvent& event : model.TakeEvents()) {
        switch (event.kind) {
        case TGameEvent::TKind::Sound:
            if (event.interrupt)
                PlaySoundNow(SoundFileFor(event.cue));
            else
                PlaySoundOnce(SoundFileFor(event.cue));
            break;
        case TGameEvent::TKind::DropFired:
            if (board) {
                ++board->shots;
                ShowBoardCaption();
            }
            break;
        case TGameEvent::TKind::DropStuck:
            ShowCurrentColour();
            break;
        case TGameEvent::TKind::MisfireCounted:
            // The drop of the shot just missed goes.
            if (const int drop = event.count - 1; drop >= 0 && drop < misfireDropCount)
                if (OClip* const sign = misfireDrops[static_cast<std::size_t>(drop)]; IsLiveObject(sign))
                    sign->SetVisible(false);
            break;
        case TGameEvent::TKind::ScoreChanged:
            ShowScore();
            break;
        case TGameEvent::TKind::LauncherArmed:
            ShowCurrentColour();
            ShowMisfireDrops();
            break;
        case TGameEvent::TKind::GameEnded:
            PostWakeUp();
            break;
        default:
            break;
        }
    }

    // New stains get their sprites in the order they came into the game, so that sprites
    // at the same depth overlap as the stains came. The stains and the sprites are both
    // in the order of their ids, so one walk through both matches them, without a search
    // or a new table each tick.
    stainOrder.clear();
    model.ForEachStain([this](const TStain& stain) { stainOrder.push_back(&stain); });
    std::sort(stainOrder.begin(), stainOrder.end(),
              [](const TStain* a, const TStain* b) { return a->id < b->id; });
    goneSprites.clear();
    auto next = sprites.begin();
    for (const TStain* const stain : stainOrder) {
        // Sprites of stains no longer in the game come before the next stain's own.
        for (; next != sprites.end() && next->first < stain->id; next = sprites.erase(next))
            goneSprites.push_back(next->second);
        OClip* sprite = nullptr;
        if (next != sprites.end() && next->first == stain->id) {
            sprite = next->second;
            ++next;
        } else {
            OClip* const colour = stainTemplates[static_cast<std::size_t>(stain->colour)];
            if (!IsLiveObject(colour))
                continue;
            sprite = static_cast<OClip*>(colour->Clone());
            sprite->rate = 0;
            sprite->SetVelocity(0, 0, 0);
            sprite->SetPosition(stain->x, stain->y, 0);
            sprite->SetVisible(stain->visible);
            AddObject(sprite);
            sprite->now = tickTime;
            sprite->frameTime = tickTime;
            sprites.emplace_hint(next, stain->id, sprite);
        }
        ShowStain(sprite, *stain);
    }
    for (; next != sprites.end(); next = sprites.erase(next))
        goneSprites.push_back(next->second);
    // Stains no longer in the game take their sprites with them.
    for (OClip* const sprite : goneSprites)
        if (IsLiveObject(sprite))
            sprite->Release();
}

void OGameWindow::ShowStain(OClip* sprite, const TStain& stain)
{
    if (sprite->relPos.x != stain.x || sprite->relPos.y != stain.y)
        sprite->SetPosition(stain.x, stain.y, 0);
    if (const int frame = FrameOf(stain); sprite->current != frame)
        sprite->ShowFrame(frame, true);
    if (sprite->visible != stain.visible)
        sprite->SetVisible(stain.visible);
    if (sprite->fade != stain.fade)
        sprite->SetFade(stain.fade);
}

OClip* OGameWindow::SpriteOf(std::uint32_t id) const
{
    const auto found = sprites.find(id);
    return found == sprites.end() ? nullptr : found->second;
}

// ---- Aiming and firing ----

void OGameWindow::Aim(int x, int y)
{
    model.Aim(x, y);
    if (IsLiveObject(tube) && tube->current != model.AimStep())
        tube->ShowFrame(model.AimStep(), true);
    ShowGame();
}

void OGameWindow::Fire(int x, int y)
{
    model.Fire(x, y);
    ShowGame();
}

TScenePoint OGameWindow::KeyAimPoint() const
{
    const double a = keyAim.Angle() * std::numbers::pi / 180;
    return {pivotX + keyAimRadius * std::sin(a), pivotY - keyAimRadius * std::cos(a)};
}

void OGameWindow::TakeAimFromPointer()
{
    int x = 0;
    int y = 0;
    GetCursorScenePos(x, y);
    if (InFireArea(x, y)) {
        keyAim.SetAngle(std::atan((x - pivotX) / std::max(pivotY - y, 1e-10)) * 180 / std::numbers::pi);
        return;
    }
    // A pointer off the board aims nowhere; the keys go on from the tube's direction.
    keyAim.SetAngle(model.AimStep() * 10 - 80);
}

void OGameWindow::ShowKeyAim()
{
    const TScenePoint at = KeyAimPoint();
    if (IsLiveObject(tube))
        Aim(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    UpdatePointer();
}

void OGameWindow::TurnAim(int direction)
{
    if (!aimByKeys) {
        TakeAimFromPointer();
        aimByKeys = true;
    }
    // The press counts from its key event: the engine does not tick a board at rest, so the
    // last tick may lie seconds back.
    keyAim.Press(direction, eventTime != 0 ? eventTime : tickTime);
    ShowKeyAim();
}

void OGameWindow::StopTurningAim(int direction)
{
    keyAim.Release(direction);
}

void OGameWindow::FireAlongAim()
{
    if (!aimByKeys) {
        int x = 0;
        int y = 0;
        GetCursorScenePos(x, y);
        if (InFireArea(x, y)) {
            Fire(x, y);
            return;
        }
        TakeAimFromPointer();
        aimByKeys = true;
        ShowKeyAim();
    }
    const TScenePoint at = KeyAimPoint();
    Fire(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
}
