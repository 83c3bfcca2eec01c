/*
 * Checks the behaviour that bitmaps and clips share as window objects, together with pixel
 * rounding and the registry of live objects. Most tests make blank bitmaps, add them to the
 * fixture's 800 by 600 window or to a clip, and read back positions, recorded changes and
 * lifetimes. An object belongs to its window or clip once added, and a hold or a living clone
 * delays its end. Redraw empties the list of pending changes, so tests that count changes call it
 * first or between cases.
 */
#include "FrameworkTestSupport.h"
#include "Obitmap.h"
#include "Oclip.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

// Makes a 24-bit bitmap that the caller must release or hand to a window or clip. Its pixels match
// the default key of 0, so it shows nothing; these tests use its geometry and lifetime.
OBitmap* Blank(double width, double height, std::uint32_t key = 0)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(width, height, 24, key);
    return bitmap;
}

TEST(RoundPixel, HalvesGoTowardZero)
{
    // 1.5 giving 1 rules out rounding halves to even, and -2.5 giving -2 rules out rounding them
    // down. Not-a-number gives 0. Values beyond a thousand million either way, infinity included,
    // are held at that bound, so the result always fits an int.
    const struct
    {
        double value;
        int expected;
    } cases[] = {{2.5, 2},
                 {2.6, 3},
                 {-2.5, -2},
                 {-2.6, -3},
                 {0.5, 0},
                 {1.5, 1},
                 {-0.4, 0},
                 {7.0, 7},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {1e300, 1000000000},
                 {-1e300, -1000000000},
                 {std::numeric_limits<double>::infinity(), 1000000000},
                 {-999999999.6, -1000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundPixel(c.value), c.expected) << c.value;
}

// The registry is an open-addressing table; erasing from the middle of a run of
// neighbouring entries must leave every other entry findable.
TEST(LiveObjects, AgreesWithASetThroughGrowthAndErasure)
{
    // A registry of its own, so the made-up addresses do not mix with the objects that are really
    // alive.
    OLiveObjects registry;
    std::set<const OGraph*> expected;
    // Addresses 48 bytes apart stand in for objects. They are only compared as pointers, since
    // nothing lives there.
    const auto address = [](std::uint64_t i) { return reinterpret_cast<const OGraph*>(0x10000 + 48 * i); };
    // The fixed seed makes a failure repeat with the same sequence.
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The high bits are used because the low bits of such a generator repeat after short
        // cycles.
        return state >> 33;
    };
    for (int round = 0; round < 20000; ++round) {
        const OGraph* const object = address(next() % 3000);
        // About one round in three erases and the rest insert, over 3000 addresses. The table
        // therefore grows towards 2000 entries, and the rounds also insert addresses already
        // present and erase absent ones, both of which must change nothing.
        if (next() % 3 == 0) {
            registry.Erase(object);
            expected.erase(object);
        } else {
            registry.Insert(object);
            expected.insert(object);
        }
        // Comparing all 3000 addresses is slow, so it is done every 1000 rounds. Absent addresses
        // are asked for as well, which would show an erased entry that can still be found.
        if (round % 1000 == 999) {
            ASSERT_EQ(registry.Size(), expected.size());
            for (std::uint64_t i = 0; i < 3000; ++i)
                ASSERT_EQ(registry.Contains(address(i)), expected.contains(address(i))) << "round " << round;
        }
    }
    EXPECT_FALSE(registry.Contains(nullptr));
}

TEST_F(FrameworkTest, CentredObjectStaysCentredWhateverPositionItIsGiven)
{
    OBitmap* bitmap = Blank(100, 50);
    // All four alignment bits centre the bitmap on both axes: (800 - 100) / 2 = 350 and (600 - 50)
    // / 2 = 275.
    bitmap->align = 15;
    window->AddObject(bitmap);
    EXPECT_DOUBLE_EQ(bitmap->relPos.x, 350);
    EXPECT_DOUBLE_EQ(bitmap->relPos.y, 275);
    // The x and y given here are replaced by the alignment, while the depth is taken as given.
    bitmap->SetPosition(10, 20, 3);
    EXPECT_DOUBLE_EQ(bitmap->absPos.x, 350);
    EXPECT_DOUBLE_EQ(bitmap->absPos.y, 275);
    EXPECT_DOUBLE_EQ(bitmap->absPos.z, 3);
}

TEST_F(FrameworkTest, AlignmentBitsPlaceAChildInsideItsClip)
{
    // Bit 1 puts the child at the left, 2 at the right, 4 at the top and 8 at the bottom; both
    // bits of an axis centre it. For a 10 by 20 child in a 100 by 100 clip, right is 100 - 10 = 90
    // and bottom is 100 - 20 = 80. An axis without a bit keeps the 5 or 7 it was given.
    const struct
    {
        std::uint8_t align;
        double x, y;
    } cases[] = {{1, 0, 7}, {2, 90, 7}, {3, 45, 7}, {4, 5, 0}, {8, 5, 80}, {12, 5, 40}, {9, 0, 80}};
    for (const auto& c : cases) {
        auto* clip = new OClip;
        clip->SetSize(100, 100, 0);
        OBitmap* child = Blank(10, 20);
        child->align = c.align;
        clip->AddFrame(child);
        child->SetPosition(5, 7, 0);
        EXPECT_DOUBLE_EQ(child->relPos.x, c.x) << int(c.align);
        EXPECT_DOUBLE_EQ(child->relPos.y, c.y) << int(c.align);
        clip->Release();
    }
}

TEST_F(FrameworkTest, RetainedObjectSurvivesReleaseUntilItsHolderLetsGo)
{
    OBitmap* bitmap = Blank(10, 10);
    bitmap->SetRetained(true);
    window->AddObject(bitmap);
    // On a retained object Release returns false and leaves it in the window, still visible.
    EXPECT_FALSE(bitmap->Release());
    ASSERT_TRUE(IsLiveObject(bitmap));
    EXPECT_TRUE(bitmap->visible);
    EXPECT_EQ(window->objects.size(), 1u);
    bitmap->SetRetained(false);
    EXPECT_TRUE(bitmap->Release());
    EXPECT_FALSE(IsLiveObject(bitmap));
    EXPECT_TRUE(window->objects.empty());
}

TEST_F(FrameworkTest, ClosingAWindowDetachesTheObjectsThatOutliveIt)
{
    // The dialog gets one object of each fate: a retained bitmap, a plain one, and a retained clip
    // whose frame has no hold of its own.
    OWindow* dialog = new OWindow(window, {.clientWidth = 100, .clientHeight = 100, .backColour = 0});
    OBitmap* kept = Blank(10, 10);
    kept->SetRetained(true);
    OBitmap* freed = Blank(10, 10);
    auto* clip = new OClip;
    clip->SetRetained(true);
    OBitmap* frame = Blank(5, 5);
    clip->AddFrame(frame);
    dialog->AddObject(kept);
    dialog->AddObject(freed);
    dialog->AddObject(clip);
    dialog->Close();
    EXPECT_FALSE(IsLiveObject(freed));
    ASSERT_TRUE(IsLiveObject(kept));
    EXPECT_EQ(kept->window, nullptr);
    EXPECT_EQ(clip->window, nullptr);
    // The frame lives on through its clip, so its window pointer must be cleared too, or it would
    // point at the closed dialog.
    EXPECT_EQ(frame->window, nullptr);
    kept->SetRetained(false);
    EXPECT_TRUE(kept->Release());
    clip->SetRetained(false);
    EXPECT_TRUE(clip->Release());
    // The frame goes with the clip that owns it.
    EXPECT_FALSE(IsLiveObject(frame));
}

TEST_F(FrameworkTest, ReleasingTheLastCloneFreesAnUnretainedSource)
{
    OBitmap* original = Blank(4, 4);
    OGraph* middle = original->Clone();
    // Cloning a clone links the new object to the first source. The original therefore counts 2
    // clones and the middle one counts none, and the middle can go without affecting the last.
    OGraph* last = static_cast<OBitmap*>(middle)->Clone();
    EXPECT_EQ(original->shareCount, 2);
    EXPECT_EQ(middle->shareCount, 0);
    EXPECT_EQ(static_cast<OBitmap*>(last)->pixels, original->pixels);
    EXPECT_EQ(last->source, original);

    EXPECT_FALSE(original->Release()) << "shared";
    middle->Release();
    EXPECT_EQ(original->shareCount, 1);
    ASSERT_TRUE(IsLiveObject(original));
    last->Release();
    EXPECT_FALSE(IsLiveObject(original));
}

TEST_F(FrameworkTest, ChangesOutsideTheSceneAreNotRecorded)
{
    // The bitmaps are 20 by 20. At x = -20 the right edge is at 0 and at x = 800 the left edge is
    // at 800: touching the scene's border does not count as being inside. At -10 or 790 half of
    // the width is in the scene.
    const struct
    {
        double x, y;
        bool recorded;
    } cases[] = {{-50, -50, false}, {-20, 10, false}, {800, 10, false},
                 {10, 600, false},  {-10, -10, true}, {790, 590, true}};
    for (const auto& c : cases) {
        OBitmap* bitmap = Blank(20, 20);
        bitmap->SetPosition(c.x, c.y, 0);
        window->AddObject(bitmap);
        EXPECT_EQ(window->PendingChanges().size(), c.recorded ? 1u : 0u) << c.x << "," << c.y;
        if (c.recorded) {
            // A change that is partly outside is cut down to the scene before it is recorded.
            const OGraphNotify& change = window->PendingChanges().front();
            EXPECT_GE(change.rect.left, 0);
            EXPECT_GE(change.rect.top, 0);
            EXPECT_LE(change.rect.right, 800);
            EXPECT_LE(change.rect.bottom, 600);
        }
        bitmap->Release();
        // Empties the records, including what the release left, so the next case counts from none.
        window->Redraw(false);
    }
}

TEST_F(FrameworkTest, AMoveIsReportedAsAHideOfTheOldRectangleThenAShowOfTheNew)
{
    OBitmap* bitmap = Blank(10, 10);
    window->AddObject(bitmap);
    window->Redraw(false);
    // The recorded rectangle keeps its fraction: 20.4 to 30.4 becomes 20 to 30 when rounded.
    bitmap->MoveBy(20.4, 5, 0);
    const auto& changes = window->PendingChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].hidden);
    EXPECT_EQ(RoundRect(changes[0].rect), (RectI{0, 0, 10, 10}));
    EXPECT_FALSE(changes[1].hidden);
    EXPECT_EQ(RoundRect(changes[1].rect), (RectI{20, 5, 30, 15}));
    EXPECT_EQ(changes[1].top, bitmap);
    EXPECT_EQ(changes[1].drawn, bitmap);
}

TEST_F(FrameworkTest, HorizontalVelocityWaitsForTheSecondTick)
{
    // Velocity is added once per tick, whatever the time between ticks. Moving only sideways, the
    // first tick does nothing, so a speed of 3 gives 0, 3, 6. With a vertical part as well, x
    // moves from the first tick on. A speed of 1e-7 is below the 1e-6 that counts as moving.
    const struct
    {
        double vx, vy;
        double xAfterFirst, yAfterFirst;
    } cases[] = {{3, 0, 0, 0}, {0, 5, 0, 5}, {3, 5, 3, 5}, {1e-7, 0, 0, 0}};
    for (const auto& c : cases) {
        OBitmap* bitmap = Blank(4, 4);
        bitmap->SetVelocity(c.vx, c.vy, 0);
        bitmap->Tick(1000);
        EXPECT_DOUBLE_EQ(bitmap->relPos.x, c.xAfterFirst);
        EXPECT_DOUBLE_EQ(bitmap->relPos.y, c.yAfterFirst);
        bitmap->Tick(1020);
        bitmap->Tick(1040);
        const double moving = std::fabs(c.vx) > 1e-6 ? c.vx : 0;
        EXPECT_DOUBLE_EQ(bitmap->relPos.x, c.xAfterFirst + 2 * moving);
        EXPECT_EQ(bitmap->lastTick, 1040u);
        bitmap->Release();
    }
}

TEST_F(FrameworkTest, ChildOfAClipTakesTheClipsDepthWhenTheClipMoves)
{
    auto* clip = new OClip;
    OBitmap* child = Blank(10, 10);
    clip->AddFrame(child);
    window->AddObject(clip);
    // The child is at the clip's origin, so it takes over the clip's position, and its depth is
    // the clip's as well.
    clip->SetPosition(30, 40, 7);
    EXPECT_DOUBLE_EQ(child->absPos.x, 30);
    EXPECT_DOUBLE_EQ(child->absPos.y, 40);
    EXPECT_DOUBLE_EQ(child->absPos.z, 7);
}

TEST_F(FrameworkTest, ClipToSelfIntersectsWithEveryAncestorAndTheScene)
{
    auto* clip = new OClip;
    OBitmap* child = Blank(100, 100);
    clip->AddFrame(child);
    clip->SetSize(50, 50, 0);
    window->AddObject(clip);
    // The clip covers 780 to 830 across and -10 to 40 down. The scene cuts that to 780 to 800 and
    // 0 to 40, which is smaller than the child's own 100 by 100.
    clip->SetPosition(780, -10, 0);
    RectD r{0, 0, 1000, 1000};
    child->ClipToSelf(r);
    EXPECT_EQ(RoundRect(r), (RectI{780, 0, 800, 40}));
}

TEST_F(FrameworkTest, ReleasingAnObjectInAWindowTakesItOutOfTheWindowAndItsRecords)
{
    OBitmap* first = Blank(10, 10);
    OBitmap* second = Blank(10, 10);
    OBitmap* third = Blank(10, 10);
    window->AddObject(first);
    window->AddObject(second);
    window->AddObject(third);
    // Ordinals count from 1 and close up when an object leaves, so the third becomes the second.
    EXPECT_EQ(third->ordinal, 3);
    second->Release();
    EXPECT_EQ(window->objects, (std::vector<OGraph*>{first, third}));
    EXPECT_EQ(third->ordinal, 2);
    // A record still naming the freed bitmap would give the next redraw a dead pointer. The
    // comparison uses only the address of second and does not read through it.
    for (const OGraphNotify& change : window->PendingChanges())
        EXPECT_NE(change.drawn, second);
}

} // namespace
