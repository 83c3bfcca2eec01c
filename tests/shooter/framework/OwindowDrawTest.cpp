/*
 * Checks how a window turns scene changes into pixels: which areas it marks for repainting, which
 * objects it shows and which of them lies in front. The tests change the scene first and then call
 * Redraw(false), so the display list and the pixels read afterwards stand for the end of one
 * frame.
 */
#include "FrameworkTestSupport.h"
#include "WindowTestSupport.h"

namespace {

std::vector<RectI> DirtyAfter(OWindow* window, std::initializer_list<RectD> added)
{
    for (const RectD& rect : added)
        window->AddDirtyRect(rect);
    return window->DirtyRects();
}

// An area already in the list stays whole, and only the uncovered parts of a new one are appended.
// Adding 5,5-15,15 to 0,0-10,10 leaves a right strip 10,5-15,15 and a lower piece 5,10-10,15. The
// comparison also fixes the order of the pieces, and rectangles without width or height add
// nothing.
TEST_F(FrameworkTest, DirtyRectanglesNeverOverlap)
{
    const struct
    {
        std::initializer_list<RectD> added;
        std::vector<RectI> expected;
    } cases[] = {
        {{{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 10}, {10, 5, 15, 15}, {5, 10, 10, 15}}},
        {{{0, 0, 10, 10}, {2, 2, 8, 8}}, {{0, 0, 10, 10}}},
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {{{2, 2, 8, 8}, {0, 0, 10, 10}},
         {{2, 2, 8, 8}, {0, 0, 10, 2}, {8, 2, 10, 10}, {0, 8, 8, 10}, {0, 2, 2, 8}}},
        {{{0, 0, 0, 10}, {3, 3, 3, 3}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirtyAfter(window, c.added), c.expected);
        // Empties the list, or the rectangles of this case would cut up those of the next.
        window->Redraw(false);
    }
}

TEST_F(FrameworkTest, ChangesOfOneFrameCollapseToWhatIsShownAtItsEnd)
{
    OBitmap* moved = SolidBitmap(10, 10, 0x0000FF);
    window->AddObject(moved);
    window->Redraw(false);
    ASSERT_EQ(window->DisplayList().size(), 1u);
    ASSERT_EQ(ScenePixel(5, 5), 0x0000FFu);

    moved->SetPosition(20, 0, 0);
    moved->SetPosition(40, 0, 0);
    moved->SetVisible(false);
    window->Redraw(false);
    EXPECT_TRUE(window->DisplayList().empty());
    EXPECT_EQ(ScenePixel(5, 5), 0u) << "the first place is repainted";

    OBitmap* flash = SolidBitmap(10, 10, 0x00FF00);
    flash->SetPosition(100, 100, 0);
    window->AddObject(flash);
    flash->SetVisible(false);
    window->Redraw(false);
    EXPECT_TRUE(window->DisplayList().empty());
    EXPECT_EQ(ScenePixel(105, 105), 0u) << "shown and hidden within one frame draws nothing";
}

// The squares start at 0, 10 and 15, so 5,5 lies in A alone, 12,12 in A and B, and 17,17 in all
// three. The control is added first, so its place in front can't come from the order of adding.
TEST_F(FrameworkTest, LaterObjectsAndControlsLieInFront)
{
    OBitmap* a = SolidBitmap(20, 20, 0xFF0000);
    OBitmap* b = SolidBitmap(20, 20, 0x00FF00);
    b->SetPosition(10, 10, 0);
    auto* control = new TProbeControl(15, 15, 20, 20, false);
    control->AddFrame(SolidBitmap(20, 20, 0x0000FF));
    window->AddObject(control);
    control->SetPosition(15, 15, 0);
    window->AddObject(a);
    window->AddObject(b);
    window->Redraw(false);
    EXPECT_EQ(ScenePixel(5, 5), 0xFF0000u);
    EXPECT_EQ(ScenePixel(12, 12), 0x00FF00u) << "B was added after A";
    EXPECT_EQ(ScenePixel(17, 17), 0x0000FFu) << "a control lies in front of scene objects at its depth";
    b->SetPosition(10, 10, 1);
    window->Redraw(false);
    EXPECT_EQ(ScenePixel(12, 12), 0xFF0000u) << "greater depth lies behind";
}

} // namespace
