#include "ProgramFolder.h"
#include "TextEngine.h"
#include "TextEngineModule.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// Stands in when the module cannot be loaded: text has no extent and draws nothing, as
// for a font that cannot be had, and the game stays playable by its pictures.
class TNoText final : public TTextEngine
{
public:
    TSize Measure(const TextFont&, std::string_view) override { return {}; }
    void Draw(const TPixelBuffer&, const TextFont&, std::string_view, int, int, const TRectI&, std::uint32_t,
              std::optional<std::uint32_t>) override
    {}
};

} // namespace

std::unique_ptr<TTextEngine> NewTextEngine()
{
    // Beside the program in the build, in the game's private library folder when installed.
    const std::filesystem::path program = ProgramFolder();
    const std::filesystem::path places[] = {program / TextModuleName, program / ".." / "lib" / "games" /
                                                                          "drizzlewick" / TextModuleName};
    std::string reasons;
    for (const std::filesystem::path& place : places) {
        // Its libraries' symbols stay its own. It is never unloaded: the engine's code and
        // the font libraries' exit handlers live in it.
        void* const module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* const error = dlerror();
            reasons += std::string("\n  ") + (error != nullptr ? error : place.string());
            continue;
        }
        if (const auto create = reinterpret_cast<TNewTextEngine>(dlsym(module, NewTextEngineName)))
            return std::unique_ptr<TTextEngine>(create());
        reasons += "\n  " + place.string() + ": no " + NewTextEngineName;
        dlclose(module);
    }
    std::fprintf(stderr, "drizzlewick: cannot load the text module, so no text is shown:%s\n",
                 reasons.c_str());
    return std::make_unique<TNoText>();
}
