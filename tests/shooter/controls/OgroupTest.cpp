/*
 * Builds groups of solid-coloured bitmaps, clips and nested groups and checks what a group passes
 * on to its members and takes from them. All tests but the clone one add the group to the
 * fixture's window, then read scene pixels, the display list or a member's position. Solid() makes
 * the members, and Displayed() redraws before it looks a member up.
 */
#include "Ogroup.h"

#include "ControlTestSupport.h"

#include <algorithm>

namespace {

// The colour is 0xRRGGBB and the pixels are stored blue first. CreateBlank gets a value that
// differs from the colour in the top bit of each channel, so no painted pixel equals it: red
// 0xFF0000 gives 0x7F8080.
OBitmap* Solid(int width, int height, std::uint32_t colour)
{
    auto* const bitmap = new OBitmap;
    bitmap->CreateBlank(width, height, 24, colour ^ 0x808080);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows lie stride bytes apart, which may be more than width * 3.
            std::uint8_t* const p = bitmap->pixels + static_cast<std::size_t>(y) * bitmap->stride + x * 3;
            p[0] = static_cast<std::uint8_t>(colour);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour >> 16);
        }
    return bitmap;
}

using GroupTest = ControlTest;

// The redraw comes first so that the list reflects the latest change. Entries are matched by
// pointer, so a member of a nested group is found as itself.
bool Displayed(OWindow* window, const OGraph* drawn)
{
    window->Redraw(false);
    const std::vector<OGraphNotify> list = window->DisplayList();
    return std::any_of(list.begin(), list.end(),
                       [drawn](const OGraphNotify& entry) { return entry.drawn == drawn; });
}

TEST_F(GroupTest, MembersAreAllShownAndTheGroupCoversThem)
{
    auto* const group = new OGroup;
    OBitmap* const red = Solid(20, 10, 0xFF0000);
    OBitmap* const blue = Solid(30, 40, 0x0000FF);
    blue->SetPosition(50, 5, 0);
    auto* const clip = new OClip;
    clip->rate = 12;
    clip->AddFrame(Solid(4, 4, 0x00FF00));
    // Members at one depth are drawn in no set order; the clip sits in front of red.
    clip->SetPosition(0, 0, -1);
    group->AddFrame(red);
    group->AddFrame(blue);
    group->AddFrame(clip);
    // Blue sets both extents: 50 + 30 = 80 wide and 5 + 40 = 45 high. The rate is the clip's.
    EXPECT_EQ(group->size.width, 80);
    EXPECT_EQ(group->size.height, 45);
    EXPECT_EQ(group->rate, 12);
    group->SetPosition(100, 100, 0);
    window->AddObject(group);
    // Scene positions are the group's plus the member's: (160, 120) is (60, 20) in the group,
    // inside blue's 50..80 by 5..45.
    EXPECT_EQ(ScenePixel(105, 105), 0xFF0000u);
    EXPECT_EQ(ScenePixel(160, 120), 0x0000FFu);
    EXPECT_EQ(ScenePixel(101, 101), 0x00FF00u);
}

TEST_F(GroupTest, HidingTheGroupTakesEveryMemberOffTheScreen)
{
    auto* const group = new OGroup;
    OBitmap* const red = Solid(20, 10, 0xFF0000);
    auto* const inner = new OGroup;
    OBitmap* const nested = Solid(10, 10, 0x0000FF);
    inner->AddFrame(nested);
    inner->SetPosition(30, 0, 0);
    group->AddFrame(red);
    group->AddFrame(inner);
    window->AddObject(group);
    ASSERT_TRUE(Displayed(window, red));
    ASSERT_TRUE(Displayed(window, nested));
    group->SetVisible(false);
    EXPECT_FALSE(Displayed(window, red));
    EXPECT_FALSE(Displayed(window, nested));
    // This point lies in the nested bitmap, which spans x 30 to 40.
    EXPECT_EQ(ScenePixel(35, 5), 0xFFFFFFu);
    group->SetVisible(true);
    EXPECT_TRUE(Displayed(window, red));
    EXPECT_EQ(ScenePixel(35, 5), 0x0000FFu);
}

TEST_F(GroupTest, MembersAreTickedAtTheGroupsRate)
{
    auto* const group = new OGroup;
    auto* const clip = new OClip;
    clip->rate = 10;
    clip->AddFrame(Solid(4, 4, 0xFF0000));
    OBitmap* const moving = Solid(4, 4, 0x0000FF);
    moving->SetVelocity(0, 1, 0);
    group->AddFrame(clip);
    group->AddFrame(moving);
    window->AddObject(group);
    group->frameTime = 1000;
    // Rate 10 means 100 ms a tick. From 1000, 1050 is too early, 1100 is due, and 1150 is only 50
    // ms after that.
    group->Tick(1050);
    EXPECT_EQ(moving->relPos.y, 0);
    group->Tick(1100);
    EXPECT_EQ(moving->relPos.y, 1);
    group->Tick(1150);
    EXPECT_EQ(moving->relPos.y, 1);
}

TEST_F(GroupTest, CloneCopiesEveryMember)
{
    auto* const group = new OGroup;
    group->AddFrame(Solid(20, 10, 0xFF0000));
    OBitmap* const hidden = Solid(5, 5, 0x0000FF);
    hidden->SetVisible(false);
    group->AddFrame(hidden);
    auto* const copy = static_cast<OGroup*>(group->Clone());
    ASSERT_EQ(copy->count, 2);
    EXPECT_TRUE(copy->frames[0]->visible);
    // A hidden member is copied too and keeps its own flag.
    EXPECT_FALSE(copy->frames[1]->visible);
    EXPECT_EQ(copy->size.width, 20);
    // The copy keeps its source alive and takes it along when it goes.
    EXPECT_FALSE(group->Release());
    copy->Release();
}

} // namespace
