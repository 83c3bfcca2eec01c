// clipview: shows what the shooter's own loaders read from a clip file or a .bmp file.
//
//   clipview info FILE                       one JSON object describing the file
//   clipview sheet FILE OUT.png [--scale N]  a contact sheet of every frame
//
// A file that does not load gives one line on standard error and exit status 1.

#include "Obitmap.h"
#include "Oclip.h"
#include "ProgramFolder.h"
#include "SealedFile.h"

#include <algorithm>
#include <cairo.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int maxScale = 16;
// cairo's limit for the side of an image surface.
constexpr int maxSheetSide = 32767;

int Usage()
{
    std::fprintf(stderr, "usage: clipview info FILE\n       clipview sheet FILE OUT.png [--scale N]\n");
    return 2;
}

// Releases a scene object when it goes out of scope.
struct ReleaseObject
{
    void operator()(OGraph* object) const { object->Release(); }
};
using SceneObject = std::unique_ptr<OGraph, ReleaseObject>;

// The file name as the loaders take it: relative to the program's folder, where every
// resource name starts.
std::string LoaderName(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return std::filesystem::relative(absolute, ProgramFolder(), error).generic_string();
}

bool StartsWithBM(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char start[2] = {};
    return in.read(start, 2) && start[0] == 'B' && start[1] == 'M';
}

// Loads FILE with the framework's loaders; prints the failure and returns null if it
// does not load.
SceneObject Load(const char* file)
{
    const std::filesystem::path path(file);
    // Only a plain file is a clip or a bitmap: a folder, a device such as /dev/zero or a pipe
    // would never end or never start. Opened without waiting for a pipe's writer.
    const int descriptor = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info = {};
    const bool plain = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (descriptor >= 0)
        close(descriptor);
    if (!plain) {
        std::fprintf(stderr, "clipview: cannot load %s: %s\n", file,
                     descriptor < 0 ? "cannot open the file" : "not a plain file");
        return nullptr;
    }
    const bool bitmap = StartsWithBM(path);
    SceneObject object(bitmap ? static_cast<OGraph*>(new OBitmap) : static_cast<OGraph*>(new OClip));
    if (!object->LoadFile(LoaderName(path))) {
        std::fprintf(stderr, "clipview: cannot load %s: %s\n", file,
                     bitmap ? "not a readable .bmp file" : "not a readable clip file");
        return nullptr;
    }
    return object;
}

// A number as JSON: whole numbers as integers, others in their shortest exact form.
std::string Number(double value)
{
    if (!std::isfinite(value))
        return "null";
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FrameJson(const OGraph& frame)
{
    const auto* image = dynamic_cast<const OBitmap*>(&frame);
    std::string json = "{\"x\":" + Number(frame.relPos.x) + ",\"y\":" + Number(frame.relPos.y) +
                       ",\"z\":" + Number(frame.relPos.z) + ",\"width\":" + Number(frame.size.width) +
                       ",\"height\":" + Number(frame.size.height) +
                       ",\"bits\":" + std::to_string(image ? image->BitCount() : 0) +
                       ",\"colourKey\":" + std::to_string(frame.colourKey) +
                       ",\"shares\":" + (IsLiveObject(frame.source) ? "true" : "false") + ",\"script\":[";
    for (std::size_t i = 0; i < frame.script.size(); ++i)
        json += (i ? "," : "") + std::to_string(frame.script[i]);
    return json + "]}";
}

int Info(const char* file)
{
    const SceneObject object = Load(file);
    if (!object)
        return 1;
    std::string json;
    if (const auto* clip = dynamic_cast<const OClip*>(object.get())) {
        json = "{\"kind\":\"clip\",\"rate\":" + std::to_string(clip->rate) +
               ",\"width\":" + Number(clip->size.width) + ",\"height\":" + Number(clip->size.height) +
               ",\"depth\":" + Number(clip->size.depth) + ",\"frames\":[";
        for (std::size_t i = 0; i < clip->frames.size(); ++i)
            json += (i ? "," : "") + FrameJson(*clip->frames[i]);
        json += "]}";
    } else {
        const auto& bitmap = static_cast<const OBitmap&>(*object);
        json = "{\"kind\":\"bitmap\",\"width\":" + Number(bitmap.size.width) +
               ",\"height\":" + Number(bitmap.size.height) +
               ",\"bits\":" + std::to_string(bitmap.BitCount()) +
               ",\"colourKey\":" + std::to_string(bitmap.colourKey) + "}";
    }
    std::printf("%s\n", json.c_str());
    return 0;
}

// The stored value of the pixel at (x, y) from the top left, and its colour as
// red * 65536 + green * 256 + blue.
struct TPixel
{
    std::uint32_t stored;
    std::uint32_t colour;
};

TPixel PixelAt(const OBitmap& image, int x, int y)
{
    const int row = image.TopDown() ? y : image.ImageHeight() - 1 - y;
    const std::uint8_t* line =
        image.pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.stride);
    const int bits = image.BitCount();
    const std::uint8_t* p = line + static_cast<std::size_t>(x) * static_cast<std::size_t>((bits + 7) / 8);
    const auto expand = [](std::uint32_t value, int width) {
        return width <= 0 ? 0u : value * 255 / ((1u << width) - 1);
    };
    switch (bits) {
    case 32:
    case 24: {
        const std::uint32_t colour = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
        return {bits == 32 ? colour | (static_cast<std::uint32_t>(p[3]) << 24) : colour, colour};
    }
    case 16:
    case 15: {
        // A 15-bit row is as long as 15 bits per pixel make it (the loader's row length), so
        // its pixels are packed: pixel x is bits 15x to 15x + 14 of the row, lowest first.
        // Reading two bytes per pixel would run past the end of the row.
        std::uint32_t value = 0;
        if (bits == 16) {
            value = p[0] | (p[1] << 8);
        } else {
            const std::size_t bit = static_cast<std::size_t>(x) * 15;
            const std::uint8_t* first = line + bit / 8;
            const unsigned shift = bit % 8;
            std::uint32_t window = first[0] | (first[1] << 8);
            if (shift > 1)
                window |= static_cast<std::uint32_t>(first[2]) << 16;
            value = (window >> shift) & 0x7FFF;
        }
        const int green = bits == 16 ? 6 : 5;
        const std::uint32_t blue = expand(value & 31, 5);
        const std::uint32_t g = expand((value >> 5) & ((1u << green) - 1), green);
        const std::uint32_t red = expand((value >> (5 + green)) & 31, 5);
        return {value, (red << 16) | (g << 8) | blue};
    }
    default: {
        // 1, 4 and 8 bits: palette indexes, read most significant bits first.
        const int perByte = 8 / bits;
        const std::uint8_t byte = line[x / perByte];
        const int shift = 8 - bits * (x % perByte + 1);
        const std::uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        const std::uint8_t* palette = image.Palette();
        if (!palette || index >= image.header->clrUsed)
            return {index, index * 0x010101u};
        const std::uint8_t* entry = palette + index * 4;
        return {index, entry[0] | (entry[1] << 8) | (static_cast<std::uint32_t>(entry[2]) << 16)};
    }
    }
}

struct TSurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct TContextDeleter
{
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

void DrawFrame(cairo_surface_t* surface, const OBitmap& image, int left, int top, int scale)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int surfaceStride = cairo_image_surface_get_stride(surface);
    const int surfaceWidth = cairo_image_surface_get_width(surface);
    const int surfaceHeight = cairo_image_surface_get_height(surface);
    for (int y = 0; y < image.ImageHeight(); ++y)
        for (int x = 0; x < image.ImageWidth(); ++x) {
            const TPixel pixel = PixelAt(image, x, y);
            if (pixel.stored == image.colourKey)
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int sx = left + x * scale + dx;
                    const int sy = top + y * scale + dy;
                    if (sx < 0 || sy < 0 || sx >= surfaceWidth || sy >= surfaceHeight)
                        continue;
                    auto* target = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(sy) *
                                                                               surfaceStride) +
                                   sx;
                    *target = 0xFF000000u | pixel.colour;
                }
        }
    cairo_surface_mark_dirty(surface);
}

int Sheet(const char* file, const char* output, int scale)
{
    const SceneObject object = Load(file);
    if (!object)
        return 1;
    std::vector<const OGraph*> frames;
    if (const auto* clip = dynamic_cast<const OClip*>(object.get()))
        frames.assign(clip->frames.begin(), clip->frames.end());
    else
        frames.push_back(object.get());

    constexpr int margin = 8;
    constexpr int labelHeight = 16;
    constexpr int minCellWidth = 120;
    // Sizes and positions come from the file; anything outside a sheet's reach is refused
    // before it is turned into pixels.
    const auto onSheet = [scale](double value) {
        return std::isfinite(value) && std::fabs(value) * scale <= maxSheetSide;
    };
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i] != object.get() && (!onSheet(frames[i]->relPos.x) || !onSheet(frames[i]->relPos.y))) {
            std::fprintf(stderr, "clipview: frame %zu of %s lies at %g, %g, outside any sheet\n", i, file,
                         frames[i]->relPos.x, frames[i]->relPos.y);
            return 1;
        }
    if (!onSheet(object->size.width) || !onSheet(object->size.height)) {
        std::fprintf(stderr, "clipview: %s is %g x %g, too large for a sheet\n", file, object->size.width,
                     object->size.height);
        return 1;
    }
    const int contentWidth = std::max(1, static_cast<int>(std::ceil(object->size.width))) * scale;
    const int contentHeight = std::max(1, static_cast<int>(std::ceil(object->size.height))) * scale;
    const int cellWidth = std::max(contentWidth, minCellWidth) + margin;
    const int cellHeight = contentHeight + labelHeight + margin;
    const int cells = std::max<int>(1, static_cast<int>(frames.size()));
    const int columns = std::max(1, std::min(cells, static_cast<int>(std::ceil(std::sqrt(cells)))));
    const int rows = (cells + columns - 1) / columns;
    const std::int64_t sheetWidth = static_cast<std::int64_t>(columns) * cellWidth + margin;
    const std::int64_t sheetHeight = static_cast<std::int64_t>(rows) * cellHeight + margin;
    if (sheetWidth > maxSheetSide || sheetHeight > maxSheetSide) {
        std::fprintf(stderr, "clipview: the sheet of %s would be too large; try a smaller --scale\n", file);
        return 1;
    }

    const std::unique_ptr<cairo_surface_t, TSurfaceDeleter> surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(sheetWidth), static_cast<int>(sheetHeight)));
    const std::unique_ptr<cairo_t, TContextDeleter> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 0.25, 0.25, 0.25);
    cairo_paint(cr.get());
    cairo_select_font_face(cr.get(), "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), 11);

    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int left = margin + static_cast<int>(i % columns) * cellWidth;
        const int top = margin + static_cast<int>(i / columns) * cellHeight;
        // The clip's area as a checkerboard, so transparent pixels show.
        constexpr int square = 8;
        for (int y = 0; y < contentHeight; y += square)
            for (int x = 0; x < contentWidth; x += square) {
                const double shade = ((x / square + y / square) % 2) ? 0.8 : 0.95;
                cairo_set_source_rgb(cr.get(), shade, shade, shade);
                cairo_rectangle(cr.get(), left + x, top + y, std::min(square, contentWidth - x),
                                std::min(square, contentHeight - y));
                cairo_fill(cr.get());
            }
        const OGraph& frame = *frames[i];
        if (const auto* image = dynamic_cast<const OBitmap*>(&frame); image && image->pixels) {
            const bool own = &frame == object.get();
            const int x = own ? 0 : static_cast<int>(std::lround(frame.relPos.x)) * scale;
            const int y = own ? 0 : static_cast<int>(std::lround(frame.relPos.y)) * scale;
            cairo_surface_flush(surface.get());
            DrawFrame(surface.get(), *image, left + x, top + y, scale);
        }
        std::string label = std::to_string(i);
        if (!frame.script.empty()) {
            label += ":";
            for (const std::int32_t command : frame.script)
                label += " " + std::to_string(command);
        }
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_move_to(cr.get(), left, top + contentHeight + labelHeight - 4);
        cairo_show_text(cr.get(), label.c_str());
    }
    cairo_surface_flush(surface.get());
    // The picture is made in memory and replaces the output whole, so a full disk never
    // leaves a cut-off picture where a good one was.
    std::vector<std::uint8_t> png;
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::vector<std::uint8_t>*>(closure)->insert(
            static_cast<std::vector<std::uint8_t>*>(closure)->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface.get(), append, &png) != CAIRO_STATUS_SUCCESS ||
        !WriteOutputFile(output, png)) {
        std::fprintf(stderr, "clipview: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "info") == 0)
        return Info(argv[2]);
    if ((argc == 4 || argc == 6) && std::strcmp(argv[1], "sheet") == 0) {
        int scale = 1;
        if (argc == 6) {
            const char* text = argv[5];
            const auto result = std::from_chars(text, text + std::strlen(text), scale);
            if (std::strcmp(argv[4], "--scale") != 0 || result.ec != std::errc() || *result.ptr != '\0' ||
                scale < 1 || scale > maxScale)
                return Usage();
        }
        const int status = Sheet(argv[2], argv[3], scale);
        // Hands back the font caches cairo and fontconfig keep for the process, so that
        // leak checkers see a clean exit.
        cairo_debug_reset_static_data();
        FcFini();
        return status;
    }
    return Usage();
}
