// A small window of the framework on the real platform, driven by the end-to-end test: a
// few animated drops from the game's clips, one of them flying and bouncing, a pointer
// sprite that follows the mouse, a button that shows a green mark when clicked, the R key
// that shows a red mark, a drag band along the top and Escape to close.
//
//   framework-demo CLIP...     clip names as the game writes them ("DAT\Balls\ball0.dat")

#include "Obitmap.h"
#include "Oclip.h"
#include "Ocontrol.h"
#include "Osdlplatform.h"
#include "Owindow.h"
#include "VirtualKeys.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A bitmap of one colour (0xRRGGBB).
OBitmap* Square(int side, std::uint32_t colour)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(side, side, 24, colour ^ 0x808080);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = bitmap->pixels + static_cast<std::size_t>(y) * bitmap->stride + x * 3;
            p[0] = static_cast<std::uint8_t>(colour);
            p[1] = static_cast<std::uint8_t>(colour >> 8);
            p[2] = static_cast<std::uint8_t>(colour >> 16);
        }
    return bitmap;
}

class ODemoWindow : public OWindow
{
public:
    explicit ODemoWindow(std::vector<std::string> clipNames)
        : OWindow(nullptr,
                  {.clientWidth = 400, .clientHeight = 300, .frameStyle = 4, .backColour = 0xFFFFFF}),
          names(std::move(clipNames))
    {}

    bool Create() override
    {
        double x = 40;
        for (const std::string& name : names) {
            OClip* const clip = AddClip(this, name);
            clip->SetPosition(x, 150, 0);
            drops.push_back(clip);
            x += 90;
        }
        if (!drops.empty()) {
            flying = drops.back();
            flying->SetPosition(0, 220, 0);
            flying->SetVelocity(4, 0, 0);
        }
        pointer = Square(10, 0x000000);
        pointer->SetPosition(-20, -20, -5);
        AddObject(pointer);
        clickMark = Square(40, 0x00C000);
        clickMark->SetPosition(20, 60, 0);
        clickMark->SetVisible(false);
        AddObject(clickMark);
        keyMark = Square(40, 0xC00000);
        keyMark->SetPosition(80, 60, 0);
        keyMark->SetVisible(false);
        AddObject(keyMark);
        auto* button = new OControl;
        button->AddFrame(Square(60, 0x2040C0));
        button->SetSize(60, 30, 1);
        button->SetPosition(300, 40, 0);
        AddObject(button);
        SetDragArea(0, 0, 400, 20);
        return OWindow::Create();
    }

    void Tick(std::uint32_t now) override
    {
        // The drops play their animation again and again; the flying one bounces.
        for (OClip* const drop : drops)
            if (IsLiveObject(drop) && drop->stopped && drop->count > 1) {
                drop->stopped = false;
                drop->ShowFrame(0, true);
            }
        if (IsLiveObject(flying) && (flying->relPos.x > 360 || flying->relPos.x < 0))
            flying->SetVelocity(-flying->velocity.x, 0, 0);
        OWindow::Tick(now);
    }

    void OnMouseMove(int x, int y) override
    {
        pointer->SetPosition(x - 5, y - 5, -5);
        OWindow::OnMouseMove(x, y);
        Redraw(false);
    }

    void OnKeyDown(int key, int x, int y) override
    {
        if (key == 'R')
            keyMark->SetVisible(true);
        if (key == VirtualKey::Escape)
            PostClose();
        OWindow::OnKeyDown(key, x, y);
        Redraw(false);
    }

    void OnControlEvent(OGraph*, int code) override
    {
        if (code == OControl::eventClicked)
            clickMark->SetVisible(true);
    }

private:
    std::vector<std::string> names;
    std::vector<OClip*> drops;
    OClip* flying = nullptr;
    OBitmap* pointer = nullptr;
    OBitmap* clickMark = nullptr;
    OBitmap* keyMark = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<OSdlPlatform> platform = OSdlPlatform::Open();
    if (!platform) {
        std::fputs("framework-demo needs a display to open its window on.\n", stderr);
        return 2;
    }
    OPlatform::SetCurrent(platform.get());
    auto* window = new ODemoWindow(std::vector<std::string>(argv + 1, argv + argc));
    if (window->createState != OWindow::createOk) {
        window->Close();
        return 2;
    }
    window->SetTitle("Framework demo");
    window->quitOnClose = true;
    try {
        if (!window->Create()) {
            window->Close();
            return 1;
        }
    } catch (const LoadFileError& error) {
        std::fprintf(stderr, "Could not read clip: %s\n", error.Path());
        window->Close();
        return 1;
    }
    const int code = OWindow::RunMessageLoop();
    OPlatform::SetCurrent(nullptr);
    return code;
}
