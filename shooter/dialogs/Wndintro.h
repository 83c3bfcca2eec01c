#pragma once

#include "Owindow.h"

#include <cstdint>

class OClip;

// Set when the intro window is gone: the start-up's message loop then opens the play
// window.
extern bool PlayWindowRequested;

// The splash window at start-up: a picture with a short animation and its two sounds. It
// closes by itself after 2.5 seconds, or at once at the first key or click.
class OWndIntro : public OWindow
{
public:
    static constexpr std::uint32_t showMs = 2500;

    OWndIntro(OWindow* owner, const TWindowCreation& creation) : OWindow(owner, creation) {}

    bool Create() override;
    bool DestroyScene() override;
    void Tick(std::uint32_t now) override;
    // The intro closes itself after its time.
    bool WantsTicks() const override { return !paused; }
    void OnKeyDown(int key, int x, int y) override;
    void OnKeyUp(int key, int x, int y) override;

    OClip* animation = nullptr;
    // The clock at the first tick; 0 until then.
    std::uint32_t startTime = 0;
    // A key or a mouse button went down on the intro; it closes when it comes up.
    bool pressed = false;

protected:
    ~OWndIntro() override = default;
};
