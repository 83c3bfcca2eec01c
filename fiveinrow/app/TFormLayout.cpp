/*
 * Turns a board side and a window form into pixel positions, keeping nothing between calls.
 * Compute comes first: the TLayout it returns is what the outline, counter, glyphs, headings and
 * coordinates are measured from, so they need the same side and form it was made with. Outlines
 * are lists of row bands, and both Compute and HeadingRoom measure against those bands, not
 * against the curve. Dragging, the about box and the work area are plain sums on numbers the
 * caller supplies.
 */
#include "TFormLayout.h"

#include <algorithm>
#include <cmath>

namespace TFormLayout {

int TopMarginFor(int boardSize)
{
    if (boardSize == 5) {
        return 33;
    }
    if (boardSize == 25) {
        return 27;
    }
    return 30;
}

namespace {

// The layout with the tabbed form's sides as wide as given.
TLayout WithSides(int boardSize, int windowForm, int tabbedSides)
{
    const int board = CellSize * boardSize;
    const int t = TopMarginFor(boardSize);
    TLayout l{};
    l.topMargin = t;
    l.sideMargin = t;
    l.framed = windowForm == FramedForm;
    l.width = board + 2 * t;
    l.height = board + t + 50;
    l.headerOffset = l.framed ? 0 : 10;
    l.boardLeft = t;
    l.boardTop = t + 25;
    l.formInset = 0;
    l.bodyInset = 0;
    if (windowForm == TabbedForm) {
        l.formInset = 5;
        l.sideMargin = tabbedSides;
        const int body = board + 2 * l.sideMargin;
        // A body narrower than the tab is centred under it, otherwise the tab is centred over the
        // body. With N = 5 and sides of 5 the body is 110, so it is inset by 70 on each side; with
        // N = 15 and sides of 15 it is 330 and the tab starts at 40.
        if (body < TabWidth) {
            l.width = TabWidth;
            l.bodyInset = (TabWidth - body) / 2;
            l.headerOffset = 0;
        } else {
            l.width = body;
            l.bodyInset = 0;
            l.headerOffset = (body - TabWidth) / 2;
        }
        l.height = board + t + 50 + 2 * l.formInset;
        l.boardLeft = l.sideMargin - 1 + l.bodyInset;
        l.boardTop = l.formInset + t + 25;
    }
    return l;
}

bool Inside(const TRect& box, const std::vector<TRect>& region)
{
    for (int y = box.top; y < box.bottom; ++y) {
        const auto band = std::find_if(region.begin(), region.end(),
                                       [y](const TRect& r) { return y >= r.top && y < r.bottom; });
        // A row that no band covers counts as outside, and so does a box that sticks out on either
        // side of its band.
        if (band == region.end() || box.left < band->left || box.right > band->right) {
            return false;
        }
    }
    return true;
}

} // namespace

TLayout Compute(int boardSize, int windowForm, bool coordinates)
{
    TLayout l = WithSides(boardSize, windowForm, boardSize);
    if (!coordinates || windowForm != TabbedForm) {
        return l;
    }
    // The rounded body cuts into its narrow sides the more the longer the board: they widen
    // until every row number lies inside it.
    for (int sides = std::max(boardSize, RowLabelWidth); sides < 4 * RowLabelWidth; ++sides) {
        // The window's width and the body's inset follow from the sides, so layout, outline and
        // labels are all worked out afresh for each try.
        l = WithSides(boardSize, windowForm, sides);
        const std::vector<TRect> region = Region(l, boardSize, windowForm);
        const std::vector<TLabel> labels = Coordinates(l, boardSize);
        if (std::all_of(labels.begin(), labels.end(),
                        [&](const TLabel& label) { return Inside(label.box, region); })) {
            break;
        }
    }
    // When no width lets every label in, this is the last layout tried, with sides of 51.
    return l;
}

std::vector<TRect> RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    std::vector<TRect> bands;
    if (right <= left || bottom <= top) {
        return bands;
    }
    // Half axes, with the ellipse no larger than the rectangle, so that opposite corners meet at
    // most in the middle and never cross.
    const double a = std::min(ellipseWidth, right - left) / 2.0;
    const double b = std::min(ellipseHeight, bottom - top) / 2.0;
    for (int y = top; y < bottom; ++y) {
        // Each row is measured at its middle. For an ellipse of 40 x 60 the top row has dy = 29.5
        // / 30, an inset of about 16.4, and so loses 16 pixels at each end.
        const double centre = y + 0.5;
        double dy = 0;
        if (centre < top + b) {
            dy = (top + b - centre) / b;
        } else if (centre > bottom - b) {
            dy = (centre - (bottom - b)) / b;
        }
        const double inset = a > 0 && b > 0 ? a - a * std::sqrt(std::max(0.0, 1 - dy * dy)) : 0;
        const int cut = static_cast<int>(std::lround(inset));
        const TRect row{left + cut, y, right - cut, y + 1};
        // Rows with the same ends join the band above, so the straight middle becomes a single
        // band.
        if (!bands.empty() && bands.back().left == row.left && bands.back().right == row.right &&
            bands.back().bottom == y) {
            bands.back().bottom = y + 1;
        } else {
            bands.push_back(row);
        }
    }
    return bands;
}

std::vector<TRect> Region(const TLayout& layout, int boardSize, int windowForm)
{
    if (windowForm == FramedForm) {
        return {{0, 0, layout.width, layout.height}};
    }
    if (windowForm != TabbedForm) {
        return RoundRect(0, 0, layout.width, layout.height, 40, 60);
    }
    std::vector<TRect> bands = RoundRect(layout.headerOffset, 0, layout.headerOffset + TabWidth, 25, 15, 15);
    // The body starts 5 rows below the tab's 25, so rows 25 to 29 belong to neither piece.
    // Appending it after the tab keeps the bands in order from top to bottom.
    const std::vector<TRect> body =
        RoundRect(layout.bodyInset, layout.formInset + 25, layout.width - layout.bodyInset,
                  layout.height - layout.formInset, 3 * layout.topMargin, (CellSize * boardSize + 50) / 2);
    bands.insert(bands.end(), body.begin(), body.end());
    return bands;
}

TCounter Counter(const TLayout& layout, int boardSize, int windowForm, int playerMoves)
{
    const int off = windowForm == RoundedForm && boardSize > 5 ? -2 : 0;
    // No moves give no digits and a width of 0. Twelve moves on the rounded 15 x 15 window, 360
    // wide, give 44 pixels from x = 158.
    int digits = 0;
    for (int moves = playerMoves; moves > 0; moves /= 10) {
        ++digits;
    }
    const int width = 22 * digits;
    return {off + 27 + layout.formInset, (layout.width - width) / 2, width};
}

TGlyphs Glyphs(const TLayout& layout, int boardSize, int windowForm)
{
    if (windowForm == TabbedForm) {
        const int close = layout.headerOffset + 230;
        return {true, close, close - 20};
    }
    if (windowForm == RoundedForm && boardSize != 5) {
        // With the rounded form's header offset of 10 this is 35 pixels short of the right edge:
        // 325 in a window 360 wide, and 305 for the minimise glyph.
        const int close = layout.headerOffset + 5 + layout.width - 50;
        return {true, close, close - 20};
    }
    return {false, 0, 0};
}

THeadings Headings(const TLayout& layout, int width1, int width2, int gap)
{
    const int x1 = layout.headerOffset + 5;
    const int x2 = x1 + width1 + gap;
    return {x1, x2, x2 + width2 + gap};
}

TSpan HeadingRoom(const TLayout& layout, int boardSize, int windowForm)
{
    // The letters stand on these rows (painted from y = 2, with their shadow two pixels lower).
    constexpr int InkTop = 4;
    constexpr int InkBottom = 20;
    // Kept free between the last letter and the glyph or the window's edge.
    constexpr int Margin = 3;
    int right = layout.width;
    for (const TRect& band : Region(layout, boardSize, windowForm)) {
        // The narrowest band that touches the letters' rows sets the limit, since the corner cuts
        // deepest at the top.
        if (band.top < InkBottom && band.bottom > InkTop) {
            right = std::min(right, band.right);
        }
    }
    right -= Margin;
    const TGlyphs glyphs = Glyphs(layout, boardSize, windowForm);
    // Whichever ends first wins. On the rounded 15 x 15 window the outline allows 360 - 9 - 3 =
    // 348 and the minimise glyph 305 - 3 = 302, so the room ends at 302.
    if (glyphs.shown) {
        right = std::min(right, glyphs.minimiseLeft - Margin);
    }
    return {layout.headerOffset + 5, right};
}

bool DragsWindow(int x, int y, const THitAreas& areas)
{
    if (y > 20 || x < areas.headingsLeft) {
        return true;
    }
    // The gaps between the headings count as headings here and do not drag.
    if (x <= areas.headingsRight) {
        return false;
    }
    if (!areas.glyphs.shown) {
        return true;
    }
    // Both ends are left out: a glyph at 325 covers 326 to 339, and a press on 325 itself still
    // drags.
    const auto inside = [x](int left) { return x > left && x < left + GlyphSize; };
    return !inside(areas.glyphs.closeLeft) && !inside(areas.glyphs.minimiseLeft);
}

TPoint AboutPosition(const TBox& main, int boxWidth, int boxHeight, int boardSize, int windowForm)
{
    int top = main.top + (main.height - boxHeight) / 2;
    if (boardSize == 10) {
        top += 10;
        if (windowForm == FramedForm) {
            top += 10;
        }
    }
    // A box wider than the main window hangs over equally on both sides, so its left may lie
    // before main.left.
    return {main.left - (boxWidth - main.width) / 2, top};
}

std::string ColumnName(int x)
{
    std::string name;
    // The letters have no zero, so 1 is taken off before each division: 26 gives Z and stops, 27
    // gives A with 1 left over, hence AA. Zero or less gives an empty name.
    for (; x > 0; x = (x - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (x - 1) % 26));
    }
    return name;
}

std::vector<TLabel> Coordinates(const TLayout& layout, int boardSize)
{
    std::vector<TLabel> labels;
    const int board = CellSize * boardSize;
    for (int y = 1; y <= boardSize; ++y) {
        // Boxes 12 high on rows 20 apart leave 8 pixels between them, so neighbouring numbers
        // never touch.
        const int middle = layout.boardTop + CellSize * (y - 1) + CellSize / 2;
        labels.push_back({{layout.boardLeft - 1 - RowLabelWidth, middle - LabelHeight / 2,
                           layout.boardLeft - 1, middle + LabelHeight / 2},
                          std::to_string(RowNumber(y, boardSize))});
    }
    // Below the bevel's bottom line.
    const int top = layout.boardTop + board + 2;
    for (int x = 1; x <= boardSize; ++x) {
        const int left = layout.boardLeft + CellSize * (x - 1);
        labels.push_back({{left, top, left + CellSize, top + LabelHeight}, ColumnName(x)});
    }
    return labels;
}

TPoint KeepInside(const TBox& outer, const TBox& area)
{
    const auto place = [](int at, int size, int areaStart, int areaSize) {
        // The area's start is applied last and so wins for a window that is too large. In an area
        // from 0 to 1920, a window 400 wide at 1800 moves to 1520, while one 2000 wide goes to 0.
        return std::max(areaStart, std::min(at, areaStart + areaSize - size));
    };
    return {place(outer.left, outer.width, area.left, area.width),
            place(outer.top, outer.height, area.top, area.height)};
}

} // namespace TFormLayout
