/*
 * Checks the editing rules behind the board editor without opening a window. A draft holds text
 * fields and cells as the player left them, and DesignFromDraft turns it into a design or gives a
 * reason. The cases start from GoodDraft, which converts, and change what they need. Undo and the
 * cursor are driven through TBoardEdit, and the recovery case writes real files into a folder of
 * its own.
 */
#include "BoardDraft.h"

#include "TestDataFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Cells are numbered row by row from the top left, so Cell(4, 1) is Board::columns + 4. Nothing
// checks the range.
int Cell(int column, int row)
{
    return row * Board::columns + column;
}

// A draft that makes a board: a name, a par, three stains hanging from the top row.
TBoardDraft GoodDraft()
{
    TBoardDraft draft;
    draft.name = "Two of a kind";
    draft.par = "2";
    draft.penalty = "3";
    // Drops are typed with colours counted from 1, while cells and the design count from 0: "1 2"
    // becomes {0, 1}.
    draft.drops = "1 2";
    draft.cells[Cell(4, 0)] = 0;
    draft.cells[Cell(5, 0)] = 0;
    draft.cells[Cell(4, 1)] = 1;
    return draft;
}

TEST(BoardDraft, ADraftBecomesTheBoardItDescribes)
{
    TBoardDesign design;
    std::string reason;
    ASSERT_TRUE(DesignFromDraft(GoodDraft(), design, reason)) << reason;
    EXPECT_EQ(design.name, "Two of a kind");
    EXPECT_EQ(design.par, 2);
    EXPECT_EQ(design.penalty, 3);
    EXPECT_EQ(design.drops, (std::vector<int>{0, 1}));
    EXPECT_EQ(design.cells[Cell(4, 1)], 1);
    // The way back must give equal text, so GoodDraft has to write its fields just as
    // DraftFromDesign does.
    EXPECT_EQ(DraftFromDesign(design), GoodDraft());
}

TEST(BoardDraft, WhatTheFileFormatRefusesIsRefusedWithItsReason)
{
    struct TCase
    {
        const char* name;
        void (*spoil)(TBoardDraft&);
        const char* reason;
    };
    const std::vector<TCase> cases = {
        {"no name", [](TBoardDraft& d) { d.name = "  "; }, "the name is empty"},
        {"par not a number", [](TBoardDraft& d) { d.par = "two"; }, "par \"two\" is not a whole number"},
        {"par empty", [](TBoardDraft& d) { d.par = ""; }, "par has no number"},
        {"par zero", [](TBoardDraft& d) { d.par = "0"; }, "par is 0"},
        {"a drop of no colour", [](TBoardDraft& d) { d.drops = "1 7"; }, "drop 2 is \"7\""},
        {"an empty top row",
         [](TBoardDraft& d) {
             // Both top stains have to go, as either one alone would still fill the top row.
             d.cells[Cell(4, 0)] = -1;
             d.cells[Cell(5, 0)] = -1;
         },
         "top row"},
        {"a stain hanging from nothing", [](TBoardDraft& d) { d.cells[Cell(10, 5)] = 3; }, "row 5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBoardDraft draft = GoodDraft();
        c.spoil(draft);
        TBoardDesign design;
        // A marker: a refused draft must leave the caller's design as it was.
        design.name = "untouched";
        std::string reason;
        EXPECT_FALSE(DesignFromDraft(draft, design, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(design.name, "untouched");
    }
}

TEST(BoardEdit, UndoTakesBackStrokesAndTypingAStepAtATime)
{
    TBoardEdit edit;
    const TBoardDraft start = edit.Draft();
    // One stroke of the mouse over three cells, then a key's paint, then typing a name.
    EXPECT_TRUE(edit.Paint(Cell(0, 0), 2, 1));
    EXPECT_TRUE(edit.Paint(Cell(1, 0), 2, 1));
    EXPECT_TRUE(edit.Paint(Cell(2, 0), 2, 1));
    EXPECT_FALSE(edit.Paint(Cell(2, 0), 2, 1)) << "painting a cell its own colour changes nothing";
    const TBoardDraft afterStroke = edit.Draft();
    // Without the stroke number that the three paints above share, this paint is an undo step of
    // its own.
    EXPECT_TRUE(edit.Paint(Cell(3, 0), 4));
    const TBoardDraft afterKey = edit.Draft();
    EXPECT_TRUE(edit.SetField(TDraftField::Name, "W"));
    EXPECT_TRUE(edit.SetField(TDraftField::Name, "Wa"));
    EXPECT_TRUE(edit.SetField(TDraftField::Name, "Wall"));
    EXPECT_TRUE(edit.Unsaved());

    // Seven successful changes make three steps: the typing in one field, the key's paint, the
    // stroke. Back at the start nothing is unsaved and a fourth undo finds nothing.
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(edit.Draft(), afterKey);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(edit.Draft(), afterStroke);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(edit.Draft(), start);
    EXPECT_FALSE(edit.Unsaved());
    EXPECT_FALSE(edit.Undo());
}

TEST(BoardEdit, TheCursorStaysOnTheBoard)
{
    TBoardEdit edit;
    edit.MoveCursor(-1, -1);
    EXPECT_EQ(edit.cursor, 0);
    edit.MoveCursor(100, 100);
    EXPECT_EQ(edit.cursor, Board::cellCount - 1);
    // Counted from the last cell, where the move before stopped: column columns - 1 - 2, row rows
    // - 1 - 1.
    edit.MoveCursor(-2, -1);
    EXPECT_EQ(edit.cursor, Cell(Board::columns - 3, Board::rows - 2));
}

TEST(Recovery, KeptWorkReadsBackOnlyForItsOwnBoard)
{
    const TTestDataFolder folder{DRIZZLEWICK_DIR};
    TBoardDraft draft = GoodDraft();
    // Work on its way: no name yet, a par half typed, a stain not yet joined to the top.
    draft.name = "";
    draft.par = "1x";
    draft.cells[Cell(10, 5)] = 5;
    const std::filesystem::path board = folder.path / "boards" / "wall.board";
    std::string reason;
    ASSERT_TRUE(WriteRecovery(draft, board, reason)) << reason;
    // The recovery file takes the board's file name but lies in the player's folder, not beside
    // the board.
    EXPECT_EQ(RecoveryPath(board), folder.path / "wall.board.recovery");

    TBoardDraft read;
    ASSERT_TRUE(ReadRecovery(board, read));
    EXPECT_EQ(read, draft);
    EXPECT_FALSE(ReadRecovery(folder.path / "elsewhere" / "wall.board", read))
        << "a board of the same name in another folder";
    std::string text = RecoveryText(draft, board);
    // Losing the last ten bytes must make the whole text unreadable, not give back part of a
    // draft.
    text.resize(text.size() - 10);
    EXPECT_FALSE(ParseRecovery(text, board, read)) << "cut short";
    RemoveRecovery(board);
    EXPECT_FALSE(ReadRecovery(board, read));
}

} // namespace
