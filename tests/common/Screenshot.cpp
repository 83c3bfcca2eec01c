/*
 * Takes a picture of an X display by running the import program into a scratch PPM file, then
 * loads that file into memory and deletes it. A failed start, a non-zero exit or an unexpected
 * header gives no picture.
 */
#include "Screenshot.h"

#include "Process.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace harness {

bool Near(std::uint32_t pixel, std::uint32_t colour, int tolerance)
{
    // Blue, green and red are compared in turn; the top byte plays no part. With tolerance 8,
    // 0x284060 is near 0x204060, 0x294060 is not.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

std::optional<TScreenshot> ReadScreenshot(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maximum = 0;
    TScreenshot shot;
    in >> magic >> shot.width >> shot.height >> maximum;
    // Exactly one separator byte precedes the pixels; skipping whitespace here could swallow pixel
    // bytes.
    in.get();
    if (magic != "P6" || maximum != 255)
        return std::nullopt;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    fs::remove(file);
    return shot;
}

std::optional<TScreenshot> Screenshot(const std::string& prefix, const std::string& display)
{
    const fs::path file = fs::temp_directory_path() / (prefix + std::to_string(getpid()) + ".ppm");
    TStartOptions options;
    if (!display.empty())
        options.environment = {{"DISPLAY", display}};
    TChild import({"import", "-window", "root", "-depth", "8", "ppm:" + file.string()}, options);
    if (!import.Started() || import.WaitForEnd() != 0)
        return std::nullopt;
    return ReadScreenshot(file);
}

} // namespace harness
