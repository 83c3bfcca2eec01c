/*
 * Shows the chapters one page of board cards at a time and starts the board the player picks.
 * ShowChapter rebuilds the page and ends in Choose, which moves the ring; Choose goes back to
 * ShowChapter when the new choice lies on another page. Keys and clicks arrive in OnKeyDown and
 * button events in OnControlEvent, and both lead to PlayChosen. The fields chapter, chosen, page
 * and chosenRing carry the state between these calls, and page must hold three objects per card in
 * a fixed order.
 */
#include "Wndjourneys.h"

#include "Obitmap.h"
#include "Ocontrol.h"
#include "Otext.h"
#include "Utf8.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// The picture of a board: a pixel square per half cell, so that odd rows sit half a cell
// to the right as on the board.
constexpr int cellPixels = 5;
// Room for the half-cell shift of odd rows (5 / 2 = 2 pixels) and a margin of 2 pixels on either
// side.
constexpr int pictureWidth = Board::columns * cellPixels + cellPixels / 2 + 4;
constexpr int pictureHeight = Board::rows * cellPixels + 4;
// The paints of the stains, red, green and blue.
constexpr std::array<std::uint32_t, Board::colourTotal> paints{0xF02811, 0xF6C21A, 0x109C70,
                                                               0x5BD2FF, 0x004FB5, 0x7E0044};
constexpr std::uint32_t paper = 0xFBF6EA;
constexpr std::uint32_t edge = 0xC9B89A;

constexpr double cardWidth = 104;
constexpr double firstCardX = 26;
constexpr double firstCardY = 130;
constexpr double rowHeight = 128;
constexpr double titleY = 74;
constexpr double ideaY = 102;

// The text of a board's card, cut to what the card holds.
std::string Shortened(const std::string& text, std::size_t letters)
{
    if (Utf8Length(text) <= letters)
        return text;
    // The dots count towards the limit: with 13 letters, a longer text keeps 10 and gains three
    // dots. The limit must not be below 3, or the length asked for turns negative.
    return std::string(Utf8Prefix(text, static_cast<int>(letters) - 3)) + "...";
}

} // namespace

// Paints straight into the pixels of a new bitmap: first the paper and its frame, then a dot per
// stain. The caller takes over the raw pointer; ShowChapter adds it to the window and lists it in
// page for release.
OBitmap* MakeBoardPicture(const TBoardDesign& design)
{
    auto* const picture = new OBitmap;
    // Black is the colour key; nothing of the picture is black.
    picture->CreateBlank(pictureWidth, pictureHeight, 24, 0);
    const int w = picture->ImageWidth();
    const int h = picture->ImageHeight();
    const auto put = [&](int x, int y, std::uint32_t colour) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // Rows may be stored from the bottom up, in which case the picture's row 0 is the last one
        // in memory. The stride, not the width times 3, leads from row to row, as rows may be
        // padded.
        std::uint8_t* const row =
            picture->pixels + static_cast<std::size_t>(picture->TopDown() ? y : h - 1 - y) *
                                  static_cast<std::size_t>(picture->stride);
        // The bytes of a pixel go blue, green, red: 0xF6C21A is stored as 1A, C2, F6.
        row[x * 3] = static_cast<std::uint8_t>(colour);
        row[x * 3 + 1] = static_cast<std::uint8_t>(colour >> 8);
        row[x * 3 + 2] = static_cast<std::uint8_t>(colour >> 16);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? edge : paper);
    for (int cell = 0; cell < Board::cellCount; ++cell) {
        const int colour = design.cells[static_cast<std::size_t>(cell)];
        // A cell whose value is no paint index stays paper, which also keeps the lookup in paints
        // within its bounds.
        if (colour < 0 || colour >= Board::colourTotal)
            continue;
        const int row = cell / Board::columns;
        // The second cell of the second row, for example, gets left = 2 + 5 + 2 = 9 and top = 2 +
        // 5 = 7.
        const int left = 2 + (cell % Board::columns) * cellPixels + (row % 2 == 1 ? cellPixels / 2 : 0);
        const int top = 2 + row * cellPixels;
        // A round dot: the square without its corners.
        for (int dy = 0; dy < cellPixels; ++dy)
            for (int dx = 0; dx < cellPixels; ++dx) {
                const bool corner = (dx == 0 || dx == cellPixels - 1) && (dy == 0 || dy == cellPixels - 1);
                if (!corner)
                    put(left + dx, top + dy, paints[static_cast<std::size_t>(colour)]);
            }
    }
    picture->PixelsChanged();
    return picture;
}

// Takes the card's place on the page, not the board's index in the chapter. The index equal to
// columns starts the second row, at x = 26 and y = 130 + 128 = 258.
TScenePoint OWndJourneys::CardPosition(int index)
{
    return {firstCardX + (index % columns) * cardWidth, firstCardY + (index / columns) * rowHeight};
}

bool OWndJourneys::Create()
{
    // ShowChapter and Choose take this lock again while it is held here, so it has to be one that
    // the same thread can lock repeatedly.
    const std::scoped_lock guard(EngineLock());
    AddDialogBackground(this, DialogArt::journeysBackground);
    playButton = AddButton(this, DialogArt::playButton, 430, 400);
    endlessButton = AddButton(this, DialogArt::endlessButton, 245, 400);
    cancelButton = AddButton(this, DialogArt::cancelButton, 60, 400);
    title = AddDialogText(this, "", 0, titleY, 20, 700, 0);
    title->SetFont(0x202020, 20, 700, "Arial");
    idea = AddDialogText(this, "", 0, ideaY, 14, 400, 0x505050);
    idea->SetFont(0x505050, 14, 400, "Arial");
    rate = dialogTickRate;
    SetKeyButtons(playButton, cancelButton);

    // The board in play, or else the first one not cleared yet.
    int startChapter = 0;
    int startBoard = 0;
    bool found = false;
    for (std::size_t c = 0; c < chapters.size() && !found; ++c)
        for (std::size_t b = 0; b < chapters[c].boards.size() && !found; ++b) {
            const std::string& key = chapters[c].boards[b].key;
            // With a current key only that board matches; without one, the first board that has no
            // best result does. If nothing matches, the window opens on the first board of the
            // first chapter.
            if (current.empty() ? !progress.BestShots(key) : key == current) {
                startChapter = static_cast<int>(c);
                startBoard = static_cast<int>(b);
                found = true;
            }
        }
    // The title, the idea text and the play button must exist by now, since ShowChapter writes to
    // them.
    ShowChapter(startChapter, startBoard);
    return OWindow::Create();
}

// Releases the cards and the ring before a new page is built. The pointers are checked with
// IsLiveObject first, so that an object already gone is not released again, and are then dropped.
void OWndJourneys::ClearPage()
{
    for (OGraph* const object : page)
        if (IsLiveObject(object))
            object->Release();
    page.clear();
    if (IsLiveObject(chosenRing))
        chosenRing->Release();
    chosenRing = nullptr;
}

void OWndJourneys::ShowChapter(int index, int board)
{
    const std::scoped_lock guard(EngineLock());
    ClearPage();
    // Leaving here also keeps the wrap below from dividing by zero.
    if (chapters.empty()) {
        title->SetText("No boards");
        title->SetPosition(std::round((sceneWidth - title->size.width) / 2), titleY, 0);
        idea->SetText("The game's boards are missing from its folder.");
        idea->SetPosition(std::round((sceneWidth - idea->size.width) / 2), ideaY, 0);
        playButton->SetVisible(false);
        Redraw(false);
        return;
    }
    const int count = static_cast<int>(chapters.size());
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // count: with 4 chapters, -1 becomes 3 and 4 becomes 0.
    chapter = (index % count + count) % count;
    const TJourneyChapter& shown = chapters[static_cast<std::size_t>(chapter)];
    const std::string heading = "\xC2\xAB  " + std::to_string(chapter + 1) + ". " + shown.name + "  \xC2\xBB";
    title->SetText(heading.c_str());
    title->SetPosition(std::round((sceneWidth - title->size.width) / 2), titleY, 0);
    std::string about = shown.idea;
    // The first unreadable file takes the place of the idea, so the player sees why a board is
    // absent.
    if (!shown.problems.empty())
        about = shown.problems.front();
    about = Shortened(about, 88);
    idea->SetText(about.c_str());
    idea->SetPosition(std::round((sceneWidth - idea->size.width) / 2), ideaY, 0);
    // The inner max keeps the upper bound at 0 for a chapter without boards; clamp needs bounds in
    // order.
    chosen = std::clamp(board, 0, std::max(static_cast<int>(shown.boards.size()) - 1, 0));
    // The page that holds the chosen board.
    const int first = chosen / boardsPerPage * boardsPerPage;
    // The last page may be partly filled, and a chapter without boards gives last = 0, so the loop
    // does not run.
    const int last = std::min(first + boardsPerPage, static_cast<int>(shown.boards.size()));
    for (int b = first; b < last; ++b) {
        const TJourneyBoard& entry = shown.boards[static_cast<std::size_t>(b)];
        const TScenePoint at = CardPosition(b - first);
        OBitmap* const picture = MakeBoardPicture(entry.design);
        picture->SetPosition(at.x, at.y, 0);
        picture->SetVisible(true);
        AddObject(picture);
        // The order of picture, name, status is relied on by Choose, which finds a card's picture
        // at every third place in page.
        page.push_back(picture);

        const std::string name = Shortened(entry.design.name, 13);
        OText* const label = AddDialogText(this, name.c_str(), 0, 0, 14, 700, 0x202020);
        label->SetFont(0x202020, 14, 700, "Arial");
        label->SetPosition(std::round(at.x + (pictureWidth - label->size.width) / 2),
                           at.y + pictureHeight + 4, 0);
        page.push_back(label);

        const std::optional<int> best = progress.BestShots(entry.key);
        const std::string par = std::to_string(entry.design.par);
        const std::string status =
            best ? "Best " + std::to_string(*best) + " \xC2\xB7 par " + par : "Par " + par;
        // Cleared boards in the green of the dialogs' paint, the others in grey.
        const std::uint32_t colour = best ? 0x1A7A3A : 0x707070;
        // Swaps red and blue for the Windows colour order, in which red is the lowest byte:
        // 0x1A7A3A becomes 0x3A7A1A.
        const std::uint32_t windowsColour =
            ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        OText* const state = AddDialogText(this, status.c_str(), 0, 0, 13, best ? 700 : 400, 0);
        state->SetFont(static_cast<int>(windowsColour), 13, best ? 700 : 400, "Arial");
        state->SetPosition(std::round(at.x + (pictureWidth - state->size.width) / 2),
                           at.y + pictureHeight + 22, 0);
        page.push_back(state);
    }
    playButton->SetVisible(!shown.boards.empty());
    // As chosen already lies on this page, Choose does not call back here; it only sets the ring
    // and redraws. Setting chosen later than this call could make the two call each other without
    // end.
    Choose(chosen);
}

void OWndJourneys::Choose(int board)
{
    const std::scoped_lock guard(EngineLock());
    if (chapters.empty())
        return;
    const TJourneyChapter& shown = chapters[static_cast<std::size_t>(chapter)];
    if (shown.boards.empty())
        return;
    const int count = static_cast<int>(shown.boards.size());
    // Steps past either end stop at the first or last board, so the arrows never leave the
    // chapter.
    const int next = std::clamp(board, 0, count - 1);
    // The ring can only go round a picture that is on the page, so a choice on another page
    // rebuilds it; ShowChapter then calls back with the choice in place.
    if (next / boardsPerPage != chosen / boardsPerPage) {
        ShowChapter(chapter, next);
        return;
    }
    chosen = next;
    if (IsLiveObject(chosenRing))
        chosenRing->Release();
    // The first object of each card is its picture.
    const std::size_t card = static_cast<std::size_t>(chosen % boardsPerPage) * 3;
    // For the third card the index is 2 * 3 = 6. The bounds check leaves no ring when the page
    // lacks that card.
    chosenRing = card < page.size() ? AddFocusRing(this, page[card]) : nullptr;
    Redraw(false);
}

void OWndJourneys::PlayChosen()
{
    if (chapters.empty())
        return;
    const TJourneyChapter& shown = chapters[static_cast<std::size_t>(chapter)];
    if (chosen < 0 || chosen >= static_cast<int>(shown.boards.size()))
        return;
    // A copy, so that the callback's board does not depend on this window's list once closing has
    // been requested.
    const TJourneyBoard board = shown.boards[static_cast<std::size_t>(chosen)];
    PostClose();
    if (play)
        play(board);
}

void OWndJourneys::OnControlEvent(OGraph* control, int code)
{
    // Runs for all event codes, so it has to come before the return that lets only clicks through.
    PlayPointingSound(control, code, {playButton, endlessButton, cancelButton});
    if (code != OControl::eventClicked)
        return;
    if (control == playButton) {
        PlayChosen();
    } else if (control == endlessButton) {
        PostClose();
        if (endless)
            endless();
    } else if (control == cancelButton) {
        PostClose();
    }
}

void OWndJourneys::OnKeyDown(int key, int x, int y)
{
    const int perRow = columns;
    switch (key) {
    case VirtualKey::Left:
    case VirtualKey::Right:
    case VirtualKey::Up:
    case VirtualKey::Down: {
        // The arrows choose among the boards; Tab still moves over the buttons.
        const int step = key == VirtualKey::Left    ? -1
                         : key == VirtualKey::Right ? 1
                         : key == VirtualKey::Up    ? -perRow
                                                    : perRow;
        // Choose clamps the sum, so Down from the last row lands on the last board.
        Choose(chosen + step);
        return;
    }
    case VirtualKey::PageUp:
    case VirtualKey::PageDown:
        // These keys turn whole chapters, starting at the first board, and ShowChapter wraps the
        // number. Pages within a chapter turn through the arrows.
        ShowChapter(chapter + (key == VirtualKey::PageUp ? -1 : 1), 0);
        return;
    case VirtualKey::LeftButton: {
        // A click on a board plays it; a click on the title's arrows turns the chapter.
        if (y >= titleY - 6 && y <= titleY + 28) {
            // The whole strip from y = 68 to 102 reacts, not just the arrow signs: its left half
            // goes back a chapter, its right half forward.
            ShowChapter(chapter + (x < sceneWidth / 2 ? -1 : 1), 0);
            return;
        }
        const int first = chosen / boardsPerPage * boardsPerPage;
        for (int i = 0; i < boardsPerPage; ++i) {
            const TScenePoint at = CardPosition(i);
            // The 40 pixels below the picture take in the name and status lines. The last test
            // skips the empty places of a partly filled page.
            if (x >= at.x && x < at.x + pictureWidth && y >= at.y && y < at.y + pictureHeight + 40 &&
                first + i <
                    static_cast<int>(
                        chapters.empty() ? 0 : chapters[static_cast<std::size_t>(chapter)].boards.size())) {
                // PlayChosen reads chosen, so the choice must be made first.
                Choose(first + i);
                PlayChosen();
                return;
            }
        }
        break;
    }
    default:
        break;
    }
    // Other keys, and clicks that hit neither the title nor a card, go on to the base dialog.
    OWndDialog::OnKeyDown(key, x, y);
}
