#pragma once

#include "Obitmap.h"
#include "Ocontrol.h"
#include "Ograph.h"
#include "Oheadlessplatform.h"
#include "Owindow.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A bitmap of one colour (0xRRGGBB) whose colour key is a colour it does not use.
inline OBitmap* SolidBitmap(int width, int height, std::uint32_t colour)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(width, height, 24, colour ^ 0x808080);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap->pixels + static_cast<std::size_t>(y) * bitmap->stride + x * 3;
            p[0] = static_cast<std::uint8_t>(colour);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour >> 16);
        }
    return bitmap;
}

// A control that writes down what the window routes to it and otherwise behaves as the
// base control does.
class TProbeControl : public OControl
{
public:
    TProbeControl(double x, double y, double width, double height, bool canFocus)
    {
        SetPosition(x, y, 0);
        SetSize(width, height, 1);
        focusable = canFocus;
    }

    void OnMouseMove(int x, int y) override
    {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        OControl::OnMouseMove(x, y);
    }
    void OnKeyDown(int key, int x, int y) override
    {
        log.push_back("down " + std::to_string(key) + " " + std::to_string(x) + "," + std::to_string(y));
        OControl::OnKeyDown(key, x, y);
    }
    void OnKeyUp(int key, int x, int y) override
    {
        log.push_back("up " + std::to_string(key));
        OControl::OnKeyUp(key, x, y);
    }
    void OnChar(int ch) override { log.push_back("char " + std::to_string(ch)); }
    void CopyToClipboard() override { log.push_back("copy"); }
    void CutToClipboard() override { log.push_back("cut"); }
    void PasteFromClipboard() override { log.push_back("paste"); }

    std::vector<std::string> log;
};

// A window that writes down the control events it hears and may refuse to close.
class TProbeWindow : public OWindow
{
public:
    using OWindow::OWindow;

    void OnControlEvent(OGraph*, int code) override { events.push_back(code); }
    void QueryClose(bool* allow) override { *allow = allowClose; }

    std::vector<int> events;
    bool allowClose = true;
};

// Windows on the headless platform. Messages are handled only when the test pumps them,
// and the clock moves only when the test moves it. Every scene object must be gone when
// the test ends.
class HeadlessWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        liveBefore = LiveObjects().Size();
        OPlatform::SetCurrent(&platform);
        window = new TProbeWindow(nullptr, creation);
    }

    void TearDown() override
    {
        if (OWindow::IsLiveWindow(window))
            window->Close();
        OPlatform::SetCurrent(nullptr);
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    // Handles every message now waiting, as the message loop would; false when the quit
    // message came.
    bool Pump()
    {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0)) {
            if (event.kind == TEventKind::Quit)
                return false;
            OWindow::HandleEvent(event);
        }
        return true;
    }

    void Inject(TEventKind kind, int key, int x, int y, OWindow* to = nullptr)
    {
        platform.InjectEvent(
            {.kind = kind, .window = (to ? to : window)->PlatformWindow(), .key = key, .x = x, .y = y});
        Pump();
    }

    // Presses and releases a key with the modifiers held.
    void Chord(std::initializer_list<int> modifiers, int key)
    {
        for (const int modifier : modifiers)
            platform.SetKeyState(modifier, true);
        Inject(TEventKind::KeyDown, key, 0, 0);
        Inject(TEventKind::KeyUp, key, 0, 0);
        for (const int modifier : modifiers)
            platform.SetKeyState(modifier, false);
    }

    OHeadlessPlatform platform;
    // The fixture's window, and what a test's further windows start from.
    TWindowCreation creation{
        .clientWidth = 800, .clientHeight = 600, .frameStyle = 4, .placement = 15, .backColour = 0xFFFFFF};
    TProbeWindow* window = nullptr;
    std::size_t liveBefore = 0;
};
