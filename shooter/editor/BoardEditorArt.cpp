/*
 * Draws the editor's pictures pixel by pixel into 24-bit bitmaps and widens edit fields. The
 * plates, cells, rings and swatch each hand DrawnBitmap a function from pixel position to colour,
 * and it turns those colours into bytes. StretchField instead copies pixels out of a field's
 * present frames and swaps new bitmaps in. Both ways find their rows through RowOf, so the drawing
 * code can count y from the top whatever the storage order.
 */
#include "BoardEditorArt.h"

#include "Board.h"
#include "Obitmap.h"
#include "Ocontrol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace EditorArt {

namespace {

// Rows may be stored from either end: in a bottom-up bitmap 10 high, y = 0 is stored row 9. The
// caller keeps y within 0 and height - 1.
std::uint8_t* RowOf(OBitmap* bitmap, int y)
{
    const int h = std::abs(bitmap->ImageHeight());
    return bitmap->pixels + static_cast<std::size_t>(bitmap->TopDown() ? y : h - 1 - y) *
                                static_cast<std::size_t>(bitmap->stride);
}

// Whether (x, y) lies inside a w x h rectangle with corners rounded by radius, inset by inset.
bool InsideRounded(int x, int y, int w, int h, int radius, int inset)
{
    // The radius shrinks with the inset, so both outlines share their corner centres: radius 9
    // with inset 3 leaves 6, and inset + r is 9 either way.
    const int r = std::max(radius - inset, 0);
    if (x < inset || y < inset || x > w - 1 - inset || y > h - 1 - inset)
        return false;
    const int left = inset + r;
    const int right = w - 1 - inset - r;
    const int top = inset + r;
    const int bottom = h - 1 - inset - r;
    // dx and dy are zero along the straight sides, so the circle test cuts only the corners. With
    // r = 9 and no inset, pixel (0, 0) gives 81 + 81 > 81 and is out, while (3, 3) gives 72 and is
    // in.
    const int dx = x < left ? left - x : x > right ? x - right : 0;
    const int dy = y < top ? top - y : y > bottom ? y - bottom : 0;
    return dx * dx + dy * dy <= r * r;
}

// The paper's grain: a faint, fixed speckle, so that a sheet is not one flat colour.
std::uint32_t Grain(std::uint32_t colour, int x, int y)
{
    const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
    const int shade = static_cast<int>(hash % 97u) < 6 ? -10 : 0;
    const auto channel = [shade](std::uint32_t value) {
        // The floor is 1, not 0, so that darkening cannot yield the black that stands for a clear
        // pixel.
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value) + shade, 1, 255));
    };
    return channel(colour >> 16 & 0xFF) << 16 | channel(colour >> 8 & 0xFF) << 8 | channel(colour & 0xFF);
}

// Whether (x, y) lies on a dashed circle about (cx, cy).
bool OnDashedCircle(double x, double y, double cx, double cy, double radius)
{
    const double distance = std::hypot(x - cx, y - cy);
    if (std::abs(distance - radius) > 0.7)
        return false;
    // The angle, moved to 0..2 pi, is cut into 24 sectors of 15 degrees, of which the even ones
    // are drawn.
    const double turn = std::atan2(y - cy, x - cx) + std::numbers::pi;
    return static_cast<int>(turn / (2 * std::numbers::pi) * 24) % 2 == 0;
}

// A frame may borrow its pixels from another bitmap through source; that one is then taken. Null
// comes back for anything without 24-bit pixels, since StretchField steps three bytes a pixel.
OBitmap* ImageOf(OGraph* frame)
{
    auto* bitmap = dynamic_cast<OBitmap*>(frame);
    if (bitmap && IsLiveObject(bitmap->source))
        bitmap = dynamic_cast<OBitmap*>(bitmap->source);
    return bitmap && bitmap->pixels && bitmap->BitCount() == 24 ? bitmap : nullptr;
}

} // namespace

OBitmap* DrawnBitmap(int width, int height, const std::function<std::uint32_t(int x, int y)>& colourAt)
{
    auto* const bitmap = new OBitmap;
    // Black is the colour key: what is not drawn stays clear.
    bitmap->CreateBlank(width, height, 24, 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* const row = RowOf(bitmap, y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = colourAt(x, y);
            row[x * 3] = static_cast<std::uint8_t>(colour & 0xFF);
            row[x * 3 + 1] = static_cast<std::uint8_t>(colour >> 8 & 0xFF);
            row[x * 3 + 2] = static_cast<std::uint8_t>(colour >> 16 & 0xFF);
        }
    }
    bitmap->PixelsChanged();
    return bitmap;
}

OBitmap* Plate(int width, int height)
{
    constexpr int radius = 9;
    constexpr int edge = 3;
    constexpr int shadow = 3;
    constexpr std::uint32_t shadowColour = 0x4A3020;
    const int w = width - shadow;
    const int h = height - shadow;
    return DrawnBitmap(width, height, [w, h](int x, int y) -> std::uint32_t {
        // Tested from the inside out, the first match wins: paper, its edge, then the same shape
        // moved 3 right and down as the shadow.
        if (InsideRounded(x, y, w, h, radius, edge))
            return Grain(paper, x, y);
        if (InsideRounded(x, y, w, h, radius, 0))
            return paperEdge;
        if (InsideRounded(x - shadow, y - shadow, w, h, radius, 0))
            return shadowColour;
        return 0;
    });
}

OBitmap* PanelPaper(int width, int height)
{
    return DrawnBitmap(width, height, [](int x, int y) { return Grain(0xF2EDE1, x, y); });
}

OBitmap* EmptyCells()
{
    constexpr double cell = Board::cellSize;
    const int width = Board::columns * Board::cellSize + Board::cellSize / 2;
    const int height = Board::rows * Board::cellSize;
    return DrawnBitmap(width, height, [cell](int x, int y) -> std::uint32_t {
        const int row = y / Board::cellSize;
        const double shift = row % 2 == 1 ? cell / 2 : 0;
        // The cast cuts towards zero, so a pixel just left of a shifted row also gets column 0;
        // the x < shift test is what keeps it clear.
        const int column = static_cast<int>((x - shift) / cell);
        if (x < shift || column >= Board::columns)
            return 0;
        const double cx = shift + column * cell + cell / 2 - 0.5;
        const double cy = row * cell + cell / 2 - 0.5;
        return OnDashedCircle(x, y, cx, cy, 11.5) ? 0xC9BBA3 : 0;
    });
}

OBitmap* Ring(int size)
{
    const double centre = size / 2.0 - 0.5;
    const double outer = size / 2.0;
    // For size 38 the centre is 18.5 and the outer radius 19: the coloured band runs from 16 to
    // 19, a white line from 15 to 16, and the rest is clear.
    return DrawnBitmap(size, size, [centre, outer](int x, int y) -> std::uint32_t {
        const double distance = std::hypot(x - centre, y - centre);
        if (distance <= outer && distance >= outer - 3)
            return ring;
        if (distance < outer - 3 && distance >= outer - 4)
            return 0xFFFFFF;
        return 0;
    });
}

OBitmap* EraserSwatch()
{
    constexpr int size = Board::cellSize;
    return DrawnBitmap(size, size, [](int x, int y) -> std::uint32_t {
        const double c = size / 2.0 - 0.5;
        const double distance = std::hypot(x - c, y - c);
        if (distance > 13)
            return 0;
        // A red stroke from top right to bottom left, as on an eraser's sign.
        if (std::abs((x - c) + (y - c)) <= 1.5 && distance <= 11)
            return 0xC8402C;
        if (distance >= 11.5)
            return 0x9A8A70;
        return 0xFFFFFF;
    });
}

void StretchField(OEdit* field, int width)
{
    constexpr int edge = 12;
    for (OClip* const face : {field->normalFace, field->hoverFace, field->pressedFace}) {
        if (!IsLiveObject(face))
            continue;
        for (OGraph*& frame : face->frames) {
            OBitmap* const image = ImageOf(frame);
            if (!image)
                continue;
            const int sourceWidth = image->ImageWidth();
            const int height = std::abs(image->ImageHeight());
            auto* const made = new OBitmap;
            made->CreateBlank(width, height, 24, image->colourKey);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* const from = RowOf(image, y);
                std::uint8_t* const to = RowOf(made, y);
                for (int x = 0; x < width; ++x) {
                    // The outer 12 columns on each side are copied as they are and the source's
                    // middle column fills the rest. From a source 100 wide to 246, x = 240 reads
                    // column 94 and x = 100 reads column 50.
                    const int sx = x < edge            ? x
                                   : x >= width - edge ? sourceWidth - (width - x)
                                                       : sourceWidth / 2;
                    std::copy_n(from + sx * 3, 3, to + x * 3);
                }
            }
            made->PixelsChanged();
            made->SetPosition(frame->relPos.x, frame->relPos.y, frame->relPos.z);
            made->SetVisible(frame->visible);
            made->parent = face;
            // The new bitmap takes the old one's place before the old one is released, so that the
            // face does not hold a released frame; the pixels have been copied by then.
            OGraph* const old = frame;
            old->SetVisible(false);
            old->parent = nullptr;
            frame = made;
            old->Release();
        }
        face->SetSize(width, face->size.height, face->size.depth);
    }
    field->SetSize(width, field->size.height, field->size.depth);
    if (OGroup* const caption = field->captionGroup; IsLiveObject(caption))
        caption->SetSize(width - 16, field->size.height - 10, caption->size.depth);
}

} // namespace EditorArt
