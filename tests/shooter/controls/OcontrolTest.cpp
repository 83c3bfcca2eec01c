/*
 * Checks what OControl does underneath buttons, check boxes and fields: hit testing, the order of
 * its event codes, the loss of focus and capture, nesting and sounds. Input goes in through the
 * fixture, and the codes are read back from the window, or from the recording control when the
 * path through an outer control matters. Each reading of the window's codes also empties its list,
 * so a check covers only what has happened since the one before.
 */
#include "ControlTestSupport.h"

#include <string>

namespace {

// A plain control of 60 x 30 at (x, y) that writes down what its Notify receives.
class TRecordingControl : public OControl
{
public:
    TRecordingControl(double x, double y, bool canFocus)
    {
        SetSize(60, 30, 0);
        SetPosition(x, y, -1);
        focusable = canFocus;
    }

    void Notify(OControl* source, int code) override
    {
        // The event is written down first and then left to the base class, which passes it on;
        // without that call the window would hear nothing from this control.
        heard.emplace_back(source, code);
        OControl::Notify(source, code);
    }

    std::vector<std::pair<OControl*, int>> heard;
};

class ControlEventsTest : public ControlTest
{
protected:
    TRecordingControl* AddControl(double x, double y, bool canFocus = true)
    {
        auto* const control = new TRecordingControl(x, y, canFocus);
        window->AddObject(control);
        return control;
    }
};

TEST_F(ControlEventsTest, HitTestCoversTheVisibleRectangle)
{
    TRecordingControl* const control = AddControl(0, 0);
    // The right and bottom edges lie outside: a width of 60 covers x from 0 to 59.
    EXPECT_TRUE(control->HitTest(59, 29));
    EXPECT_TRUE(control->HitTest(0, 0));
    EXPECT_FALSE(control->HitTest(60, 0));
    EXPECT_FALSE(control->HitTest(0, -1));
    control->SetVisible(false);
    EXPECT_FALSE(control->HitTest(10, 10));
}

TEST_F(ControlEventsTest, EventSequencesOfMouseAndKeys)
{
    using Step = std::function<void()>;
    // Each step pairs an action with the exact codes it must cause. A release outside still gives
    // 128 but no click, 1024, and 32 follows only on the next mouse move. Losing the focus while
    // Enter is held ends the key press first, 512 and then 8, without a click, so the later key
    // release finds nothing to report.
    const struct
    {
        const char* name;
        std::vector<std::pair<Step, std::vector<int>>> steps;
    } cases[] = {
        {"full click",
         {{[this] { MoveTo(110, 110); }, {16, 4, 1}},
          {[this] { Press(110, 110); }, {64}},
          {[this] { Release(111, 112); }, {128, 1024}}}},
        {"press released outside",
         {{[this] { MoveTo(110, 110); }, {16, 4, 1}},
          {[this] { Press(110, 110); }, {64}},
          {[this] { MoveTo(300, 300); }, {2}},
          {[this] { Release(300, 300); }, {128}},
          {[this] { MoveTo(301, 300); }, {32}}}},
        {"Enter on the focused control",
         {{[this] { Key(VirtualKey::Tab); }, {4}}, {[this] { Key(VirtualKey::Enter); }, {256, 512, 1024}}}},
        {"Enter while the focus goes",
         {{[this] { Key(VirtualKey::Tab); }, {4}},
          {[this] { Send(TEventKind::KeyDown, VirtualKey::Enter, 0, 0); }, {256}},
          {[this] { window->SetFocus(nullptr); }, {512, 8}},
          {[this] { Send(TEventKind::KeyUp, VirtualKey::Enter, 0, 0); }, {}}}},
    };
    for (const auto& c : cases) {
        TRecordingControl* const control = AddControl(100, 100);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].first();
            EXPECT_EQ(window->CodesFrom(control), c.steps[i].second) << c.name << ", step " << i;
        }
        // The next case puts a new control on the same spot and must start without focus or
        // capture. The events go too, since the new control may get the address of the released
        // one and would then be taken for their source.
        window->SetCapture(nullptr);
        window->SetFocus(nullptr);
        control->Release();
        window->events.clear();
    }
}

TEST_F(ControlEventsTest, HidingAControlDropsCaptureAndFocusWhoeverHeldThem)
{
    TRecordingControl* const focused = AddControl(100, 100);
    TRecordingControl* const other = AddControl(300, 100);
    // Moving onto a focusable control is enough to give it both the focus and the capture; no
    // press is needed.
    MoveTo(110, 110);
    ASSERT_EQ(window->focus, focused);
    ASSERT_EQ(window->capture, focused);
    // The hidden control held neither of them, yet the window drops both and the first control
    // goes back to state 0.
    other->SetVisible(false);
    EXPECT_EQ(window->focus, nullptr);
    EXPECT_EQ(window->capture, nullptr);
    EXPECT_EQ(focused->state, 0);
}

TEST_F(ControlEventsTest, AControlInsideAnotherReportsThroughTheOuterOne)
{
    TRecordingControl* const outer = AddControl(100, 100, false);
    auto* const inner = new TRecordingControl(0, 0, false);
    outer->AddFrame(inner);
    // The handler is called directly, because neither control can take the focus that a key sent
    // through the window would need.
    inner->OnKeyDown(VirtualKey::Enter, 0, 0);
    ASSERT_EQ(outer->heard.size(), 1u);
    EXPECT_EQ(outer->heard[0].first, inner);
    EXPECT_EQ(outer->heard[0].second, 256);
    // The window hears the inner control's event once, through the outer control.
    EXPECT_EQ(window->CodesFrom(inner), (std::vector<int>{256}));
}

TEST_F(ControlEventsTest, SoundsPlayOnEnteringAndClicking)
{
    SetSoundsOn(true);
    TRecordingControl* const silent = AddControl(100, 100);
    TRecordingControl* const noisy = AddControl(300, 100);
    noisy->SetSounds("WAV\\over.wav", "WAV\\Button.wav");
    Click(110, 110);
    MoveTo(500, 500);
    EXPECT_TRUE(platform.Sounds().empty());
    // The full round of a click by a control without sounds: the events are the usual ones, and
    // only the sounds are missing.
    EXPECT_EQ(window->CodesFrom(silent), (std::vector<int>{16, 4, 1, 64, 128, 1024, 2, 32}));
    // Click moves the mouse onto the control first, so the hover sound comes before the click
    // sound.
    Click(310, 110);
    const auto sounds = platform.Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "WAV\\over.wav");
    EXPECT_EQ(sounds[1].name, "WAV\\Button.wav");
    EXPECT_EQ(sounds[1].mode, TSoundMode::Once);
    // A null name and an empty one both take the sound away.
    noisy->SetSounds(nullptr, "");
    EXPECT_TRUE(noisy->hoverSound.empty());
    EXPECT_TRUE(noisy->clickSound.empty());
}

} // namespace
