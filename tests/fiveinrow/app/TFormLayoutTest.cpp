/*
 * Checks the pixel geometry of the game window in its three forms, against fixed numbers and
 * against rules of containment. Compute turns a board side and a form into a TLayout, which many
 * of the tests pass on to Region, Counter, Glyphs, Headings or Coordinates to see what follows
 * from it. The tests of dragging, the about box and the work area use hand-made boxes instead and
 * do not depend on Compute. The only shared data is the constant SizeTable, so the tests can run
 * in any order.
 */
#include "TFormLayout.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace TFormLayout;

// The expected measures of one board side, built on cells of 20 pixels. For n = 10 the plain width
// is 20 * 10 + 2 * 30 = 260 and the height 20 * 10 + 30 + 50 = 280; the tabbed width is 20 * 10 +
// 2 * 10 + 2 * 15 = 250, and the tabbed height is 10 more than the plain one.
struct TSizeRow
{
    int n;
    int topMargin;
    int width; // forms 0 and 100
    int height;
    int tabbedWidth;
    int tabbedHeight;
    int headerOffset;
    int bodyInset;
};

// In each row headerOffset or bodyInset is zero, because the tab is 250 wide. A narrower body is
// inset under it (n = 5: 250 - 2 * 70 = 110), while a wider one has the tab centred over it (n =
// 15: (330 - 250) / 2 = 40).
const TSizeRow SizeTable[] = {
    {5, 33, 166, 183, 250, 193, 0, 70},   {10, 30, 260, 280, 250, 290, 0, 15},
    {15, 30, 360, 380, 330, 390, 40, 0},  {20, 30, 460, 480, 440, 490, 95, 0},
    {25, 27, 554, 577, 550, 587, 150, 0},
};

TEST(TFormLayoutTest, SizesOfEveryBoardAndFormMatchTheTable)
{
    for (const TSizeRow& row : SizeTable) {
        SCOPED_TRACE(row.n);
        for (const int form : {RoundedForm, FramedForm}) {
            const TLayout l = Compute(row.n, form);
            EXPECT_EQ(l.topMargin, row.topMargin);
            EXPECT_EQ(l.width, row.width);
            EXPECT_EQ(l.height, row.height);
            EXPECT_EQ(l.boardLeft, row.topMargin);
            // The extra 25 pixels lie above the board only; the left margin is topMargin alone.
            EXPECT_EQ(l.boardTop, row.topMargin + 25);
            EXPECT_EQ(l.headerOffset, form == FramedForm ? 0 : 10);
            EXPECT_EQ(l.framed, form == FramedForm);
        }
        const TLayout tab = Compute(row.n, TabbedForm);
        EXPECT_EQ(tab.width, row.tabbedWidth);
        EXPECT_EQ(tab.height, row.tabbedHeight);
        EXPECT_EQ(tab.headerOffset, row.headerOffset);
        EXPECT_EQ(tab.bodyInset, row.bodyInset);
        EXPECT_EQ(tab.sideMargin, row.n);
        EXPECT_EQ(tab.formInset, 5);
        EXPECT_EQ(tab.boardLeft, row.n - 1 + row.bodyInset);
        EXPECT_EQ(tab.boardTop, 5 + row.topMargin + 25);
        EXPECT_FALSE(tab.framed);
    }
}

// Side 7 has no row in SizeTable, so it is held to containment alone, which must not depend on the
// listed sides.
TEST(TFormLayoutTest, TheBoardLiesInsideTheBodyOfEveryForm)
{
    for (const int n : {5, 7, 10, 15, 20, 25}) {
        for (const int form : {RoundedForm, TabbedForm, FramedForm}) {
            SCOPED_TRACE(testing::Message() << "N " << n << " form " << form);
            const TLayout l = Compute(n, form);
            EXPECT_GE(l.boardLeft, l.bodyInset);
            // The board takes one pixel more than its cells. The tabbed form with n = 5 is a close
            // fit: 74 + 101 = 175, against 250 - 70 = 180.
            EXPECT_LE(l.boardLeft + 20 * n + 1, l.width - l.bodyInset);
            EXPECT_LE(l.boardTop + 20 * n + 1, l.height - l.formInset);
        }
    }
}

// The span of the region on row y, or {0, 0} when the row is outside it.
std::pair<int, int> SpanAt(const std::vector<TRect>& bands, int y)
{
    // The bottom is exclusive, so of two bands that touch only one holds a given row. The first
    // match wins: bands side by side on one row would show only the one listed first.
    for (const TRect& r : bands) {
        if (y >= r.top && y < r.bottom) {
            return {r.left, r.right};
        }
    }
    return {0, 0};
}

TEST(TFormLayoutTest, RoundedRectangleCutsOnlyTheCorners)
{
    // The last two arguments are the full width and height of the corner's ellipse, so a corner
    // reaches 20 columns in and 15 rows down.
    const std::vector<TRect> bands = RoundRect(10, 20, 110, 80, 40, 30);
    EXPECT_EQ(bands.front().top, 20);
    EXPECT_EQ(bands.back().bottom, 80);
    for (std::size_t i = 1; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].top, bands[i - 1].bottom); // no gaps, no overlaps
    }
    EXPECT_EQ(SpanAt(bands, 50), std::make_pair(10, 110)); // straight sides
    const auto top = SpanAt(bands, 20);
    // Row 79 is the last one inside, as the bottom of 80 is exclusive.
    const auto bottom = SpanAt(bands, 79);
    // The outermost row must lose more than 10 of the corner's 20 columns at each end; an uncut
    // rectangle would give 10 and 110 here.
    EXPECT_GT(top.first, 10 + 10);
    EXPECT_LT(top.second, 110 - 10);
    EXPECT_EQ(top, bottom);                                // symmetric top and bottom
    EXPECT_EQ(top.first - 10, 110 - top.second);           // and left and right
    EXPECT_EQ(SpanAt(bands, 35), std::make_pair(10, 110)); // the corner ends 15 rows down
    // Row 28 is only 8 rows into the 15-row corner, so it is still cut.
    EXPECT_GT(SpanAt(bands, 28).first, 10);
}

TEST(TFormLayoutTest, RegionsOfTheThreeForms)
{
    const TLayout framed = Compute(10, FramedForm);
    EXPECT_EQ(Region(framed, 10, FramedForm), (std::vector<TRect>{{0, 0, 260, 280}}));

    const std::vector<TRect> rounded = Region(Compute(10, RoundedForm), 10, RoundedForm);
    // Comparing with RoundRect itself fixes the corner's size, 40 by 60, without listing its bands
    // again.
    EXPECT_EQ(rounded, RoundRect(0, 0, 260, 280, 40, 60));

    // 25 x 25 with a tab: the 250-pixel tab centred over the 550-pixel body.
    const TLayout tabbed = Compute(25, TabbedForm);
    const std::vector<TRect> region = Region(tabbed, 25, TabbedForm);
    // The tab starts at (550 - 250) / 2 = 150 and ends at 150 + 250 = 400.
    EXPECT_EQ(SpanAt(region, 12), std::make_pair(150, 400));
    EXPECT_GT(SpanAt(region, 24).first, 150); // the tab's rounded lower corners
    EXPECT_LT(SpanAt(region, 24).second, 400);
    EXPECT_EQ(SpanAt(region, 27), std::make_pair(0, 0)); // the gap of V between tab and body
    EXPECT_EQ(SpanAt(region, 300), std::make_pair(0, 550));
    // The body stops formInset, 5 pixels, above the bottom of the layout.
    EXPECT_EQ(region.back().bottom, 587 - 5);

    // 5 x 5 with a tab: the body is inset by 70 on each side below a full-width tab.
    const std::vector<TRect> small = Region(Compute(5, TabbedForm), 5, TabbedForm);
    EXPECT_EQ(SpanAt(small, 12), std::make_pair(0, 250));
    EXPECT_EQ(SpanAt(small, 110), std::make_pair(70, 180));
}

// Each digit is 22 pixels wide and the number is centred on the window: 123 moves on the 166-pixel
// window take 66 pixels and start at 83 - 33 = 50. With no moves the width is 0 and the start is
// the middle itself, 130.
TEST(TFormLayoutTest, CounterBandAndDigits)
{
    struct Row
    {
        int n, form, moves, y, left, width;
    };
    const Row rows[] = {
        {10, RoundedForm, 0, 25, 130, 0},    {10, RoundedForm, 7, 25, 119, 22},
        {5, RoundedForm, 123, 27, 50, 66},   {10, TabbedForm, 12, 32, 103, 44},
        {20, FramedForm, 1000, 27, 186, 88},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "N " << r.n << " form " << r.form << " moves " << r.moves);
        const TCounter c = Counter(Compute(r.n, r.form), r.n, r.form, r.moves);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.digitsLeft, r.left);
        EXPECT_EQ(c.digitsWidth, r.width);
    }
}

// The rounded 5 x 5 window is too narrow for the glyphs, and the framed one has a caption bar of
// its own. Under a tab the close glyph starts 20 pixels before the tab's right end: 250 - 20 = 230
// for n = 5, and 150 + 250 - 20 = 380 for n = 25. Minimise starts 20 pixels further left.
TEST(TFormLayoutTest, GlyphsOnlyWhereTheWindowHasNoCaptionBarAndRoom)
{
    EXPECT_FALSE(Glyphs(Compute(5, RoundedForm), 5, RoundedForm).shown);
    EXPECT_FALSE(Glyphs(Compute(10, FramedForm), 10, FramedForm).shown);
    const TGlyphs small = Glyphs(Compute(5, TabbedForm), 5, TabbedForm);
    EXPECT_TRUE(small.shown);
    EXPECT_EQ(small.closeLeft, 230);
    EXPECT_EQ(small.minimiseLeft, 210);
    const TGlyphs wide = Glyphs(Compute(25, TabbedForm), 25, TabbedForm);
    EXPECT_EQ(wide.closeLeft, 380);
    const TGlyphs rounded = Glyphs(Compute(10, RoundedForm), 10, RoundedForm);
    EXPECT_TRUE(rounded.shown);
    EXPECT_EQ(rounded.closeLeft, 15 + 260 - 50);
    EXPECT_EQ(rounded.minimiseLeft, 15 + 260 - 70);
}

TEST(TFormLayoutTest, HeadingsFollowEachOtherTenPixelsApart)
{
    // The arguments 40 and 55 are the widths of the first two headings. The first starts at
    // headerOffset plus formInset, and each next one at the end of the one before plus 10.
    const THeadings h = Headings(Compute(20, TabbedForm), 40, 55);
    EXPECT_EQ(h.x1, 95 + 5);
    EXPECT_EQ(h.x2, 100 + 40 + 10);
    EXPECT_EQ(h.x3, 150 + 55 + 10);
}

TEST(TFormLayoutTest, WhereAPressDragsTheWindow)
{
    // The headings span 15 to 160 with both ends included. In the glyphs' part the close position,
    // 225, comes before the minimise position, 205, though minimise lies to the left.
    const THitAreas areas{15, 160, {true, 225, 205}};
    struct Row
    {
        int x, y;
        bool drags;
    };
    const Row rows[] = {
        {100, 21, true},                   // below the heading row
        {100, 20, false},                  // on a heading
        {14, 5, true},                     // left of the first heading
        {15, 5, false},   {160, 5, false}, // the last pixel of the last heading
        {161, 5, true},                    // between the headings and the glyphs
        {205, 5, true},                    // the glyphs' edges are not strictly inside
        {206, 5, false},                   // minimise
        {226, 5, false},                   // close
        {240, 5, true},                    // right of the glyphs
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DragsWindow(r.x, r.y, areas), r.drags) << r.x << "," << r.y;
    }
    // The same point as the close glyph above, but with the glyphs not shown their positions must
    // be ignored.
    EXPECT_TRUE(DragsWindow(226, 5, {15, 160, {false, 225, 205}}));
}

TEST(TFormLayoutTest, AboutBoxCentredOverTheWindowAndLowerOnTenByTen)
{
    const TBox main{100, 50, 260, 280};
    // Centred with halves rounded down: 100 + (260 - 206) / 2 = 127 and 50 + (280 - 225) / 2 = 77.
    // On 10 x 10 the box sits 10 lower, and another 10 lower in the framed form.
    EXPECT_EQ(AboutPosition(main, 206, 225, 15, RoundedForm), (TPoint{127, 77}));
    EXPECT_EQ(AboutPosition(main, 206, 225, 10, RoundedForm), (TPoint{127, 87}));
    EXPECT_EQ(AboutPosition(main, 206, 225, 10, FramedForm), (TPoint{127, 97}));
}

TEST(TFormLayoutTest, AWindowIsMovedOntoTheWorkAreaByTheLeastDistance)
{
    // A work area below a 24-pixel panel, 1366 x 744.
    const TBox area{0, 24, 1366, 744};
    struct Row
    {
        const char* what;
        TBox outer;
        TPoint expected;
    };
    // The area ends at 1366 on the right and at 24 + 744 = 768 below, so a 550 x 587 window can
    // start at 816 and 181 at the most. When a window is too large for both edges to fit, the
    // top-left corner wins, which keeps its title bar reachable.
    const Row rows[] = {
        {"inside stays", {558, 181, 550, 587}, {558, 181}},
        {"touching every edge stays", {0, 24, 1366, 744}, {0, 24}},
        {"grown past the bottom moves up", {558, 239, 550, 587}, {558, 181}},
        {"grown past the right moves left", {1000, 100, 550, 587}, {816, 100}},
        {"past the bottom right corner", {1200, 700, 260, 301}, {1106, 467}},
        {"title bar above the top moves down", {508, -15, 262, 301}, {508, 24}},
        {"off the left moves right", {-40, 100, 262, 301}, {0, 100}},
        {"wider and taller than the area keeps its top-left on it", {300, 300, 1500, 900}, {0, 24}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(KeepInside(r.outer, area), r.expected);
    }
    // On a second screen to the right of the first, the area's own origin counts.
    EXPECT_EQ(KeepInside({1300, 10, 300, 200}, {1366, 0, 1920, 1080}), (TPoint{1366, 10}));
}

} // namespace

namespace {

TEST(TFormLayoutTest, ColumnsAreNamedWithEveryLetterThenTwoAndRowsCountFromTheBottom)
{
    const std::pair<int, const char*> names[] = {{1, "A"},    {8, "H"},    {9, "I"},   {25, "Y"},
                                                 {26, "Z"},   {27, "AA"},  {52, "AZ"}, {53, "BA"},
                                                 {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [x, name] : names) {
        EXPECT_EQ(ColumnName(x), name) << x;
    }
    EXPECT_EQ(RowNumber(1, 15), 15);
    EXPECT_EQ(RowNumber(15, 15), 1);
}

// The layout must be computed with coordinates switched on, as the tabbed form may need wider side
// margins for them. Coordinates gives the n row labels first, from the top row down, then the n
// column labels.
TEST(TFormLayoutTest, CoordinatesLieInsideTheWindowsShapeAndOffTheBoardInEveryForm)
{
    for (const int n : {5, 10, 15, 20, 25}) {
        for (const int form : {RoundedForm, TabbedForm, FramedForm}) {
            SCOPED_TRACE(testing::Message() << "N " << n << " form " << form);
            const TLayout l = Compute(n, form, true);
            const std::vector<TRect> region = Region(l, n, form);
            const TRect board{l.boardLeft, l.boardTop, l.boardLeft + CellSize * n + 1,
                              l.boardTop + CellSize * n + 1};
            const std::vector<TLabel> labels = Coordinates(l, n);
            // Fatal, because front and back below need a list that is not empty.
            ASSERT_EQ(labels.size(), 2u * n);
            EXPECT_EQ(labels.front().text, std::to_string(n)) << "the top row is row N";
            EXPECT_EQ(labels.back().text, ColumnName(n));
            for (const TLabel& label : labels) {
                SCOPED_TRACE(label.text);
                const TRect& box = label.box;
                // A label may stand left of the board or below it, nowhere else.
                EXPECT_TRUE(box.right <= board.left || box.top >= board.bottom) << "off the board";
                // Every row of the box inside the shape's band of that row.
                for (int y = box.top; y < box.bottom; ++y) {
                    const auto band = std::find_if(region.begin(), region.end(), [y](const TRect& r) {
                        return y >= r.top && y < r.bottom;
                    });
                    // Fatal, because the band is dereferenced next; a row in the gap between tab
                    // and body has none.
                    ASSERT_NE(band, region.end()) << "row " << y;
                    EXPECT_GE(box.left, band->left) << "row " << y;
                    EXPECT_LE(box.right, band->right) << "row " << y;
                }
            }
        }
    }
}

TEST(TFormLayoutTest, CoordinatesWidenNoFormButTheTabbedOne)
{
    for (const int n : {5, 10, 15, 20, 25}) {
        SCOPED_TRACE(n);
        for (const int form : {RoundedForm, FramedForm}) {
            const TLayout plain = Compute(n, form);
            const TLayout shown = Compute(n, form, true);
            EXPECT_EQ(shown.width, plain.width);
            EXPECT_EQ(shown.height, plain.height);
        }
        // Only a lower bound: the margin is n without coordinates and may grow to hold them.
        EXPECT_GE(Compute(n, TabbedForm, true).sideMargin, n);
    }
}

} // namespace
