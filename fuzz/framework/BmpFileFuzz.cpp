/*
 * Loads the input as a bitmap and, when that succeeds, draws it in a small window and then resizes
 * the window.
 */
#include "FuzzWindow.h"
#include "Obitmap.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzWindow scene;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    auto* bitmap = new OBitmap;
    if (!bitmap->LoadBmp(stream)) {
        // No window holds the bitmap yet, so it is released here.
        bitmap->Release();
        return 0;
    }
    bitmap->SetPosition(-3.5, 2.5, 0);
    scene.window->AddObject(bitmap);
    scene.window->Redraw(true);
    scene.window->OnClientSize(96, 72);
    return 0;
}
