#pragma once

#include <string>
#include <vector>

// The geometry of the main window: its size, the board's place, the window's shape, the
// move counter and the glyphs, for each board side N and window form. Pure arithmetic, so
// that every form can be checked without a display.
namespace TFormLayout {

constexpr int CellSize = 20;
constexpr int FramedForm = 100; // ordinary caption bar
constexpr int RoundedForm = 0;  // borderless, rounded
constexpr int TabbedForm = 1;   // borderless, heading tab over a rounded body
constexpr int TabWidth = 250;
constexpr int GlyphSize = 15;

struct TRect
{
    int left, top, right, bottom; // right and bottom exclusive
    bool operator==(const TRect&) const = default;
};

struct TLayout
{
    int topMargin;    // T
    int sideMargin;   // S
    int formInset;    // V
    int headerOffset; // H
    int bodyInset;    // L
    int boardLeft;
    int boardTop;
    int width; // client size; for the borderless forms also the outer size
    int height;
    bool framed;
};

// T: 33 for N = 5, 27 for N = 25, otherwise 30.
int TopMarginFor(int boardSize);

// With the board's coordinates shown, the tabbed form's narrow sides widen as far as the row
// numbers need to lie inside its rounded body; the other forms have the room already.
TLayout Compute(int boardSize, int windowForm, bool coordinates = false);

// The name of a column, counted from 1 at the left: A to Z, then AA, AB, ... as spreadsheets
// count, with no letter left out.
std::string ColumnName(int x);

// The number shown for a row, counted from the top as the rules count it: 1 is the bottom row.
inline int RowNumber(int y, int boardSize)
{
    return boardSize + 1 - y;
}

// Where the coordinates are written: the row numbers in boxes left of the board, right-aligned
// against it; the column names in boxes below it, each centred under its column. Clear of the
// board's bevel, so that no stone is covered.
constexpr int RowLabelWidth = 13;
constexpr int LabelHeight = 12;
struct TLabel
{
    TRect box;
    std::string text;
    bool operator==(const TLabel&) const = default;
};
std::vector<TLabel> Coordinates(const TLayout& layout, int boardSize);

// The window's shape as horizontal bands, top to bottom; a framed window is one rectangle.
std::vector<TRect> Region(const TLayout& layout, int boardSize, int windowForm);

// A rectangle with rounded corners, each corner a quarter of an ellipse of the given width
// and height, as bands of equal rows.
std::vector<TRect> RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

// The move counter: a band 24 pixels high across the client area at y, with the digits
// centred in it.
struct TCounter
{
    int y;
    int digitsLeft;
    int digitsWidth;
};
TCounter Counter(const TLayout& layout, int boardSize, int windowForm, int playerMoves);

// The close and minimise glyphs; absent for the framed window and for the rounded window on
// a 5 x 5 board, where the headings need the whole width.
struct TGlyphs
{
    bool shown;
    int closeLeft;    // the close glyph's area at (closeLeft, 5), 15 x 15
    int minimiseLeft; // the minimise glyph's area at (minimiseLeft, 4), 15 x 15
};
TGlyphs Glyphs(const TLayout& layout, int boardSize, int windowForm);

// Left edges of the three headings, given the widths of their texts and the space between
// them (ten pixels where the texts have room for it).
constexpr int HeadingGap = 10;
struct THeadings
{
    int x1, x2, x3;
};
THeadings Headings(const TLayout& layout, int width1, int width2, int gap = HeadingGap);

// The stretch of the heading row the headings may cover, from the first heading's left edge
// to the right end of their room: clear of the minimise glyph and inside the window's
// outline over the rows where the letters stand.
struct TSpan
{
    int left, right; // right exclusive
};
TSpan HeadingRoom(const TLayout& layout, int boardSize, int windowForm);

// Whether a press at client point (x, y) on the background drags the window: anywhere below
// the heading row, and on the heading row left of the first heading or right of the last
// one except over the glyphs.
struct THitAreas
{
    int headingsLeft;
    int headingsRight;
    TGlyphs glyphs;
};
bool DragsWindow(int x, int y, const THitAreas& areas);

// The about box over the main window (outer rectangles): centred, and a little lower on a
// 10 x 10 board, lower still in the framed window.
struct TBox
{
    int left, top, width, height;
};
struct TPoint
{
    int x, y;
    bool operator==(const TPoint&) const = default;
};
TPoint AboutPosition(const TBox& main, int boxWidth, int boxHeight, int boardSize, int windowForm);

// Where a window's outer rectangle (its frame included) goes so that it lies on the work
// area: moved in by the least distance, so a window that fits stays where it is; one larger
// than the area keeps its top-left corner on it.
TPoint KeepInside(const TBox& outer, const TBox& area);

} // namespace TFormLayout
