#pragma once

#include "Board.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A hand-made board as its file describes it: plain UTF-8 text that players write and
// share, so every reading refuses what is wrong with the line and the reason instead of
// guessing. The layout of the text is described for players in docs/boards.md.

namespace BoardFile {

// The most a board file may hold; a real board takes well under one KiB.
constexpr std::size_t maxBytes = 64 * 1024;
// The longest name, in characters: it has to fit beside a board's picture.
constexpr std::size_t maxNameLength = 40;
constexpr int maxPar = 999;
constexpr int maxPenalty = 999;

} // namespace BoardFile

constexpr std::array<int, Board::cellCount> EmptyBoardCells()
{
    std::array<int, Board::cellCount> cells{};
    cells.fill(-1);
    return cells;
}

struct TBoardDesign
{
    std::string name;
    int par = 0;            // shots a good player needs
    int penalty = 0;        // misfires before the board is pushed down; 0 = never
    std::vector<int> drops; // first drops in order, colours 0..5
    std::array<int, Board::cellCount> cells = EmptyBoardCells(); // -1 empty, else colour 0..5

    bool operator==(const TBoardDesign&) const = default;
};

// Why a board was refused: the line of the text it concerns (from 1; 0 when it concerns
// the text as a whole, such as its size) and what is wrong, in words for the board's author.
struct TBoardError
{
    int line = 0;
    std::string message;
};

// "path:line: message", or "path: message" for the text as a whole.
std::string BoardErrorText(const std::filesystem::path& path, const TBoardError& error);

// Reads the text of a board file. On success design holds the board; otherwise design is
// left as it was and error says where and why. A byte order mark and CRLF line ends are
// taken as plain text; spaces and tabs at the ends of lines do not count.
bool ParseBoard(std::string_view text, TBoardDesign& design, TBoardError& error);

// Whether a design can be written and read back as it is (the editor's values, a board
// made by a program): the checks the reading makes of the values, without lines.
bool CheckBoardDesign(const TBoardDesign& design, std::string& reason);

// The text of a board file for design: the keys, then the rows, odd rows indented by one
// space; trailing empty rows are left out, but the top row is always written. A design
// that passes CheckBoardDesign reads back as the same design, and its text as the same text.
std::string BoardText(const TBoardDesign& design);

// Reads the board file at path (a plain file of at most BoardFile::maxBytes). On failure
// design is left as it was and error names the file, the line and what is wrong, as
// "levels/a.board:7: row 3 has 16 cells; a row has 17".
bool ReadBoardFile(const std::filesystem::path& path, TBoardDesign& design, std::string& error);

// Writes design to path as BoardText does. The text goes to a new file beside it that
// is flushed and renamed over the old one, so a full disk or a crash never leaves half a
// board; a design that would not read back is not written. On failure the old file stays
// as it was and error names the file and the reason.
bool WriteBoardFile(const std::filesystem::path& path, const TBoardDesign& design, std::string& error);
