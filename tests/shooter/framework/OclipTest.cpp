/*
 * Checks clips from their file bytes through to the window's display list. Tests describe a clip
 * with a TClipBuilder and either load it into the fixture's window or call LoadStream directly,
 * then drive it with a hand-fed millisecond clock. Frame scripts run when a clip enters a window
 * and when a tick shows a frame, and a script can release the clip, so a test must ask the window
 * whether the clip is still there before using its pointer. The remaining tests cover shared image
 * pixels, damaged files, cloning and hiding.
 */
#include "Oclip.h"

#include "FrameworkTestSupport.h"
#include "Obitmap.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// A clip of frames in distinct colours, frame i with scripts[i].
TClipBuilder Frames(const std::vector<std::vector<std::int32_t>>& scripts, float rate = 6)
{
    TClipBuilder builder;
    builder.SetRate(rate);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // Frame 0 is 0x101010, frame 1 is 0x202020 and so on. The colours fit in 24 bits for up to
        // 15 frames; a sixteenth would give 0x1010100.
        TImage image(2, 2, 0x101010 * static_cast<std::uint32_t>(i + 1));
        builder.AddFrame(builder.AddImage(image), 0, 0, 0, scripts[i]);
    }
    return builder;
}

// Overwrites four bytes at offset at with value in the machine's byte order. The vector is taken
// by value, so one good file can serve as the base of many damaged ones. The caller must keep at +
// 4 within the size, as nothing here checks it.
std::vector<std::uint8_t> With32(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
}

// Fixture for clips living in the base fixture's window. Run takes an empty window to mean that
// the clip is gone, so the clip must be the window's only object.
class ClipTest : public FrameworkTest
{
protected:
    OClip* Load(const TClipBuilder& builder) { return AddClip(window, Fixture("clip.clp", builder.Bytes())); }

    // Steps a running clip once per second of clock and gives the frames it shows; stops
    // early when the clip has released itself.
    std::vector<int> Run(OClip* clip, int steps)
    {
        // The list starts with the frame shown before the first tick, so a run of 6 steps gives 7
        // entries unless the clip is released on the way.
        std::vector<int> shown{clip->current};
        // With the last step set to time 0 and the first tick at 1000, a clip at rate 6 has waited
        // well over its 167 ms. Such a late tick still moves it by one frame, not by six.
        clip->frameTime = 0;
        // The clip may have been freed by its own script during the last tick, so the window is
        // asked before the pointer is used, here and again before current is read.
        for (int i = 1; i <= steps && !window->objects.empty(); ++i) {
            clip->Tick(static_cast<std::uint32_t>(i) * 1000);
            if (!window->objects.empty())
                shown.push_back(clip->current);
        }
        return shown;
    }
};

TEST_F(ClipTest, HeaderRateIsTruncatedTowardZero)
{
    // Fractions are dropped, so 6.9 gives 6 and 0.5 gives 0. A negative rate becomes 0 rather than
    // -2, not-a-number becomes 0, and 1e20 is held at the largest int.
    const struct
    {
        float rate;
        int expected;
    } cases[] = {{6.9f, 6},
                 {-2.0f, 0},
                 {0.5f, 0},
                 {25.0f, 25},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e20f, std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        // The stream is loaded without a window because adding a clip to one sets its rate to 0,
        // which would hide the value read from the header.
        auto* clip = new OClip;
        const std::vector<std::uint8_t> bytes = Frames({{}}, c.rate).Bytes();
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(clip->LoadStream(stream, -1));
        EXPECT_EQ(clip->rate, c.expected) << c.rate;
        clip->Release();
    }
}

TEST_F(ClipTest, RunningClipStepsThroughItsFramesAtItsRate)
{
    OClip* clip = Load(Frames({{}, {}, {}, {}}));
    EXPECT_EQ(clip->rate, 0) << "a clip added to a window stands still";
    // The rate has to be set after loading, and frameTime is set to the first tick's time so that
    // no time has passed at that tick.
    clip->rate = 6;
    clip->frameTime = 5000;
    std::vector<int> shown;
    // The loop makes 21 ticks. At 5150 only 150 ms have passed, so the step comes at 5200. The
    // wait then restarts from 5200, not from 5167, which puts the next step at 5400 instead of
    // 5350.
    for (std::uint32_t t = 5000; t <= 6000; t += 50) {
        clip->Tick(t);
        shown.push_back(clip->current);
    }
    // Every 167 ms at six frames a second, checked against ticks 50 ms apart.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0, 1}));
    // One frame is visible at a time: the current one.
    for (std::size_t i = 0; i < clip->frames.size(); ++i)
        EXPECT_EQ(clip->frames[i]->visible, static_cast<int>(i) == clip->current);
}

TEST_F(ClipTest, FrameScriptsSteerTheAnimation)
{
    // Scripts are lists of numbers: 1 stops, 2 releases, 3 n goes to frame n, 4 n goes to n and
    // stops there. A go-to acts on the next tick, so {3, 0} still shows frame 2 before frame 0. In
    // {99, -1, 3, 4} the two unknown numbers are passed over one at a time and 3 4 is then obeyed,
    // giving 2 followed by 4. A 3 with no number after it changes nothing, so frame 3 follows as
    // usual.
    const struct
    {
        const char* what;
        std::vector<std::int32_t> scriptOfFrame2;
        std::vector<int> shown;
        bool released;
    } cases[] = {
        {"go to 0", {3, 0}, {0, 1, 2, 0, 1, 2, 0}, false},
        {"stop", {1}, {0, 1, 2, 2, 2, 2, 2}, false},
        {"release", {2}, {0, 1}, true},
        {"go to 4 and stop", {4, 4}, {0, 1, 2, 4, 4, 4, 4}, false},
        {"go to without a frame", {3}, {0, 1, 2, 3, 4, 0, 1}, false},
        {"unknown commands", {99, -1, 3, 4}, {0, 1, 2, 4, 0, 1, 2}, false},
        {"release stops the script", {2, 1}, {0, 1}, true},
    };
    for (const auto& c : cases) {
        OClip* clip = Load(Frames({{}, {}, c.scriptOfFrame2, {}, {}}));
        clip->rate = 6;
        EXPECT_EQ(Run(clip, 6), c.shown) << c.what;
        EXPECT_EQ(window->objects.empty(), c.released) << c.what;
        // A released clip has already been freed by its script and must not be touched. The others
        // are released here so that the next case starts with an empty window.
        if (!c.released)
            clip->Release();
        window->Redraw(false);
        EXPECT_TRUE(window->DisplayList().empty()) << c.what;
    }
}

// A clip tells whether its next ticks may change it; the engine sleeps on its word. Whatever
// a clip that says no is ticked, it stays as it was.
TEST_F(ClipTest, AClipThatSaysItRestsIsLeftAsItWasByItsTicks)
{
    constexpr std::int32_t goTo = OClip::scriptGoTo;
    constexpr std::int32_t stop = OClip::scriptStop;
    // Expected answers of Animates for a clip at frame 0. In the case where a script stops it, the
    // clip is set running again with frame 0 as its next frame, so a tick could run the stop and
    // change the clip; that is why it counts as animating.
    const struct
    {
        const char* what;
        std::vector<std::vector<std::int32_t>> scripts;
        int rate;
        bool stopped;
        int next; // -2: as the scripts leave it
        double velocity;
        bool animates;
    } cases[] = {
        {"running through its frames", {{}, {}, {}}, 6, false, -2, 0, true},
        {"stopped", {{}, {}, {}}, 6, true, -2, 0, false},
        {"without a rate", {{}, {}, {}}, 0, false, -2, 0, false},
        {"one frame", {{}}, 6, false, -2, 0, false},
        {"sent back to its frame by the script", {{goTo, 0}, {}}, 6, false, -2, 0, false},
        {"sent to another frame", {{goTo, 1}, {}}, 6, false, -2, 0, true},
        {"next frame out of range", {{}, {}, {}}, 6, false, -1, 0, false},
        {"a script that stops it", {{stop}}, 6, false, 0, 0, true},
        {"still but moving", {{}, {}}, 0, true, -2, 2.5, true},
    };
    for (const auto& c : cases) {
        OClip* clip = Load(Frames(c.scripts));
        clip->rate = c.rate;
        // Loading has already run frame 0's script, so stopped, and next where the case gives one,
        // are overwritten afterwards. Setting them earlier would let the script change them.
        clip->stopped = c.stopped;
        if (c.next != -2)
            clip->next = c.next;
        clip->SetVelocity(c.velocity, 0, 0);
        EXPECT_EQ(clip->Animates(), c.animates) << c.what;
        // Only a false answer is a promise that can be tested here. A true answer merely says that
        // a tick may change something.
        if (!c.animates) {
            const int current = clip->current;
            const int next = clip->next;
            const bool stopped = clip->stopped;
            const Point3D at = clip->relPos;
            // Five ticks a second apart give a clip at rate 6 ample time to step if it were going
            // to.
            for (std::uint32_t t = 1000; t <= 5000; t += 1000)
                clip->Tick(t);
            EXPECT_EQ(clip->current, current) << c.what;
            EXPECT_EQ(clip->next, next) << c.what;
            EXPECT_EQ(clip->stopped, stopped) << c.what;
            EXPECT_EQ(clip->relPos.x, at.x) << c.what;
        }
        clip->Release();
    }
}

TEST_F(ClipTest, ScriptRunsWhenTheClipEntersAWindowNotWhenItLeaves)
{
    auto* clip = new OClip;
    const std::vector<std::uint8_t> bytes = Frames({{1}, {}}).Bytes();
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(clip->LoadStream(stream, -1));
    // Loading shows frame 0 without running its script; the stop takes effect when the clip enters
    // the window.
    EXPECT_FALSE(clip->stopped);
    window->AddObject(clip);
    EXPECT_TRUE(clip->stopped) << "frame 0 stops the clip";
    // The script is swapped for a release, so that running it on the way out would free the clip
    // and fail the check below.
    clip->frames[0]->script = {2};
    window->RemoveObject(clip);
    ASSERT_TRUE(IsLiveObject(clip)) << "leaving the window runs no script";
    EXPECT_EQ(clip->window, nullptr);
    // Frames carry their own window pointer, which has to be cleared together with the clip's.
    EXPECT_EQ(clip->frames[0]->window, nullptr);
    window->AddObject(clip);
    EXPECT_TRUE(window->objects.empty()) << "entering again runs the release";
}

TEST_F(ClipTest, PlayToAndStopOverridesTheTargetFramesScriptOnce)
{
    // Frame 3 would normally send the clip back to 0, which makes it visible whether its script
    // was run or overridden.
    OClip* clip = Load(Frames({{}, {}, {}, {3, 0}, {}}));
    clip->rate = 6;
    // With false the jump waits for the next tick, so Run sees 0 first. It then goes straight to
    // 3, without passing 1 and 2, and stays there because the go-to in frame 3 is not obeyed.
    clip->PlayToAndStop(3, false);
    EXPECT_EQ(Run(clip, 3), (std::vector<int>{0, 3, 3, 3}));
    EXPECT_TRUE(clip->stopped);
    // Showing frame 2 sets the clip running again. This time frame 3's own script counts, so 0
    // follows 3.
    clip->ShowFrame(2, true);
    EXPECT_EQ(Run(clip, 3), (std::vector<int>{2, 3, 0, 1}));

    // With true the frame is shown at once, without a tick.
    clip->PlayToAndStop(4, true);
    EXPECT_EQ(clip->current, 4);
    EXPECT_TRUE(clip->stopped);
    // Frame 7 does not exist among five frames, so the request leaves the clip on frame 4.
    clip->PlayToAndStop(7, true);
    EXPECT_EQ(clip->current, 4);
}

TEST_F(ClipTest, FramesNamingOneImageShareItsPixels)
{
    TClipBuilder builder;
    const int image = builder.AddImage(TImage(3, 3, 0x00FF00));
    builder.AddFrame(image, 0, 0, 0);
    builder.AddFrame(image, 5, 1, 0, {1});
    builder.AddFrame(image, 2, 9, 0);
    OClip* clip = Load(builder);
    ASSERT_EQ(clip->count, 3);
    // The first frame made from an image owns the pixels, and later frames naming that image are
    // clones pointing back to it, which gives the first a shareCount of 2.
    auto* first = static_cast<OBitmap*>(clip->frames[0]);
    for (int i = 1; i < 3; ++i) {
        auto* other = static_cast<OBitmap*>(clip->frames[static_cast<std::size_t>(i)]);
        EXPECT_EQ(other->pixels, first->pixels);
        EXPECT_EQ(other->source, first);
    }
    EXPECT_EQ(first->shareCount, 2);
    EXPECT_EQ(clip->frames[1]->script, (std::vector<std::int32_t>{1}));
    // The clip's size reaches to the farthest frame edge on each axis. With 3 by 3 images the
    // width comes from the second frame, 5 + 3 = 8, and the height from the third, 9 + 3 = 12.
    EXPECT_DOUBLE_EQ(clip->size.width, 8);
    EXPECT_DOUBLE_EQ(clip->size.height, 12);
    EXPECT_TRUE(first->visible);
    EXPECT_FALSE(clip->frames[1]->visible);
}

TEST_F(ClipTest, SkippedEntriesTopDownRowsAndSixteenBitImagesLoad)
{
    TClipBuilder builder;
    // Entries of other kinds lie before and between the images. The frames must still find the
    // images they name.
    builder.AddOtherEntry(0, std::vector<std::uint8_t>(40, 0xEE));
    TImage picture(2, 2, 0x0000FF);
    // One red pixel in the top left corner of a blue picture tells the top row from the bottom
    // one.
    picture.SetPixel(0, 0, 0xFF0000);
    picture.colourKey = 0x123456;
    const int topDown = builder.AddImage(picture, true);
    builder.AddOtherEntry(7);
    // Two 16-bit pixels with five bits a colour, low byte first: 0x7C00 is full red and 0x03E0
    // full green. The key 0x7C00 is expected back as it was stored, not widened to 24 bits.
    const int sixteen = builder.AddRecord(2, 1, 0x7C00, {5, 5, 5}, {0x00, 0x7C, 0xE0, 0x03});
    builder.AddFrame(topDown);
    builder.AddFrame(sixteen, 0, 4, 0);
    OClip* clip = Load(builder);
    ASSERT_EQ(clip->count, 2);
    auto* first = static_cast<OBitmap*>(clip->frames[0]);
    auto* second = static_cast<OBitmap*>(clip->frames[1]);
    EXPECT_TRUE(first->TopDown());
    EXPECT_DOUBLE_EQ(first->size.height, 2);
    EXPECT_EQ(second->BitCount(), 15);
    EXPECT_EQ(second->colourKey, 0x7C00u);
    window->Create();
    EXPECT_EQ(ScenePixel(0, 0), 0xFF0000u) << "top row first";
    EXPECT_EQ(ScenePixel(1, 0), 0x0000FFu);
}

TEST_F(ClipTest, EmptyClipsAndEmptyScriptsLoad)
{
    // A file without images or frames is valid, and its clip joins the window like another.
    OClip* empty = Load(TClipBuilder());
    EXPECT_EQ(empty->count, 0);
    OClip* plain = Load(Frames({{}}));
    EXPECT_EQ(plain->count, 1);
    EXPECT_TRUE(plain->frames[0]->script.empty());
    EXPECT_EQ(window->objects.size(), 2u);
}

TEST_F(ClipTest, MissingOrWrongFilesThrowWithThePathAndMarkTheWindow)
{
    // The first four bytes of the file must hold the expected number; 136 is not it.
    const std::vector<std::uint8_t> wrongMagic = With32(Frames({{}}).Bytes(), 0, 136);
    const std::string name = Fixture("magic.clp", wrongMagic);
    for (const std::string& path : {name, std::string("CLP\\none.clp")}) {
        // The failure of the previous pass left the window marked, so the mark is cleared to show
        // that this path sets it too.
        window->createState = OWindow::createOk;
        try {
            AddClip(window, path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const LoadFileError& error) {
            EXPECT_STREQ(error.Path(), path.c_str());
        }
        EXPECT_EQ(window->createState, OWindow::createResourceMissing);
        EXPECT_TRUE(window->objects.empty());
    }
}

TEST_F(ClipTest, DamagedClipFilesFailAndFreeWhatTheyLoaded)
{
    // Two good images before the damage, so that a failed load has something to free.
    TClipBuilder builder = Frames({{1}, {}});
    // A 4 by 4 image at 24 bits needs 48 bytes of pixels, but the record carries 10.
    builder.AddRecord(4, 4, 0, {8, 8, 8}, std::vector<std::uint8_t>(10, 0));
    const std::vector<std::uint8_t> truncatedRecord = builder.Bytes();
    const std::vector<std::uint8_t> good = Frames({{1}, {3, 0}}).Bytes();
    const std::size_t table = TClipBuilder::headerSize;
    // Image entries take 12 bytes each and two of them stand before the frames.
    const std::size_t frames = table + 2 * 12;
    // Each case breaks one field of the good file. Offsets 8, 24 and 28 hold the table size, image
    // count and frame count. The word at frames + 24 has the image number in its low half and the
    // script's length in its high half, so 0x00010002 names image 2 of 0 and 1, and 0x0001FFFF
    // names -1. An image count of 0xFFFFFFFF times 12 wraps round in 32 bits, so a check made on
    // the product alone could be misled.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"record beyond the end of the file", truncatedRecord},
        {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"table beyond the end of the file", With32(good, 8, 100000)},
        {"image count beyond the table", With32(good, 24, 20)},
        {"image count overflowing", With32(good, 24, 0xFFFFFFFF)},
        {"frame count beyond the table", With32(good, 28, 3)},
        {"script beyond the table", With32(good, frames + 24, 0x00500000)},
        {"image entry beyond the file", With32(good, table + 12, 0xFFFFFF00)},
        {"image entry size beyond the file", With32(good, table + 4, 100000)},
        {"image entry too small for a record", With32(good, table + 4, 16)},
        {"frame naming a missing image", With32(good, frames + 24, 0x00010002)},
        {"frame naming a negative image", With32(good, frames + 24, 0x0001FFFF)},
        {"second image of width 0", With32(good, good.size() - 32, 0)},
    };
    for (const auto& c : cases) {
        auto* clip = new OClip;
        std::istringstream stream(std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_FALSE(clip->LoadStream(stream, -1)) << c.what;
        EXPECT_EQ(clip->count, 0) << c.what;
        // The one object above liveBefore is the clip itself, still held by the test.
        EXPECT_EQ(LiveObjects().Size(), liveBefore + 1) << c.what << ": images left alive";
        clip->Release();
    }
}

TEST_F(ClipTest, CloneOfARetainedClipSharesItsFramesImages)
{
    OClip* original = Load(Frames({{}, {}, {3, 0}}, 8));
    // Retaining keeps the original alive when its last clone goes; without it, the copy's release
    // would free the source too.
    original->SetRetained(true);
    original->ShowFrame(1, true);
    auto* copy = static_cast<OClip*>(original->Clone());
    EXPECT_EQ(copy->source, original);
    EXPECT_EQ(original->shareCount, 1);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->current, 1);
    EXPECT_EQ(copy->frames[2]->script, (std::vector<std::int32_t>{3, 0}));
    EXPECT_EQ(static_cast<OBitmap*>(copy->frames[0])->pixels,
              static_cast<OBitmap*>(original->frames[0])->pixels);
    // Sharing is counted at both levels: the clip counts its cloned clip, and each frame's bitmap
    // counts its cloned bitmap.
    EXPECT_EQ(original->frames[0]->shareCount, 1);
    copy->Release();
    EXPECT_EQ(original->shareCount, 0);
    ASSERT_TRUE(IsLiveObject(original));
    EXPECT_EQ(original->count, 3);
    // The hold has to be dropped first, or Release would leave the clip alive.
    original->SetRetained(false);
    original->Release();
}

TEST_F(ClipTest, HidingAClipHidesItsShownFrameWithoutTouchingTheFrames)
{
    OClip* clip = Load(Frames({{}, {}}));
    window->Redraw(false);
    EXPECT_EQ(window->DisplayList().size(), 1u);
    clip->SetVisible(false);
    window->Redraw(false);
    EXPECT_TRUE(window->DisplayList().empty());
    // Hiding the clip leaves the frame's own flag set, so showing the clip again needs no repair
    // of its frames.
    EXPECT_TRUE(clip->frames[0]->visible);
    clip->ShowFrame(1, true);
    window->Redraw(false);
    EXPECT_TRUE(window->DisplayList().empty()) << "a hidden clip swallows its frames' changes";
    clip->SetVisible(true);
    window->Redraw(false);
    ASSERT_EQ(window->DisplayList().size(), 1u);
    // The display list names the frame that is drawn, not the clip, and the frame change made
    // while hidden has taken effect.
    EXPECT_EQ(window->DisplayList().front().drawn, clip->frames[1]);
}

} // namespace
