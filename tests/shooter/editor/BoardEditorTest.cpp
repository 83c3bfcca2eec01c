/*
 * Plays the board editor as a user would, with mouse, key and character events injected into the
 * headless platform, and checks the draft, the stains shown, the windows and the files. Open
 * builds a run for the board file and opens its window; the input helpers end in Pump, which hands
 * the queued events to the windows before the test looks at the result. A closed editor leaves its
 * pointer stale until the next Open, so the tests look for windows with Find after a close.
 */
#include "BoardEditor.h"

#include "Ocontrol.h"
#include "Oheadlessplatform.h"
#include "Resources.h"
#include "TestDataFolder.h"
#include "VirtualKeys.h"
#include "Wndmessage.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

// Row by row, the order of the draft's cells: Cell(3, 1) is Board::columns + 3.
int Cell(int column, int row)
{
    return row * Board::columns + column;
}

// A scene point in the middle of a cell's stain.
TPoint Middle(int cell)
{
    // CellPosition gives the upper left corner, so half a cell is added each way.
    const TScenePoint at = Board::CellPosition(cell);
    return {static_cast<int>(at.x) + Board::cellSize / 2, static_cast<int>(at.y) + Board::cellSize / 2};
}

// The editor on the headless platform with the generated art in a folder of the test's
// own, which also takes the player's files (the recovery). Input arrives as the player
// gives it, and messages are handled as the message loop handles them.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Counted before the editor makes any object, so that TearDown can compare against it.
        liveBefore = LiveObjects().Size();
        OPlatform::SetCurrent(&platform);
        SetSoundsOn(false);
        // Only a path so far: unless a test calls WriteBoard, the editor opens on a file that does
        // not exist and starts with an empty board.
        board = folder.path / "mine.board";
    }

    // The windows close while the platform is still current, and the objects are counted last,
    // when the closing has had its chance to free them.
    void TearDown() override
    {
        CloseAll();
        SetMessagePresenter(nullptr);
        OPlatform::SetCurrent(nullptr);
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    void CloseAll()
    {
        // Works on a list of its own, since closing changes which windows are live. Closing one
        // may also take another with it, hence the check before each Close.
        std::vector<OWindow*> windows = OWindow::LiveWindows();
        std::reverse(windows.begin(), windows.end());
        for (OWindow* const window : windows)
            if (OWindow::IsLiveWindow(window))
                window->Close();
        editor = nullptr;
    }

    // Can be called again after a close: it replaces the run and clears quit, which would
    // otherwise stay set from the last closing. A failed load is only recorded with EXPECT, as
    // ASSERT cannot be used in a function that returns a value.
    OBoardEditor* Open()
    {
        quit = false;
        run = std::make_unique<TBoardEditorRun>(board);
        if (!tryProgram.empty())
            run->tryProgram = tryProgram;
        std::string error;
        EXPECT_TRUE(run->Load(error)) << error;
        editor = run->Open();
        Pump();
        return editor;
    }

    // A board of the file format in the board file.
    void WriteBoard()
    {
        TBoardDesign design;
        design.name = "Kept";
        design.par = 1;
        design.cells[Cell(2, 0)] = 3;
        std::string error;
        ASSERT_TRUE(WriteBoardFile(board, design, error)) << error;
    }

    // Handles events until none is waiting, including those that the handlers add. Quit is
    // remembered in the fixture rather than ending the loop, so events queued behind it are still
    // handled.
    bool Pump()
    {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0)) {
            if (event.kind == TEventKind::Quit)
                quit = true;
            else
                OWindow::HandleEvent(event);
        }
        return !quit;
    }

    // Gives the first live window of the type, or null when there is none, so callers check the
    // result before using it.
    template <typename TWindow> TWindow* Find()
    {
        for (OWindow* const window : OWindow::LiveWindows())
            if (auto* const found = dynamic_cast<TWindow*>(window))
                return found;
        return nullptr;
    }

    // The event is fully handled on return, so the window may be gone by then. That is why it
    // takes the platform's id and not a pointer.
    void Send(TWindowId window, TEventKind kind, int key, int x, int y)
    {
        platform.InjectEvent({.kind = kind, .window = window, .key = key, .x = x, .y = y});
        Pump();
    }

    void ClickAt(OWindow* window, int x, int y, int button = VirtualKey::LeftButton)
    {
        // Read once, before any event is sent: the press may close the window, and the pointer
        // could not be asked again for the release.
        const TWindowId id = window->PlatformWindow();
        Send(id, TEventKind::MouseMove, 0, x, y);
        Send(id, TEventKind::ButtonDown, button, x, y);
        Send(id, TEventKind::ButtonUp, button, x, y);
    }

    void ClickCell(int cell, int button = VirtualKey::LeftButton)
    {
        const TPoint at = Middle(cell);
        ClickAt(editor, at.x, at.y, button);
    }

    void Click(OWindow* window, const OControl* control)
    {
        // A failure here leaves only this helper, and the calling test goes on without the click.
        ASSERT_TRUE(IsLiveObject(control));
        ClickAt(window, static_cast<int>(control->absPos.x + control->size.width / 2),
                static_cast<int>(control->absPos.y + control->size.height / 2));
    }

    // The key's going down may close the window: its second half goes to the window of the
    // platform, as it would.
    void Key(OWindow* window, int key)
    {
        const TWindowId id = window->PlatformWindow();
        Send(id, TEventKind::KeyDown, key, 0, 0);
        Send(id, TEventKind::KeyUp, key, 0, 0);
    }

    void ControlKey(int key)
    {
        // Control is set as a key state, not sent as an event. It has to stay down until Key
        // returns, because the key is handled inside that call.
        platform.SetKeyState(VirtualKey::Control, true);
        Key(editor, key);
        platform.SetKeyState(VirtualKey::Control, false);
    }

    void Type(OWindow* window, const std::string& text)
    {
        // Sends characters alone, with no key going down or up, and one event for each byte. The
        // cast through unsigned char keeps a byte such as 0xC3 at 195; where char is signed it
        // would otherwise become 4294967235.
        for (const char ch : text)
            platform.InjectEvent({.kind = TEventKind::Char,
                                  .window = window->PlatformWindow(),
                                  .character = static_cast<std::uint32_t>(static_cast<unsigned char>(ch))});
        Pump();
    }

    void TypeInto(TDraftField field, const std::string& text)
    {
        // The field's enumerator is the index into the editor's fields, so the two orders must
        // agree. The click moves the focus there before the text arrives.
        OEdit* const edit = editor->fields[static_cast<std::size_t>(field)];
        Click(editor, edit);
        Type(editor, text);
    }

    // Colours count from 0, and -1 is an empty cell.
    int Colour(int cell) const { return editor->Edit().Draft().cells[static_cast<std::size_t>(cell)]; }

    // The stains shown on the board: the clips at the cells' places.
    int StainsShown() const
    {
        // Clips outside the board's area do not count. The right and bottom edges are already
        // outside, and hidden clips are left out too.
        int shown = 0;
        for (OGraph* const object : editor->objects)
            if (dynamic_cast<OClip*>(object) && IsLiveObject(object) && object->visible &&
                object->absPos.x >= Board::areaLeft && object->absPos.y >= Board::areaTop &&
                object->absPos.x < Board::areaRight && object->absPos.y < Board::areaBottom)
                ++shown;
        return shown;
    }

    // Members are destroyed in reverse order, so the run goes before the platform, and the folder
    // outlives both.
    TTestDataFolder folder{DRIZZLEWICK_DIR};
    OHeadlessPlatform platform;
    std::unique_ptr<TBoardEditorRun> run;
    // Not owned. It is set by Open and cleared by CloseAll, but not when the player closes the
    // window.
    OBoardEditor* editor = nullptr;
    std::filesystem::path board;
    // When empty, the run keeps the program it chose itself.
    std::filesystem::path tryProgram;
    std::size_t liveBefore = 0;
    bool quit = false;
};

TEST_F(EditorTest, TheMousePaintsClearsAndUndoTakesItBack)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(editor->title, "Drizzlewick board editor - mine.board");
    ClickCell(Cell(5, 0));
    EXPECT_EQ(Colour(Cell(5, 0)), 0) << "the first colour is chosen at the start";

    // The star from the palette, dragged over three cells.
    ClickAt(editor, 22 + 15, 76 + 36 + 15);
    EXPECT_EQ(editor->ChosenColour(), 1);
    const TPoint from = Middle(Cell(6, 0));
    const TPoint to = Middle(Cell(9, 0));
    Send(editor->PlatformWindow(), TEventKind::MouseMove, 0, from.x, from.y);
    Send(editor->PlatformWindow(), TEventKind::ButtonDown, VirtualKey::LeftButton, from.x, from.y);
    // The mouse jumps from column 6 straight to column 9 with no event between, so the editor
    // itself must fill in columns 7 and 8.
    Send(editor->PlatformWindow(), TEventKind::MouseMove, 0, to.x, to.y);
    Send(editor->PlatformWindow(), TEventKind::ButtonUp, VirtualKey::LeftButton, to.x, to.y);
    for (const int column : {6, 7, 8, 9})
        EXPECT_EQ(Colour(Cell(column, 0)), 1) << "column " << column;
    // One stain from the first click and four from the drag.
    EXPECT_EQ(StainsShown(), 5);

    ClickCell(Cell(7, 0), VirtualKey::RightButton);
    EXPECT_EQ(Colour(Cell(7, 0)), -1) << "the right button clears";
    EXPECT_EQ(StainsShown(), 4);
    EXPECT_TRUE(editor->Edit().Unsaved());

    // Takes back the clearing by the right button; the next undo takes the whole drag, and the one
    // after it the first click.
    ControlKey('Z');
    EXPECT_EQ(Colour(Cell(7, 0)), 1);
    ControlKey('Z');
    for (const int column : {6, 7, 8, 9})
        EXPECT_EQ(Colour(Cell(column, 0)), -1) << "the stroke is one step; column " << column;
    EXPECT_EQ(Colour(Cell(5, 0)), 0);
    // The button and Control+Z work on the same history.
    Click(editor, editor->undoButton);
    EXPECT_EQ(Colour(Cell(5, 0)), -1);
    EXPECT_EQ(StainsShown(), 0);
    EXPECT_FALSE(editor->Edit().Unsaved());
}

TEST_F(EditorTest, TheKeysPaintAtTheCursorAndTypeIntoTheFields)
{
    ASSERT_NE(Open(), nullptr);
    // The cursor starts at cell 0, so three steps right bring it to column 3 of the top row.
    for (int i = 0; i < 3; ++i)
        Key(editor, VirtualKey::Right);
    // The digits count colours from 1: '3' paints colour 2 and '6' paints colour 5, while '0'
    // clears as Delete does.
    Key(editor, '3');
    EXPECT_EQ(Colour(Cell(3, 0)), 2);
    Key(editor, VirtualKey::Down);
    Key(editor, '6');
    EXPECT_EQ(Colour(Cell(3, 1)), 5);
    Key(editor, '0');
    EXPECT_EQ(Colour(Cell(3, 1)), -1);
    Key(editor, VirtualKey::Up);
    Key(editor, VirtualKey::Delete);
    EXPECT_EQ(Colour(Cell(3, 0)), -1);

    // Tab goes over the buttons to the name field; there the digits are the name's.
    for (int i = 0; i < 8 && editor->focus != editor->fields[0]; ++i)
        Key(editor, VirtualKey::Tab);
    ASSERT_EQ(editor->focus, editor->fields[0]);
    // The key alone, without its character, must neither paint nor add to the name, which is why
    // the name below is "Wall 1" with nothing before it.
    Key(editor, '1');
    Type(editor, "Wall 1");
    EXPECT_EQ(editor->Edit().Draft().name, "Wall 1");
    EXPECT_EQ(Colour(Cell(3, 0)), -1) << "a digit typed into a field paints nothing";
    EXPECT_EQ(editor->title, "Drizzlewick board editor - Wall 1");
    // On round from the last field, the keys come back to the board.
    for (int i = 0; i < 8 && editor->focus != nullptr; ++i)
        Key(editor, VirtualKey::Tab);
    // No focused control means that the keys belong to the board.
    ASSERT_EQ(editor->focus, nullptr);
    // The cursor has stayed at column 3 of the top row while the keys went to the fields.
    Key(editor, '2');
    EXPECT_EQ(Colour(Cell(3, 0)), 1);
}

TEST_F(EditorTest, SaveRefusesABrokenBoardWithTheReasonAndWritesAGoodOne)
{
    ASSERT_NE(Open(), nullptr);
    TypeInto(TDraftField::Name, "Hanging");
    ClickCell(Cell(2, 0));
    // This stain touches no other, so nothing joins it to the top row and the save must fail. The
    // message counts rows and columns from 0, as Cell does.
    ClickCell(Cell(8, 4));
    ControlKey('S');
    OWndMessage* const message = Find<OWndMessage>();
    ASSERT_NE(message, nullptr) << "the reason is told in the game's message window";
    EXPECT_NE(message->text.find("row 4, column 8: this stain hangs from nothing"), std::string::npos)
        << message->text;
    // A refused save must not leave even a partial file.
    EXPECT_FALSE(std::filesystem::exists(board));
    Key(message, VirtualKey::Enter);
    ASSERT_EQ(Find<OWndMessage>(), nullptr);

    // Mends the board: the loose stain goes, and the two painted next hang from the top row in
    // column 8.
    ClickCell(Cell(8, 4), VirtualKey::RightButton);
    ClickCell(Cell(8, 0));
    ClickCell(Cell(8, 1));
    TypeInto(TDraftField::Drops, "1 1");
    Click(editor, editor->saveButton);
    EXPECT_EQ(Find<OWndMessage>(), nullptr);
    EXPECT_FALSE(editor->Edit().Unsaved());
    TBoardDesign saved;
    std::string error;
    ASSERT_TRUE(ReadBoardFile(board, saved, error)) << error;
    // The file is compared with what the draft on screen converts to, so a save that lost or
    // changed any compared part would show.
    TBoardDesign shown;
    ASSERT_TRUE(DesignFromDraft(editor->Edit().Draft(), shown, error)) << error;
    EXPECT_EQ(saved, shown);
    EXPECT_EQ(saved.name, "Hanging");
    EXPECT_EQ(saved.drops, (std::vector<int>{0, 0}));
    EXPECT_EQ(saved.cells[static_cast<std::size_t>(Cell(8, 1))], 0);
    EXPECT_EQ(saved.cells[static_cast<std::size_t>(Cell(8, 4))], -1);
}

TEST_F(EditorTest, UnsavedWorkIsKeptOverACloseAndOfferedAtTheNextOpening)
{
    WriteBoard();
    ASSERT_NE(Open(), nullptr);
    ClickCell(Cell(3, 0));
    const TBoardDraft painted = editor->Edit().Draft();

    // The desktop's close asks first; Yes leaves, and the work is kept.
    Send(editor->PlatformWindow(), TEventKind::Close, 0, 0, 0);
    OWndEditorQuestion* const leave = Find<OWndEditorQuestion>();
    ASSERT_NE(leave, nullptr);
    // While the question is open the editor must still be there, as the player may yet answer No.
    ASSERT_NE(Find<OBoardEditor>(), nullptr);
    Click(leave, leave->yesButton);
    EXPECT_EQ(Find<OBoardEditor>(), nullptr);
    EXPECT_TRUE(quit);
    ASSERT_TRUE(std::filesystem::exists(RecoveryPath(board)));

    // A new run for the same board path, as if the program had been started again; it finds the
    // recovery file.
    ASSERT_NE(Open(), nullptr);
    OWndEditorQuestion* const offer = Find<OWndEditorQuestion>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text, "Unsaved changes to mine.board were kept when the editor closed. Restore them?");
    Click(offer, offer->yesButton);
    EXPECT_EQ(editor->Edit().Draft(), painted);
    EXPECT_TRUE(editor->Edit().Unsaved());
    // The restored work counts as one step on top of the board file, so a single undo removes the
    // stain at column 3.
    ControlKey('Z');
    EXPECT_EQ(Colour(Cell(3, 0)), -1) << "undo goes back to the file";

    // A signal closes at once, and keeps the work without asking.
    ClickCell(Cell(4, 0));
    const TBoardDraft signalled = editor->Edit().Draft();
    // Asks the run, not the window, to close. The editor is gone once the waiting events are
    // handled, and no question is answered on the way.
    ASSERT_TRUE(run->RequestClose());
    Pump();
    EXPECT_EQ(Find<OBoardEditor>(), nullptr);
    TBoardDraft kept;
    ASSERT_TRUE(ReadRecovery(board, kept));
    EXPECT_EQ(kept, signalled);

    // No drops the kept work.
    ASSERT_NE(Open(), nullptr);
    OWndEditorQuestion* const declined = Find<OWndEditorQuestion>();
    ASSERT_NE(declined, nullptr);
    Click(declined, declined->noButton);
    // Declining shows the board file as last saved, without the stain at column 4, and deletes the
    // recovery so that it is not offered again.
    EXPECT_EQ(Colour(Cell(4, 0)), -1);
    EXPECT_FALSE(std::filesystem::exists(RecoveryPath(board)));
}

TEST_F(EditorTest, TryingWithAGameThatCannotPlayABoardSaysSoAndComesBack)
{
    WriteBoard();
    // A game that does not know the option yet, and waits until the test lets it answer.
    tryProgram = folder.path / "old-game";
    // The script loops until this file exists, so the test decides how long the game seems to run.
    const std::filesystem::path go = folder.path / "go";
    {
        // The block closes the script before it is started, so that it is complete on disk.
        std::ofstream script(tryProgram);
        script << "#!/bin/sh\nwhile [ ! -e '" << go.string()
               << "' ]; do sleep 0.02; done\necho \"drizzlewick: unknown option $1\" >&2\nexit 2\n";
    }
    // A file made by ofstream is not executable, and the editor has to start this one as a
    // program.
    std::filesystem::permissions(tryProgram, std::filesystem::perms::owner_all);
    ASSERT_NE(Open(), nullptr);
    Click(editor, editor->tryButton);
    ASSERT_TRUE(editor->Trying());

    // Either input would leave a mark if it got through: the click at column 6, and the key at the
    // cursor's cell 0.
    ClickCell(Cell(6, 0));
    Key(editor, '4');
    EXPECT_EQ(Colour(Cell(6, 0)), -1) << "the editor takes no input while the game plays";
    EXPECT_EQ(Colour(Cell(0, 0)), -1);

    // Creating the stream and dropping it at once leaves an empty file, which ends the script's
    // wait.
    std::ofstream{go};
    std::uint32_t now = 1000;
    // The script ends in its own time, so the test sleeps for real, while Tick gets a made-up
    // clock that moves 100 each round, from 1100 on. The limit of 5000 rounds of 2 ms, at least
    // ten seconds, turns a hang into a failure.
    for (int i = 0; i < 5000 && editor->Trying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        editor->Tick(now += 100);
        Pump();
    }
    ASSERT_FALSE(editor->Trying());
    OWndMessage* const message = Find<OWndMessage>();
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->text.find("does not know the option --board"), std::string::npos) << message->text;
    // The message has to be answered before the click below can reach the editor.
    Key(message, VirtualKey::Enter);
    ClickCell(Cell(6, 0));
    EXPECT_EQ(Colour(Cell(6, 0)), 0) << "the editor takes input again";
}

} // namespace
