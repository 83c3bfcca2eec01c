// Arbitrary bytes as a language file: loading and looking up every key must never fail,
// and no caption may carry a line break.
#include "LngU.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A program folder of its own in memory-backed storage, removed when the process ends.
struct ScratchFolder
{
    std::filesystem::path path;
    ScratchFolder()
    {
        path = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path /= "quorrel-language-fuzz-" + std::to_string(getpid());
        std::filesystem::create_directories(path / "Languages");
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& Folder()
{
    static const ScratchFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(Folder() / "Languages" / "English.lng", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TLngU language(Folder());
    if (!language.Load("languages\\english.LNG"))
        std::abort();
    for (int key = 1; key <= 22; ++key) {
        const std::string value = language.Value("S" + std::to_string(key));
        if (value.find('\n') != std::string::npos)
            std::abort();
    }
    if (language.LanguageNames().size() != 1)
        std::abort();
    return 0;
}
