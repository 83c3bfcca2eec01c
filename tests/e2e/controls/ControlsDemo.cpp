// The controls on the real platform, driven by the end-to-end test: a button that shows a
// green mark when clicked, a check box, and an edit field, all made from the game's art.
// Escape closes the window; the program then writes what the controls hold to the file
// named by its first argument. A second argument is the field's first text.
//
//   controls-demo REPORT [TEXT]

#include "Obitmap.h"
#include "Ocontrol.h"
#include "Osdlplatform.h"
#include "Owindow.h"
#include "VirtualKeys.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

class ODemoWindow : public OWindow
{
public:
    ODemoWindow()
        : OWindow(nullptr, {.clientWidth = 400, .clientHeight = 300, .frameStyle = 4, .backColour = 0xFFFFFF})
    {}

    bool Create() override
    {
        button = new OButton("Go", "DAT\\Buttons\\def_btn.dat", 0, 1, 2, true, "CLP\\def_btn.clp");
        button->SetPosition(20, 20, -1);
        AddObject(button);
        clickMark = new OBitmap;
        clickMark->CreateBlank(40, 40, 24, 0xFFFFFF);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                clickMark->pixels[static_cast<std::size_t>(y) * clickMark->stride + x * 3 + 1] = 0xC0;
        clickMark->SetPosition(300, 20, 0);
        clickMark->SetVisible(false);
        AddObject(clickMark);
        box = new OCheckbox(new OButton("", "DAT\\obj\\chk1.dat", 0, 1, 1, true, "CLP\\def_btn.clp"),
                            new OButton("", "DAT\\obj\\chk2.dat", 0, 1, 1, true, "CLP\\def_btn.clp"), true,
                            "CLP\\def_cbox.clp");
        box->SetPosition(20, 120, -1);
        AddObject(box);
        edit = new OEdit(fieldText.c_str(), "DAT\\obj\\edit.dat", 0, 1, 1, true, "CLP\\def_edit.clp");
        edit->SetPosition(100, 200, -1);
        AddObject(edit);
        return OWindow::Create();
    }

    void OnKeyDown(int key, int x, int y) override
    {
        if (key == VirtualKey::Escape)
            PostClose();
        OWindow::OnKeyDown(key, x, y);
    }

    void OnControlEvent(OGraph* control, int code) override
    {
        if (control == button && code == OControl::eventClicked) {
            ++clicks;
            clickMark->SetVisible(true);
        }
    }

    bool DestroyScene() override
    {
        std::ofstream out(reportPath);
        out << "clicks=" << clicks << "\ncheck=" << box->GetCheckState() << "\ntext=" << edit->GetText()
            << "\ncaret=" << edit->GetCaret() << "\n";
        return OWindow::DestroyScene();
    }

    std::string reportPath;
    std::string fieldText;

private:
    OButton* button = nullptr;
    OCheckbox* box = nullptr;
    OEdit* edit = nullptr;
    OBitmap* clickMark = nullptr;
    int clicks = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: controls-demo REPORT [TEXT]\n", stderr);
        return 2;
    }
    const std::unique_ptr<OSdlPlatform> platform = OSdlPlatform::Open();
    if (!platform) {
        std::fputs("controls-demo needs a display to open its window on.\n", stderr);
        return 2;
    }
    OPlatform::SetCurrent(platform.get());
    auto* window = new ODemoWindow;
    window->reportPath = argv[1];
    if (argc == 3)
        window->fieldText = argv[2];
    if (window->createState != OWindow::createOk) {
        window->Close();
        return 2;
    }
    window->SetTitle("Controls demo");
    window->quitOnClose = true;
    if (!window->Create()) {
        window->Close();
        return 1;
    }
    const int code = OWindow::RunMessageLoop();
    OPlatform::SetCurrent(nullptr);
    return code;
}
