#pragma once

#include "ClipWriter.h"
#include "Obitmap.h"
#include "Ocontrol.h"
#include "Ograph.h"
#include "Oheadlessplatform.h"
#include "Owindow.h"
#include "ProgramFolder.h"
#include "Resources.h"
#include "Utf8.h"
#include "VirtualKeys.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// A window that writes down every control event it hears, with its source.
class TEventWindow : public OWindow
{
public:
    using OWindow::OWindow;

    void OnControlEvent(OGraph* control, int code) override
    {
        events.emplace_back(control, code);
        if (onEvent)
            onEvent(control, code);
    }

    // The codes heard from one control, and forgets everything heard.
    std::vector<int> CodesFrom(const OControl* control)
    {
        std::vector<int> codes;
        for (const auto& [source, code] : events)
            if (source == control)
                codes.push_back(code);
        events.clear();
        return codes;
    }

    std::vector<std::pair<OGraph*, int>> events;
    std::function<void(OGraph*, int)> onEvent;
};

// An 800 x 600 window on the headless platform, with input injected as the user gives it
// and handled at once. Clip files written by a test lie below the program folder, where
// the loaders look for them. Every scene object must be gone when the test ends.
class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        liveBefore = LiveObjects().Size();
        soundBefore = SoundsOn();
        folderName = "controls-fixtures-" + std::to_string(getpid());
        std::filesystem::create_directories(ProgramFolder() / folderName);
        OPlatform::SetCurrent(&platform);
        window = new TEventWindow(nullptr, {.clientWidth = 800,
                                            .clientHeight = 600,
                                            .frameStyle = 4,
                                            .placement = 15,
                                            .backColour = 0xFFFFFF});
        window->Create();
    }

    void TearDown() override
    {
        if (OWindow::IsLiveWindow(window))
            window->Close();
        OPlatform::SetCurrent(nullptr);
        SetSoundsOn(soundBefore);
        std::filesystem::remove_all(ProgramFolder() / folderName);
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    // A clip file of frames of one size, each of its own colour (0xRRGGBB), written
    // where the loaders find it; returns its resource name.
    std::string ClipFile(const std::string& name, const std::vector<std::uint32_t>& colours, int width = 60,
                         int height = 30, float rate = 0)
    {
        TClipBuilder clip;
        clip.SetRate(rate);
        for (const std::uint32_t colour : colours) {
            TImage image(width, height, colour);
            image.colourKey = colour ^ 0x808080;
            clip.AddFrame(clip.AddImage(image));
        }
        EXPECT_TRUE(clip.WriteClip(ProgramFolder() / folderName / name));
        return folderName + "\\" + name;
    }

    void Pump()
    {
        TPlatformEvent event;
        while (platform.WaitEvent(event, 0))
            if (event.kind != TEventKind::Quit)
                OWindow::HandleEvent(event);
    }

    void Send(TEventKind kind, int key, int x, int y)
    {
        platform.InjectEvent({.kind = kind, .window = window->PlatformWindow(), .key = key, .x = x, .y = y});
        Pump();
    }
    void MoveTo(int x, int y) { Send(TEventKind::MouseMove, 0, x, y); }
    void Press(int x, int y) { Send(TEventKind::ButtonDown, 1, x, y); }
    void Release(int x, int y) { Send(TEventKind::ButtonUp, 1, x, y); }
    void Click(int x, int y)
    {
        MoveTo(x, y);
        Press(x, y);
        Release(x, y);
    }
    // Presses and releases a key with the modifiers held.
    void Key(int key, std::initializer_list<int> modifiers = {})
    {
        for (const int modifier : modifiers)
            platform.SetKeyState(modifier, true);
        Send(TEventKind::KeyDown, key, 0, 0);
        Send(TEventKind::KeyUp, key, 0, 0);
        for (const int modifier : modifiers)
            platform.SetKeyState(modifier, false);
    }
    // Types a UTF-8 string, one code point per character message, as the platform
    // delivers typed text.
    void Type(const std::string& text)
    {
        for (std::size_t at = 0; at < text.size();) {
            const TUtf8Char c = Utf8CharAt(text, at);
            platform.InjectEvent(
                {.kind = TEventKind::Char, .window = window->PlatformWindow(), .character = c.codePoint});
            Pump();
            at += c.length;
        }
    }

    // The scene buffer's pixel at (x, y), 0xRRGGBB, after the pending changes are drawn.
    std::uint32_t ScenePixel(int x, int y)
    {
        window->Redraw(false);
        const std::uint8_t* p = window->sceneBuffer.RowFromTop(y) + x * 3;
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }

    OHeadlessPlatform platform;
    TEventWindow* window = nullptr;
    std::size_t liveBefore = 0;
    bool soundBefore = true;
    std::string folderName;
};
