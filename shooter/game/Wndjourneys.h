#pragma once

#include "JourneyProgress.h"
#include "Journeys.h"
#include "Wnddialog.h"

#include <functional>
#include <vector>

class OBitmap;
class OButton;
class OText;

// The journeys: the chapters of hand-made boards, a page of boards at a time with a small
// picture of each and how it went (cleared, the fewest shots, the par). A click on a board
// or Enter plays it. The arrows move over the boards, Page Up and Page Down (or a click on
// the arrows by the title) go from chapter to chapter, Esc goes back. Endless goes back to
// the endless game.
class OWndJourneys : public OWndDialog
{
public:
    static constexpr int columns = 5;
    static constexpr int rows = 2;
    static constexpr int boardsPerPage = columns * rows;

    OWndJourneys(OWindow* owner, const TWindowCreation& creation) : OWndDialog(owner, creation) {}

    bool Create() override;
    void OnControlEvent(OGraph* control, int code) override;
    void OnKeyDown(int key, int x, int y) override;

    // Set by the opener before Create.
    std::vector<TJourneyChapter> chapters;
    TJourneyProgress progress;
    // The board to show first (its key); the first one not cleared when none is given.
    std::string current;
    std::function<void(const TJourneyBoard& board)> play;
    std::function<void()> endless;

    // The chapter shown and the board chosen in it.
    int chapter = 0;
    int chosen = 0;
    void ShowChapter(int index, int board);
    void Choose(int board);
    void PlayChosen();

    OButton* playButton = nullptr;
    OButton* endlessButton = nullptr;
    OButton* cancelButton = nullptr;

protected:
    ~OWndJourneys() override = default;

private:
    // Where the board at index of the page is drawn.
    static TScenePoint CardPosition(int index);
    void ClearPage();

    std::vector<OGraph*> page;
    OBitmap* chosenRing = nullptr;
    OText* title = nullptr;
    OText* idea = nullptr;
};

// A small picture of a board: its stains as dots of their colours on the paper.
OBitmap* MakeBoardPicture(const TBoardDesign& design);
