#include "FuzzWindow.h"
#include "Oclip.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzWindow scene;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    auto* clip = new OClip;
    if (!clip->LoadStream(stream, -1)) {
        clip->Release();
        return 0;
    }
    clip->rate = 1000;
    OGraph* copy = clip->Clone();
    // Frame scripts may release either clip as soon as it enters the window, so neither
    // pointer is used after that; the window's list tells what is still there.
    scene.window->AddObject(clip);
    scene.window->AddObject(copy);
    scene.window->Redraw(true);
    for (std::uint32_t t = 1; t <= 8 && !scene.window->objects.empty(); ++t) {
        scene.window->objects.front()->Tick(t);
        scene.window->Redraw(false);
    }
    scene.window->OnClientSize(96, 72);
    return 0;
}
