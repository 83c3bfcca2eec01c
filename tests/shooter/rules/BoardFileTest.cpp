/*
 * Tests the text format of boards: reading it into a design, refusing bad text with a line and a
 * reason, checking a design before it is written, and keeping boards on disk. The promise behind
 * these tests is a round trip, in which a design that passes the check is written as text that
 * reads back as an equal design. Colours are 1 to 6 in the text but 0 to 5 in a design, and cells
 * are stored row after row, 17 to a row. The last test reads the board files that ship with the
 * program.
 */
#include "BoardFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Seventeen cells with a space between them make 33 characters and a line end; tests cut pieces
// from it by position.
const std::string emptyRow = ". . . . . . . . . . . . . . . . .\n";
// A valid board used by several tests: stains in columns 8 and 9 of the top row hold those in
// columns 7 and 8 of row 1.
const std::string firstLight = "name: First light\n"
                               "par: 2\n"
                               "board:\n"
                               ". . . . . . . . 1 1 . . . . . . .\n"
                               " . . . . . . . 2 2 . . . . . . . .\n";

// A board whose top row holds one stain in column 5 and whose row 1 is given.
std::string HangingUnder(const std::string& row1)
{
    return "name: n\npar: 1\nboard:\n. . . . . 1 . . . . . . . . . . .\n" + row1 + "\n";
}

TEST(BoardFile, ReadsTheKeysAndTheRowsIntoCells)
{
    TBoardDesign design;
    TBoardError error;
    // The first 32 characters are sixteen cells and the space after them, so the 4 lands in column
    // 16, the last of the row.
    ASSERT_TRUE(ParseBoard("name: Drops\npar: 7\npenalty: 3\ndrops: 1 6 2\nboard:\n" +
                               emptyRow.substr(0, 32) + "4\n . . . . . . . . . . . . . . . . 6\n",
                           design, error))
        << error.line << ": " << error.message;
    EXPECT_EQ(design.name, "Drops");
    EXPECT_EQ(design.par, 7);
    EXPECT_EQ(design.penalty, 3);
    // Each digit is stored one lower: 1 6 2 becomes 0 5 1.
    EXPECT_EQ(design.drops, (std::vector<int>{0, 5, 1}));
    std::array<int, Board::cellCount> cells = EmptyBoardCells();
    // The index is row * 17 + column, so 16 ends the top row and 33 ends row 1.
    cells[16] = 3;
    cells[33] = 5;
    EXPECT_EQ(design.cells, cells);
}

// Layout carries no meaning, not even the indent of odd rows. The second text also shows that
// leaving out the penalty means 0 and that empty rows at the end add nothing to the design.
TEST(BoardFile, TakesTheSameBoardWrittenInEveryAcceptedWay)
{
    TBoardDesign plain;
    TBoardError error;
    ASSERT_TRUE(ParseBoard(firstLight, plain, error)) << error.message;
    for (const std::string& text : {
             // A byte order mark and CRLF line ends, as some editors save.
             std::string("\xEF\xBB\xBFname: First light\r\npar: 2\r\nboard:\r\n"
                         ". . . . . . . . 1 1 . . . . . . .\r\n . . . . . . . 2 2 . . . . . . . .\r\n"),
             // Comments, blank lines, tabs, trailing spaces, no indent, no last line end.
             std::string("# a board\n\n  par:\t2   # two shots\nname:   First light  \npenalty: 0\n"
                         "board:  # rows follow\n\t. . . . . . . . 1 1 . . . . . . .   \n\n"
                         ". . . . . . . 2 2 . . . . . . . . # row 1\n" +
                         emptyRow + emptyRow.substr(0, emptyRow.size() - 1)),
         }) {
        TBoardDesign design;
        EXPECT_TRUE(ParseBoard(text, design, error)) << error.line << ": " << error.message;
        EXPECT_EQ(design, plain) << text;
    }
}

// An odd row sits half a cell to the right, so its column c touches columns c and c + 1 of the row
// above. In an even row, column c touches c - 1 and c.
TEST(BoardFile, StainsHangThroughTheHoneycombWhereOddRowsLeanRight)
{
    TBoardDesign design;
    TBoardError error;
    // Row 1 columns 4 and 5 touch column 5 of the top row; column 6 does not.
    EXPECT_TRUE(ParseBoard(HangingUnder(" . . . . 2 . . . . . . . . . . . ."), design, error))
        << error.message;
    EXPECT_TRUE(ParseBoard(HangingUnder(" . . . . . 2 . . . . . . . . . . ."), design, error))
        << error.message;
    EXPECT_FALSE(ParseBoard(HangingUnder(" . . . . . . 2 . . . . . . . . . ."), design, error));
    EXPECT_EQ(error.line, 5);
    // A chain through rows 1 and 2 hangs; a stain of any colour holds the one below it.
    EXPECT_TRUE(ParseBoard(
        HangingUnder(" . . . . 2 . . . . . . . . . . . .\n. . . . 3 . . . . . . . . . . . ."), design, error))
        << error.message;
}

TEST(BoardFile, RefusesABrokenFileAtItsLineWithTheReason)
{
    const std::string header = "name: n\npar: 1\nboard:\n";
    const std::string top = ". . . 1 . . . . . . . . . . . . .\n";
    std::string sixteenRows = header;
    for (int row = 0; row < 16; ++row)
        sixteenRows += (row % 2 == 1 ? " " : "") + std::string(". . . 1 . . . . . . . . . . . . .\n");
    struct TCase
    {
        std::string text;
        int line;
        // A piece the message must contain; the rest of its wording is free.
        std::string word;
    };
    // A missing key is reported at the board: line, where the keys end, and a missing board: at
    // the last line of the text. Of several loose stains the first in reading order is named: 2 2
    // 2 in columns 10 to 12 gives column 10. The text with a NUL passes its length of 9, because a
    // plain literal would end at the NUL.
    for (const TCase& c : {
             TCase{"name: n\npar: 1\ncolour: 3\nboard:\n" + top, 3, "unknown key 'colour:'"},
             TCase{"par: 1\nboard:\n" + top, 2, "name"},
             TCase{"name: n\n\nboard:\n" + top, 3, "par"},
             TCase{"name: n\npar: 1\n# no board\n", 3, "board:"},
             TCase{"", 1, "name"},
             TCase{header + top + top + top + ". . . 1 . . . . . . . . . . . .\n", 7,
                   "row 3 has 16 cells; a row has 17"},
             TCase{header + top + ". . . 1 . . . . . . . . . . . . . .\n", 5, "row 1 has 18 cells"},
             TCase{header + ". . . x . . . . . . . . . . . . .\n", 4, "'x'"},
             TCase{header + ". . . 7 . . . . . . . . . . . . .\n", 4, "column 3"},
             TCase{header + ". . . 0 . . . . . . . . . . . . .\n", 4, "'0'"},
             TCase{header + ". . . 11 . . . . . . . . . . . .\n", 4, "'11'"},
             TCase{sixteenRows, 19, "15"},
             TCase{header + emptyRow + top, 4, "top row"},
             TCase{header, 3, "no rows"},
             TCase{header + top + emptyRow + ". . . . . . . . . . 2 2 2 . . . .\n", 6, "row 2, column 10"},
             TCase{"name: n\npar: 1\nname: m\nboard:\n" + top, 3, "line 1"},
             TCase{"name:\npar: 1\nboard:\n" + top, 1, "empty"},
             TCase{"name: " + std::string(41, 'a') + "\npar: 1\nboard:\n" + top, 1, "40"},
             TCase{"name: n\npar: 0\nboard:\n" + top, 2, "at least 1"},
             TCase{"name: n\npar: 1000\nboard:\n" + top, 2, "999"},
             TCase{"name: n\npar: 99999999999999999999\nboard:\n" + top, 2, "999"},
             TCase{"name: n\npar: two\nboard:\n" + top, 2, "number"},
             TCase{"name: n\npar: 1\npenalty: -1\nboard:\n" + top, 3, "negative"},
             TCase{"name: n\npar: 1\ndrops: 1 7 2\nboard:\n" + top, 3, "'7'"},
             TCase{"name: n\npar: 1\nboard: " + top, 3, "board:"},
             TCase{"name: n\npar: 1\n" + top + "board:\n" + top, 3, "before"},
             TCase{header + top + "penalty: 2\n", 5, "penalty:"},
             TCase{"name: n\npar: 1\nshots\nboard:\n" + top, 3, "not a key"},
             TCase{"name: n\xff\npar: 1\nboard:\n" + top, 1, "UTF-8"},
             TCase{"name: n\npar: 1\nboard:\n" + std::string(". . . 1 \0", 9) + top, 4, "NUL"},
             TCase{"name: n\npar: 1\nboard:\n" + top + std::string(BoardFile::maxBytes, '#'), 0, "64 KiB"},
         }) {
        TBoardDesign design;
        // A marker: a refused text must leave the caller's design as it was.
        design.name = "kept";
        TBoardError error;
        EXPECT_FALSE(ParseBoard(c.text, design, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << "\n" << error.message;
        EXPECT_NE(error.message.find(c.word), std::string::npos) << error.message;
        EXPECT_EQ(design.name, "kept");
    }
}

TEST(BoardFile, WritesTheDocumentedLayout)
{
    // The penalty is written even when it is 0, but drops only when there are some. Odd rows get
    // one space of indent, and the empty rows below the last stain are left out.
    TBoardDesign design;
    design.name = "First light";
    design.par = 2;
    design.cells[8] = 0;
    design.cells[9] = 0;
    design.cells[17 + 7] = 1;
    EXPECT_EQ(BoardText(design), "name: First light\npar: 2\npenalty: 0\nboard:\n"
                                 ". . . . . . . . 1 1 . . . . . . .\n"
                                 " . . . . . . . 2 . . . . . . . . .\n");
    design.drops = {5, 0};
    // BoardText does not check the design: an empty board, which ParseBoard would refuse, still
    // comes out as one empty row.
    design.cells = EmptyBoardCells();
    EXPECT_EQ(BoardText(design), "name: First light\npar: 2\npenalty: 0\ndrops: 6 1\nboard:\n" + emptyRow);
}

TEST(BoardFile, ABoardWrittenAndReadAgainIsTheSameAndWritesTheSameText)
{
    TBoardDesign design;
    // The accented letter takes more than one byte in UTF-8, so the round trip covers such names
    // too.
    design.name = "Pluie d'été";
    design.par = 12;
    design.penalty = 4;
    design.drops = {2, 2, 5, 0};
    // A full top row uses all the colours and gives both chains below something to hang from.
    for (int column = 0; column < Board::columns; ++column)
        design.cells[column] = column % Board::colourTotal;
    // Chains down both edges, so that both indents meet a stain in their first and last column.
    for (int row = 1; row < 11; ++row) {
        // The edges are where a neighbour is missing. Column 0 of an even row has only column 0
        // above it, and column 16 of an odd row only column 16, so each chain hangs by a single
        // contact there.
        design.cells[row * Board::columns] = row % Board::colourTotal;
        design.cells[row * Board::columns + 16] = (row + 3) % Board::colourTotal;
    }
    std::string reason;
    // Checked first, so that a fault in the design itself is not taken for one in writing or
    // reading.
    ASSERT_TRUE(CheckBoardDesign(design, reason)) << reason;

    const std::string text = BoardText(design);
    TBoardDesign read;
    TBoardError error;
    ASSERT_TRUE(ParseBoard(text, read, error)) << error.line << ": " << error.message << "\n" << text;
    EXPECT_EQ(read, design);
    // Equal text shows that saving a board again changes nothing in the file.
    EXPECT_EQ(BoardText(read), text);
}

// Starts from a design that passes and breaks one rule in each case, so the reason can only come
// from that change.
TEST(BoardFile, RefusesToWriteADesignThatWouldNotReadBack)
{
    TBoardDesign good;
    good.name = "n";
    good.par = 1;
    good.cells[0] = 0;
    std::string reason;
    ASSERT_TRUE(CheckBoardDesign(good, reason)) << reason;
    struct TCase
    {
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*change)(TBoardDesign&);
        std::string word;
    };
    // The names are refused because the text could not hold them: a # starts a comment, spaces at
    // the ends are trimmed and a line break ends the value. Drop 6 and cell value 9 lie above the
    // highest stored colour, 5. Cell 40 is 2 * 17 + 6, so row 2, column 6, with nothing above it
    // to hang from.
    for (const TCase& c : {
             TCase{[](TBoardDesign& d) { d.name = "a # b"; }, "#"},
             TCase{[](TBoardDesign& d) { d.name = " n"; }, "space"},
             TCase{[](TBoardDesign& d) { d.name = "a\nb"; }, "control"},
             TCase{[](TBoardDesign& d) { d.par = 0; }, "par"},
             TCase{[](TBoardDesign& d) { d.penalty = -2; }, "penalty"},
             TCase{[](TBoardDesign& d) { d.drops = {6}; }, "drop"},
             TCase{[](TBoardDesign& d) { d.cells[3] = 9; }, "column 3"},
             TCase{[](TBoardDesign& d) { d.cells[0] = -1; }, "top row"},
             TCase{[](TBoardDesign& d) { d.cells[40] = 1; }, "row 2, column 6"},
         }) {
        // A fresh copy for each case, so that faults do not add up.
        TBoardDesign design = good;
        c.change(design);
        reason.clear();
        EXPECT_FALSE(CheckBoardDesign(design, reason)) << c.word;
        EXPECT_NE(reason.find(c.word), std::string::npos) << reason;
    }
}

// Gives each test a folder of its own with an empty levels folder inside, and removes it all
// afterwards.
class BoardFileOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random number in the name keeps test runs at the same time out of each other's files.
        std::random_device source;
        folder = std::filesystem::temp_directory_path() / ("board-file-test-" + std::to_string(source()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "levels");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Reads in binary mode, so a comparison with BoardText covers the line ends as well.
    std::string Contents(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
};

TEST_F(BoardFileOnDisk, AnErrorNamesTheFileTheLineAndWhatIsWrong)
{
    const std::filesystem::path path = folder / "levels" / "a.board";
    std::ofstream(path) << "name: n\npar: 1\nboard:\n"
                        << firstLight.substr(firstLight.find(". .")) << ". . . . . . . . 1 1 . . . . . .\n";
    TBoardDesign design;
    std::string error;
    EXPECT_FALSE(ReadBoardFile(path, design, error));
    EXPECT_EQ(error, path.string() + ":6: row 2 has 16 cells; a row has 17");

    EXPECT_FALSE(ReadBoardFile(folder / "missing.board", design, error));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with the path. No line number follows, as no text was read.
    EXPECT_EQ(error.rfind((folder / "missing.board").string() + ": ", 0), 0u) << error;
    EXPECT_FALSE(ReadBoardFile(folder / "levels", design, error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;

    // One byte more than allowed. The fault belongs to no single line, so the message has the path
    // but no number.
    std::ofstream(path) << std::string(BoardFile::maxBytes + 1, '#');
    EXPECT_FALSE(ReadBoardFile(path, design, error));
    EXPECT_EQ(error, path.string() + ": larger than 64 KiB, the most a board file may hold");
}

TEST_F(BoardFileOnDisk, AWrittenBoardReadsBackAndAFailedWriteLeavesTheOldFile)
{
    TBoardDesign design;
    TBoardError parseError;
    ASSERT_TRUE(ParseBoard(firstLight, design, parseError));
    const std::filesystem::path path = folder / "levels" / "first.board";
    std::string error;
    ASSERT_TRUE(WriteBoardFile(path, design, error)) << error;
    TBoardDesign read;
    ASSERT_TRUE(ReadBoardFile(path, read, error)) << error;
    EXPECT_EQ(read, design);
    // The file holds exactly what BoardText returns, with nothing added on the way to disk.
    EXPECT_EQ(Contents(path), BoardText(design));

    TBoardDesign broken = design;
    // A par of 0 fails the check, so the write must be refused with the earlier contents still in
    // place.
    broken.par = 0;
    EXPECT_FALSE(WriteBoardFile(path, broken, error));
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("par"), std::string::npos) << error;
    EXPECT_EQ(Contents(path), BoardText(design));

    // The folder does not exist and is not created by the write, which fails and names the path.
    EXPECT_FALSE(WriteBoardFile(folder / "nowhere" / "b.board", design, error));
    EXPECT_EQ(error.rfind((folder / "nowhere" / "b.board").string() + ": ", 0), 0u) << error;
    // Nothing is left beside the file by a write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "levels"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ShippedBoards, EveryBoardFileReads)
{
    // Stops here if the folder is missing, because the iterator below would throw.
    ASSERT_TRUE(std::filesystem::is_directory(DRIZZLEWICK_BOARDS_DIR)) << DRIZZLEWICK_BOARDS_DIR;
    // Counted so that a folder without a single board fails the test instead of passing with
    // nothing read.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DRIZZLEWICK_BOARDS_DIR)) {
        if (entry.path().extension() != ".board")
            continue;
        ++files;
        TBoardDesign design;
        std::string error;
        // An expectation rather than an assertion, so one bad board does not hide the others; the
        // error already names its file.
        EXPECT_TRUE(ReadBoardFile(entry.path(), design, error)) << error;
    }
    EXPECT_GT(files, 0) << "no board files under " << DRIZZLEWICK_BOARDS_DIR;
}

} // namespace
