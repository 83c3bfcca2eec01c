/*
 * Checks OCheckbox, which keeps one button look per state in its frames and shows only the look of
 * the current state. A click travels from the look to the window as an event of the box, and only
 * after the window has handled it does the box step on to its next state. A handler therefore sees
 * the old state and can still change it, which is what radio groups build on. The looks have
 * different colours, so the drawn scene tells the state too.
 */
#include "ControlTestSupport.h"

#include <algorithm>

namespace {

constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t blue = 0x0000FF;

class CheckboxTest : public ControlTest
{
protected:
    // A box of two button looks at (100, 100): red faces unchecked, blue faces checked.
    OCheckbox* AddBox()
    {
        // The second frame of each clip is one bit off the first: 0xFF0001 beside red and 0x0001FF
        // beside blue. A test can then mask that byte out and accept the look's colour whichever
        // of its faces is showing.
        const std::string clear = ClipFile("clear.clp", {red, red ^ 0x000001});
        const std::string checked = ClipFile("checked.clp", {blue, blue ^ 0x000100});
        // Starts 0, 1, 1 give frame 0 to the normal face and frame 1 to both hover and pressed.
        // The box takes the two buttons over, and no test releases them itself.
        auto* const box =
            new OCheckbox(new OButton("", clear.c_str(), 0, 1, 1, true, nullptr),
                          new OButton("", checked.c_str(), 0, 1, 1, true, nullptr), true, nullptr);
        box->SetPosition(100, 100, -1);
        window->AddObject(box);
        return box;
    }
};

TEST_F(CheckboxTest, AClickIsReportedBeforeTheStateMovesOn)
{
    OCheckbox* const box = AddBox();
    std::vector<int> statesAtClick;
    window->onEvent = [&](OGraph* source, int code) {
        EXPECT_EQ(source, box) << code;
        if (code == OControl::eventClicked)
            statesAtClick.push_back(box->GetCheckState());
    };
    Click(110, 110);
    EXPECT_EQ(box->GetCheckState(), 1);
    // The mouse is still on the box, so frame 1 shows: 0x0001FF with the green byte masked out is
    // blue.
    EXPECT_EQ(ScenePixel(102, 102) & 0xFF00FF, blue);
    MoveTo(111, 110);
    Press(111, 110);
    Release(111, 110);
    EXPECT_EQ(box->GetCheckState(), 0);
    EXPECT_EQ(ScenePixel(102, 102) & 0xFFFF00, red);
    // The handler saw the state from before each step: 0 on the click that checked the box, 1 on
    // the click that cleared it.
    EXPECT_EQ(statesAtClick, (std::vector<int>{0, 1}));
}

TEST_F(CheckboxTest, SetCheckStateOutsideTheLooksSelectsTheFirst)
{
    OCheckbox* const box = AddBox();
    const struct
    {
        // With two looks only 0 and 1 are valid, and 5, -1 and 2 all select 0. The 1 before 5 and
        // before -1 moves the box off state 0, so that the fall back to it is a real change.
        int index, expected;
    } cases[] = {{1, 1}, {5, 0}, {1, 1}, {-1, 0}, {2, 0}};
    for (const auto& c : cases) {
        box->SetCheckState(c.index);
        EXPECT_EQ(box->GetCheckState(), c.expected) << c.index;
        EXPECT_TRUE(box->CurrentLook()->visible);
        EXPECT_FALSE(box->frames[static_cast<std::size_t>(1 - c.expected)]->visible);
    }
}

TEST_F(CheckboxTest, FocusMovesToTheLookShownNow)
{
    OCheckbox* const box = AddBox();
    // The Tab key gives the focus to the look and not to the box around it, so a change of state
    // has to hand the focus on or the keyboard would be left on a hidden button.
    Key(VirtualKey::Tab);
    ASSERT_EQ(window->focus, box->CurrentLook());
    box->SetCheckState(1);
    EXPECT_EQ(window->focus, box->frames[1]);
    // Enter on the focused look clicks the box on to its next state.
    Key(VirtualKey::Enter);
    EXPECT_EQ(box->GetCheckState(), 0);
    EXPECT_EQ(window->focus, box->frames[0]);
}

TEST_F(CheckboxTest, RadioUseByTheWindow)
{
    std::vector<OCheckbox*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(AddBox());
        // The boxes are 30 high and start at y 100, 150 and 200, so the click at y 210 lands in
        // the third.
        boxes.back()->SetPosition(100, 100 + 50 * i, -1);
    }
    boxes[0]->SetCheckState(1);
    // The window keeps one box of the group checked: on a click it clears them all, and
    // the clicked one then moves on to checked.
    window->onEvent = [&](OGraph* source, int code) {
        if (code != OControl::eventClicked)
            return;
        for (OCheckbox* const box : boxes)
            box->SetCheckState(0);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), source), boxes.end());
    };
    // The handler sets all three boxes to 0 while the click is being reported; the third then
    // steps from 0 to 1. If the step came before the report, the handler would clear it again.
    Click(110, 210);
    EXPECT_EQ(boxes[2]->GetCheckState(), 1);
    EXPECT_EQ(boxes[0]->GetCheckState(), 0);
    EXPECT_EQ(boxes[1]->GetCheckState(), 0);
}

TEST_F(CheckboxTest, LooksThatAreNotLiveComeFromTheDefaultClip)
{
    // The checked look draws green, which only frames 3 and 4 have. The clear look's pressed face
    // holds one frame, so it stops short of the frames for the checked look instead of running to
    // the end of the clip.
    const std::string path = ClipFile("box.clp", {red, red, red, green, green, blue});
    auto* const box = new OCheckbox(nullptr, nullptr, true, path.c_str());
    ASSERT_EQ(box->count, 2);
    const auto* const clear = dynamic_cast<OButton*>(box->frames[0]);
    const auto* const checked = dynamic_cast<OButton*>(box->frames[1]);
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(clear->pressedFace->count, 1);
    EXPECT_EQ(checked->normalFace->count, 1);
    EXPECT_EQ(checked->pressedFace->count, 1);
    EXPECT_TRUE(clear->focusable);
    window->AddObject(box);
    EXPECT_EQ(ScenePixel(5, 5), red);
    box->SetCheckState(1);
    EXPECT_EQ(ScenePixel(5, 5), green);
}

} // namespace
