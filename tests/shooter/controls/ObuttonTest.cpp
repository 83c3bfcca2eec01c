/*
 * Checks how OButton cuts its clips into normal, hover and pressed faces, which face shows as
 * mouse, focus and keys change, and what captions, default clips, AddButton and Clone add to that.
 * The tests write small clips whose frames have colours of their own, so a colour read from a face
 * or from the drawn scene tells which frame was used. Buttons added to the window go when the
 * fixture closes it. A button that was never added must be released by its test, or the fixture's
 * count of live objects fails.
 */
#include "ControlTestSupport.h"
#include "Otext.h"

#include <string>

namespace {

constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t blue = 0x0000FF;
constexpr std::uint32_t yellow = 0xFFFF00;
constexpr std::uint32_t cyan = 0x00FFFF;

// The colours of a face's frames, read from their first pixel.
std::vector<std::uint32_t> FaceColours(const OClip* face)
{
    std::vector<std::uint32_t> colours;
    // A face that is not a live object gives an empty list, so the comparison with the expected
    // colours fails without the face being read.
    if (!IsLiveObject(face))
        return colours;
    // Pixels are stored with the blue byte first: a red frame begins 00 00 FF, which is put
    // together as 0xFF0000.
    for (OGraph* const frame : face->frames)
        if (const auto* const bitmap = dynamic_cast<const OBitmap*>(frame); bitmap && bitmap->pixels)
            colours.push_back(bitmap->pixels[0] | (bitmap->pixels[1] << 8) |
                              (static_cast<std::uint32_t>(bitmap->pixels[2]) << 16));
    return colours;
}

using ButtonTest = ControlTest;
using Colours = std::vector<std::uint32_t>;

TEST_F(ButtonTest, FrameRangesOfTheFaces)
{
    // A face runs from its start frame up to the start of the next face, and the pressed face runs
    // to the end of the clip. Starts 0, 2, 3 in five frames give frames 0-1, 2 and 3-4. A face
    // keeps at least one frame even when the next start is not higher: starts 2, 1, 0 in three
    // frames give frame 2, frame 1 and then all three. With a single frame, all faces show it.
    const struct
    {
        Colours clip;
        int normal, hover, pressed;
        Colours normalFace, hoverFace, pressedFace;
    } cases[] = {
        {{red, green}, 0, 1, 1, {red}, {green}, {green}},
        {{red}, 0, 1, 2, {red}, {red}, {red}},
        {{red, green, blue, yellow}, 0, 1, 2, {red}, {green}, {blue, yellow}},
        {{red, green, blue, yellow, cyan}, 0, 2, 3, {red, green}, {blue}, {yellow, cyan}},
        {{red, green, blue}, 2, 1, 0, {blue}, {green}, {red, green, blue}},
    };
    for (const auto& c : cases) {
        const std::string path = ClipFile("faces.clp", c.clip);
        auto* const button = new OButton("", path.c_str(), c.normal, c.hover, c.pressed, false, nullptr);
        EXPECT_EQ(FaceColours(button->normalFace), c.normalFace) << c.clip.size() << " frames";
        EXPECT_EQ(FaceColours(button->hoverFace), c.hoverFace) << c.clip.size() << " frames";
        EXPECT_EQ(FaceColours(button->pressedFace), c.pressedFace) << c.clip.size() << " frames";
        // Away from the mouse and without the focus, a new button shows its normal face alone.
        EXPECT_TRUE(button->normalFace->visible);
        EXPECT_FALSE(button->hoverFace->visible);
        EXPECT_FALSE(button->pressedFace->visible);
        button->Release();
    }
}

TEST_F(ButtonTest, MissingClipsFallBackToTheDefaultOrToAnEmptyButton)
{
    // The default clip has a size unlike the 60 x 30 of a button without faces, so the width tells
    // which of the two was used.
    const std::string fallback = ClipFile("default.clp", {red, green, blue}, 80, 40);
    auto* const defaulted = new OButton("Go", "no\\such.clp", 0, 1, 2, false, fallback.c_str());
    EXPECT_EQ(FaceColours(defaulted->hoverFace), Colours{green});
    EXPECT_EQ(defaulted->size.width, 80);
    // The caption area is 6 pixels smaller than the face in both directions: 80 x 40 leaves 74 x
    // 34.
    EXPECT_EQ(defaulted->captionGroup->size.width, 74);
    EXPECT_EQ(defaulted->captionGroup->size.height, 34);
    EXPECT_STREQ(defaulted->GetText(), "Go");

    // With neither clip to load, the button is still made: its faces stay null and it takes the
    // size 60 x 30, so code that uses the faces has to allow for null.
    auto* const empty = new OButton(nullptr, nullptr, 0, 1, 2, false, "no\\such.clp");
    EXPECT_EQ(empty->normalFace, nullptr);
    EXPECT_EQ(empty->hoverFace, nullptr);
    EXPECT_EQ(empty->pressedFace, nullptr);
    EXPECT_EQ(empty->size.width, 60);
    EXPECT_EQ(empty->size.height, 30);
    window->AddObject(empty);
    // An empty caption still measures as one capital letter, centred in the button.
    const OText* const caption = empty->Caption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->size.width, window->MeasureText("W", caption->font));
    EXPECT_EQ(caption->font.height, 20);
    // The 30 is half the button's width of 60, so the middle of the caption falls on the middle of
    // the button.
    EXPECT_DOUBLE_EQ(caption->absPos.x, empty->absPos.x + 30 - caption->size.width / 2);
    // Only this button is released by hand; the empty one belongs to the window by now.
    defaulted->Release();
}

TEST_F(ButtonTest, OneFilePerFaceTakesDefaultFramesForMissingFiles)
{
    const std::string fallback = ClipFile("default.clp", {red, green, blue});
    const std::string own = ClipFile("own.clp", {yellow, cyan});
    // Here each face has a file of its own. An empty name and a null one both count as missing,
    // and the default clip then gives the frame of that face: frame 1 for hover, frame 2 for
    // pressed. A file that loads gives all its frames to its face.
    auto* const button = new OButton("", own.c_str(), "", nullptr, true, fallback.c_str());
    EXPECT_EQ(FaceColours(button->normalFace), (Colours{yellow, cyan}));
    EXPECT_EQ(FaceColours(button->hoverFace), Colours{green});
    EXPECT_EQ(FaceColours(button->pressedFace), Colours{blue});
    EXPECT_EQ(button->count, 4);

    // A default clip too short for the hover and pressed frames serves them with the one frame it
    // has.
    const std::string single = ClipFile("single.clp", {red});
    auto* const sparse = new OButton("", nullptr, nullptr, nullptr, true, single.c_str());
    EXPECT_EQ(FaceColours(sparse->hoverFace), Colours{red});
    EXPECT_EQ(FaceColours(sparse->pressedFace), Colours{red});
    button->Release();
    sparse->Release();
}

TEST_F(ButtonTest, TheFaceFollowsTheState)
{
    const std::string path = ClipFile("faces.clp", {red, green, blue});
    auto* const button = new OButton("", path.c_str(), 0, 1, 2, true, nullptr);
    button->SetPosition(100, 100, -1);
    window->AddObject(button);
    // The point lies 2 pixels inside the button's corner. ScenePixel redraws first, so the visible
    // flags and the colour belong to the same state; the three flags add up to 1 when exactly one
    // face shows.
    const auto shown = [&] {
        std::uint32_t colour = ScenePixel(102, 102);
        EXPECT_EQ(button->normalFace->visible + button->hoverFace->visible + button->pressedFace->visible, 1);
        return colour;
    };
    EXPECT_EQ(shown(), red);
    MoveTo(105, 105);
    EXPECT_EQ(shown(), green);
    Press(105, 105);
    EXPECT_EQ(shown(), blue);
    MoveTo(300, 300);
    // Held down outside: it has the focus, so the hover face.
    EXPECT_EQ(shown(), green);
    MoveTo(105, 106);
    EXPECT_EQ(shown(), blue);
    Release(105, 106);
    EXPECT_EQ(shown(), green);
    // Entering gives 16, 4 and 1, the press 64 and leaving 2. Coming back with the button still
    // held gives only 1, because the control never lost the mouse or the focus. The release inside
    // gives 128 and then the click, 1024.
    EXPECT_EQ(window->CodesFrom(button), (std::vector<int>{16, 4, 1, 64, 2, 1, 128, 1024}));
    // The focus alone is enough to keep the hover face, so it has to go as well as the mouse
    // before the normal face returns.
    window->SetFocus(nullptr);
    MoveTo(400, 400);
    EXPECT_EQ(shown(), red);
    Key(VirtualKey::Tab);
    // Key() would send the release at once, so the press is sent by itself to see the pressed face
    // while Enter is held. After the release the focus leaves the hover face showing.
    Send(TEventKind::KeyDown, VirtualKey::Enter, 0, 0);
    EXPECT_EQ(shown(), blue);
    Send(TEventKind::KeyUp, VirtualKey::Enter, 0, 0);
    EXPECT_EQ(shown(), green);
}

TEST_F(ButtonTest, CaptionIsDrawnOverTheFace)
{
    // The face is 0xFEFEFE, almost white, so a black pixel on the button's middle row can only
    // come from the caption.
    const std::string path = ClipFile("wide.clp", {0xFFFFFF ^ 0x010101}, 200, 40);
    auto* const button = new OButton("MMMM", path.c_str(), 0, 1, 2, false, nullptr);
    window->AddObject(button);
    bool ink = false;
    for (int x = 0; x < 200; ++x)
        ink = ink || ScenePixel(x, 20) == 0x000000;
    EXPECT_TRUE(ink);
    button->SetText("");
    EXPECT_STREQ(button->GetText(), "");
}

TEST_F(ButtonTest, AddButtonUsesTheDefaultClipAndTheButtonSound)
{
    const std::filesystem::path clp = ProgramFolder() / "CLP";
    // Remembered so that the whole folder is removed at the end only if this test made it.
    const bool hadFolder = std::filesystem::exists(clp);
    std::filesystem::create_directories(clp);
    TClipBuilder standard;
    for (const std::uint32_t colour : {red, green, blue}) {
        TImage image(90, 35, colour);
        image.colourKey = 0x808080;
        standard.AddFrame(standard.AddImage(image));
    }
    ASSERT_TRUE(standard.WriteClip(clp / "def_btn.clp"));
    const std::string face = ClipFile("yes.clp", {cyan}, 50, 20);

    SetSoundsOn(true);
    OButton* const loud = AddButton(window, face.c_str(), 40, 50);
    // The button takes its size from the 90 x 35 default clip, not from the 50 x 20 face.
    EXPECT_EQ(loud->size.width, 90);
    EXPECT_EQ(loud->relPos.z, -1);
    EXPECT_EQ(loud->hoverSound, "WAV\\Button.wav");
    EXPECT_EQ(loud->clickSound, "WAV\\Button.wav");
    EXPECT_FALSE(loud->focusable);
    ASSERT_FALSE(window->objects.empty());
    // The face is an object of its own in the window, added after the button. Its z of -2 puts it
    // in front of the button at -1, so the pixel 5 to the right of and below the corner is cyan
    // and not the red of the default clip.
    const OGraph* const faceClip = window->objects.back();
    EXPECT_EQ(faceClip->relPos.x, 40);
    EXPECT_EQ(faceClip->relPos.z, -2);
    EXPECT_EQ(ScenePixel(45, 55), cyan);

    // The sound setting counts when a button is made: with sounds off, the new one gets no sound
    // names.
    SetSoundsOn(false);
    OButton* const quiet = AddButton(window, face.c_str(), 200, 50);
    EXPECT_TRUE(quiet->hoverSound.empty());
    // Unlike the constructor, which falls back or stays empty, AddButton throws when the face's
    // file cannot be loaded.
    EXPECT_THROW(AddButton(window, "no\\such.clp", 300, 50), LoadFileError);
    window->Close();
    if (hadFolder)
        std::filesystem::remove(clp / "def_btn.clp");
    else
        std::filesystem::remove_all(clp);
}

TEST_F(ButtonTest, CloneKeepsFacesCaptionAndSounds)
{
    const std::string path = ClipFile("faces.clp", {red, green, blue});
    auto* const button = new OButton("Copy", path.c_str(), 0, 1, 2, false, nullptr);
    // The first name is the hover sound and the second the click sound, so the copy's click sound
    // must be b.wav.
    button->SetSounds("a.wav", "b.wav");
    auto* const copy = static_cast<OButton*>(button->Clone());
    EXPECT_EQ(FaceColours(copy->normalFace), Colours{red});
    EXPECT_EQ(FaceColours(copy->pressedFace), Colours{blue});
    EXPECT_STREQ(copy->GetText(), "Copy");
    EXPECT_EQ(copy->clickSound, "b.wav");
    EXPECT_FALSE(copy->focusable);
    EXPECT_FALSE(button->Release());
    copy->Release();
}

} // namespace
