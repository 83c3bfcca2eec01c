// OWindow: the software blitter. Fills, bitmap blits (plain, keyed, translucent and
// zoomed), scaling and text, all into the window's target buffer.

#include "Obitmap.h"
#include "Oplatform.h"
#include "Owindow.h"
#include "OwindowParts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

using WindowParts::View;

namespace {

// Copies one row of 24-bit pixels translucently: f is the share of the background that
// shows through, in 256ths.
void FadePixels(std::uint8_t* to, const std::uint8_t* from, int pixels, const TPixelKey& key, int f)
{
    for (int i = 0; i < pixels; ++i, to += 3, from += 3) {
        // A pixel that matches the key is skipped, so the background already in the target stays
        // as it is.
        if (key.IsTransparent(from))
            continue;
        // The weighted difference is added to the image's value: from 200, to 100 and f 128 give
        // 200 + (-12800 >> 8) = 150. With f from 0 to 255 the result stays between the two values,
        // so it fits a byte.
        for (int b = 0; b < 3; ++b)
            to[b] = static_cast<std::uint8_t>(from[b] + ((f * (to[b] - from[b])) >> 8));
    }
}

// The stored row of an image counted from its top.
std::uint8_t* ImageRow(const OBitmap& image, int y)
{
    // A bottom-up image keeps its top row last: with a height of 10, y 0 is stored row 9. y is not
    // checked here, so callers must keep it inside the image.
    const int stored = image.TopDown() ? y : image.ImageHeight() - 1 - y;
    return image.pixels + static_cast<std::size_t>(stored) * static_cast<std::size_t>(image.stride);
}

// Copies a span of pixel bytes. Most spans of sprites are short, and for those a few
// fixed 16-byte moves, overlapping in the middle and ending flush with the span, cost less
// than a call to memcpy that must first find out how long the span is. The two buffers
// never overlap each other.
void CopySpan(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes)
{
    const auto move16 = [to, from](std::size_t at) { std::memcpy(to + at, from + at, 16); };
    if (bytes > 128) {
        std::memcpy(to, from, bytes);
    } else if (bytes > 64) {
        // For 65 to 128 bytes, four moves cover the first 64 and four the last 64. At 100 bytes
        // the second group begins at 36, so bytes 36 to 63 are written twice with the same values.
        move16(0);
        move16(16);
        move16(32);
        move16(48);
        move16(bytes - 64);
        move16(bytes - 48);
        move16(bytes - 32);
        move16(bytes - 16);
    } else if (bytes > 32) {
        // The same scheme with two moves at each end: at 40 bytes the second pair begins at 8.
        move16(0);
        move16(16);
        move16(bytes - 32);
        move16(bytes - 16);
    } else if (bytes >= 16) {
        move16(0);
        move16(bytes - 16);
    } else if (bytes >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + bytes - 8, from + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + bytes - 4, from + bytes - 4, 4);
    } else if (bytes > 0) {
        // Callers pass whole pixels of 3 bytes, so the length that reaches this branch is 3: two
        // bytes, then the last one.
        std::memcpy(to, from, 2);
        to[bytes - 1] = from[bytes - 1];
    }
}

} // namespace

TPixelBuffer WindowParts::View(TSceneBuffer& buffer)
{
    // The result points at the buffer's own pixels, so it must not be kept across a Reset, which
    // may move them.
    return {buffer.pixels.data(), buffer.width, buffer.height, buffer.stride};
}

// Negative sizes count as zero. The pixels are zeroed, not filled with the background, so whoever
// calls this has to repaint the whole buffer, as OnClientSize does with Redraw(true).
void TSceneBuffer::Reset(int newWidth, int newHeight, std::uint32_t backColour)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    stride = DibStride(width, 24);
    pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    backgroundRow.resize(static_cast<std::size_t>(width) * 3);
    for (std::size_t i = 0; i < backgroundRow.size(); i += 3) {
        // The bytes go in from the highest of the three down: 0x112233 is stored as 0x11, 0x22,
        // 0x33.
        backgroundRow[i] = static_cast<std::uint8_t>(backColour >> 16);
        backgroundRow[i + 1] = static_cast<std::uint8_t>(backColour >> 8);
        backgroundRow[i + 2] = static_cast<std::uint8_t>(backColour);
    }
}

RectI OWindow::TargetRect(const RectI& sceneRect) const
{
    RectI r = sceneRect;
    if (IsZoomed()) {
        r.left = RoundPixel(sceneRect.left * zoomX);
        r.top = RoundPixel(sceneRect.top * zoomY);
        // The size is rounded by itself and added to the rounded corner, just as PlanBlit treats
        // dx and w, so a fill and a blit of the same scene area cover the same pixels.
        r.right = r.left + RoundPixel((sceneRect.right - sceneRect.left) * zoomX);
        r.bottom = r.top + RoundPixel((sceneRect.bottom - sceneRect.top) * zoomY);
    }
    const TSceneBuffer& target = IsZoomed() ? zoomBuffer : sceneBuffer;
    // Clipping waits until right and bottom are known, because they are counted from the unclipped
    // left and top. A rectangle outside the buffer comes out empty or inverted, which FillTarget
    // has to catch.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, target.width);
    r.bottom = std::min(r.bottom, target.height);
    return r;
}

void OWindow::FillTarget(const RectI& targetRect)
{
    // This must precede the cast below, where a negative width would become a huge byte count.
    if (targetRect.IsEmpty())
        return;
    TSceneBuffer& target = TargetBuffer();
    const std::size_t bytes = static_cast<std::size_t>(targetRect.right - targetRect.left) * 3;
    // Starting at the same column as the target keeps the copy inside backgroundRow, which is
    // exactly as long as the target's visible row.
    const std::uint8_t* const background =
        target.backgroundRow.data() + static_cast<std::size_t>(targetRect.left) * 3;
    for (int y = targetRect.top; y < targetRect.bottom; ++y)
        std::memcpy(target.RowFromTop(y) + static_cast<std::size_t>(targetRect.left) * 3, background, bytes);
}

void OWindow::FillBackground(const RectI& rect)
{
    FillTarget(TargetRect(rect));
}

// Picks the image whose pixels match the target one to one, and the key tolerance that goes with
// it. The two belong together: opacity and runs have to be asked of the returned image with this
// tolerance. The result may be null, which callers check.
OBitmap* OWindow::DrawnImage(OBitmap* bitmap, int& tolerance)
{
    if (!IsZoomed()) {
        tolerance = 2;
        return bitmap;
    }
    // Zoomed, images are copied from their scaled copies with a looser key.
    tolerance = 10;
    return bitmap->GetScaledCopy(bitmap->size.width * zoomX, bitmap->size.height * zoomY);
}

std::optional<OWindow::TBlitPlan> OWindow::PlanDraw(OBitmap* bitmap, const RectD& clip)
{
    const std::optional<TBlitRequest> request = bitmap->DrawRequest(clip);
    if (!request)
        return std::nullopt;
    // Source and destination get the same size, since a Draw never stretches; any zoom is already
    // in the scaled copy.
    return PlanBlit(bitmap, request->dx, request->dy, request->w, request->h, request->sx, request->sy,
                    request->w, request->h);
}

// Turns a blit in scene coordinates into one in target pixels, clipped so that CopyBlit can run
// without any bounds checks. Each cut is made on both the target and the image side, so the
// remaining pixels keep their places.
std::optional<OWindow::TBlitPlan> OWindow::PlanBlit(OBitmap* bitmap, int dx, int dy, int w, int h, int sx,
                                                    int sy, int sw, int sh)
{
    if (!bitmap)
        return std::nullopt;
    int tolerance = 0;
    bitmap = DrawnImage(bitmap, tolerance);
    if (!bitmap)
        return std::nullopt;
    // The source area is scaled as well, because it now refers to the scaled copy and not to the
    // original image.
    if (IsZoomed()) {
        dx = RoundPixel(dx * zoomX);
        dy = RoundPixel(dy * zoomY);
        w = RoundPixel(w * zoomX);
        h = RoundPixel(h * zoomY);
        sx = RoundPixel(sx * zoomX);
        sy = RoundPixel(sy * zoomY);
        sw = RoundPixel(sw * zoomX);
        sh = RoundPixel(sh * zoomY);
    }
    const TSceneBuffer& target = TargetBuffer();
    if (!bitmap->pixels || bitmap->BitCount() != 24 || target.stride <= 2 || bitmap->stride <= 2)
        return std::nullopt;

    // Clip to the target buffer, then to the image.
    if (dx + w > target.width) {
        // With a target 640 wide, dx 600 and w 100, the cut is 60 and 40 columns remain.
        const int cut = dx + w - target.width;
        w -= cut;
        sw -= cut;
    }
    if (dy + h > target.height) {
        const int cut = dy + h - target.height;
        h -= cut;
        sh -= cut;
    }
    if (dx < 0) {
        // What hangs over the left edge is skipped in the image: dx -5, sx 0 and w 20 become dx 0,
        // sx 5 and w 15. dx is cleared last because the lines before it still need it.
        sx -= dx;
        w += dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        sh += dy;
        dy = 0;
    }
    const int imageWidth = bitmap->ImageWidth();
    const int imageHeight = bitmap->ImageHeight();
    if (sx + sw > imageWidth) {
        const int cut = sx + sw - imageWidth;
        sw -= cut;
        w -= cut;
    }
    if (sy + sh > imageHeight) {
        const int cut = sy + sh - imageHeight;
        sh -= cut;
        h -= cut;
    }
    if (sx < 0) {
        // Columns left of the image do not exist, so the target start moves right instead: sx -3
        // puts image column 0 three pixels further on.
        dx -= sx;
        w += sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sh += sy;
        sy = 0;
    }
    // When the two sizes differ, the surplus is dropped; nothing is stretched here.
    const int columns = std::min(w, sw);
    const int rows = std::min(h, sh);
    // An area that misses the target or the image has been cut to zero or less by now and ends
    // here.
    if (columns <= 0 || rows <= 0 || dx < 0 || dy < 0 || dx + columns > target.width ||
        dy + rows > target.height || sx + columns > imageWidth || sy + rows > imageHeight)
        return std::nullopt;
    return TBlitPlan{bitmap, tolerance, dx, dy, sx, sy, columns, rows};
}

void OWindow::BlitBitmap(OBitmap* bitmap, int dx, int dy, int w, int h, int sx, int sy, int sw, int sh)
{
    if (const std::optional<TBlitPlan> plan = PlanBlit(bitmap, dx, dy, w, h, sx, sy, sw, sh))
        CopyBlit(*plan);
}

// Relies on the plan being in range, so the plan must be used while the target buffer and the
// image are still those it was made for.
void OWindow::CopyBlit(const TBlitPlan& plan)
{
    OBitmap& image = *plan.image;
    TSceneBuffer& target = TargetBuffer();
    // Only the low byte counts. Zero means no translucency and leads to the faster copies below.
    const int f = image.fade & 0xFF;
    if (f != 0) {
        const TPixelKey key(image.colourKey, plan.tolerance);
        for (int y = 0; y < plan.rows; ++y)
            FadePixels(target.RowFromTop(plan.dy + y) + static_cast<std::size_t>(plan.dx) * 3,
                       ImageRow(image, plan.sy + y) + static_cast<std::size_t>(plan.sx) * 3, plan.columns,
                       key, f);
        return;
    }
    const TOpaqueRuns& runs = image.OpaqueRuns(plan.tolerance);
    const bool topDown = image.TopDown();
    // Moving down the picture means going back in memory for a bottom-up image, and always for the
    // target.
    const std::ptrdiff_t fromStep = topDown ? image.stride : -static_cast<std::ptrdiff_t>(image.stride);
    const std::uint8_t* from = ImageRow(image, plan.sy);
    std::uint8_t* to = target.RowFromTop(plan.dy) + static_cast<std::size_t>(plan.dx) * 3;
    const std::size_t rowBytes = static_cast<std::size_t>(plan.columns) * 3;
    if (runs.whole) {
        // An image as wide as the target, with no row padding and stored bottom-up like
        // it, is copied with its rows as one block.
        if (!topDown && rowBytes == static_cast<std::size_t>(image.stride) && image.stride == target.stride) {
            // Both pointers stand at the top row, which has the highest address, so the block
            // starts rows - 1 rows earlier. Ten rows of 1920 bytes start 17280 bytes back and take
            // 19200.
            const std::size_t below = static_cast<std::size_t>(plan.rows - 1) * rowBytes;
            std::memcpy(to - below, from - below, below + rowBytes);
            return;
        }
        const std::uint8_t* start = from + static_cast<std::size_t>(plan.sx) * 3;
        for (int y = 0; y < plan.rows; ++y, start += fromStep, to -= target.stride)
            std::memcpy(to, start, rowBytes);
        return;
    }
    // Otherwise the opaque spans are copied whole: most rows of a sprite are one or two.
    std::size_t stored = static_cast<std::size_t>(topDown ? plan.sy : image.ImageHeight() - 1 - plan.sy);
    const std::ptrdiff_t toStep = -static_cast<std::ptrdiff_t>(target.stride);
    const int left = plan.sx;
    const int right = plan.sx + plan.columns;
    if (left == 0 && right == image.ImageWidth()) {
        // A sprite drawn whole, as most are: no span needs cutting.
        for (int y = 0; y < plan.rows; ++y, from += fromStep, to += toStep) {
            // The spans of a stored row run from its rowStart to that of the next row; equal
            // values mean a row with nothing to draw.
            const TOpaqueRuns::TSpan* span = runs.spans.data() + runs.rowStart[stored];
            const TOpaqueRuns::TSpan* const last = runs.spans.data() + runs.rowStart[stored + 1];
            for (; span != last; ++span)
                CopySpan(to + static_cast<std::size_t>(span->begin) * 3,
                         from + static_cast<std::size_t>(span->begin) * 3,
                         static_cast<std::size_t>(span->end - span->begin) * 3);
            // After stored row 0 of a bottom-up image this wraps around, but the loop ends before
            // the value is used.
            stored = topDown ? stored + 1 : stored - 1;
        }
        return;
    }
    for (int y = 0; y < plan.rows; ++y, from += fromStep, to += toStep) {
        const std::size_t last = runs.rowStart[stored + 1];
        for (std::size_t k = runs.rowStart[stored]; k < last; ++k) {
            // Spans count image columns, so they are cut to the planned ones and shifted by left:
            // with columns 10 to 30 planned, a span from 5 to 15 gives 10 to 15, drawn at target
            // offset 0.
            const int begin = std::max(runs.spans[k].begin, left);
            const int end = std::min(runs.spans[k].end, right);
            // A span outside the planned columns ends up inverted, and its length would wrap when
            // cast.
            if (begin < end)
                CopySpan(to + static_cast<std::size_t>(begin - left) * 3,
                         from + static_cast<std::size_t>(begin) * 3,
                         static_cast<std::size_t>(end - begin) * 3);
        }
        stored = topDown ? stored + 1 : stored - 1;
    }
}

void OWindow::ScaleInto(OBitmap* copy, OBitmap* from)
{
    if (!copy || !from || !copy->pixels || !from->pixels || copy->BitCount() != 24 || from->BitCount() != 24)
        return;
    const int toWidth = copy->ImageWidth();
    const int toHeight = copy->ImageHeight();
    const int fromWidth = from->ImageWidth();
    const int fromHeight = from->ImageHeight();
    if (toWidth <= 0 || toHeight <= 0 || fromWidth <= 0 || fromHeight <= 0)
        return;
    // Pixels of the colour key are stretched like any other, so that they stay
    // transparent in the copy, which carries the same key.
    for (int y = 0; y < toHeight; ++y) {
        // Takes the nearest source row at or above the exact position: 4 rows stretched to 6 are
        // read as 0, 0, 1, 2, 2, 3. The product is 64-bit so that it cannot overflow, and y below
        // toHeight keeps the result below fromHeight.
        const std::uint8_t* fromRow =
            ImageRow(*from, static_cast<int>(static_cast<std::int64_t>(y) * fromHeight / toHeight));
        std::uint8_t* toRow = ImageRow(*copy, y);
        for (int x = 0; x < toWidth; ++x) {
            const std::size_t column =
                static_cast<std::size_t>(static_cast<std::int64_t>(x) * fromWidth / toWidth);
            std::memcpy(toRow + static_cast<std::size_t>(x) * 3, fromRow + column * 3, 3);
        }
    }
}

int OWindow::MeasureText(std::string_view text, const TextFont& font)
{
    // Without a platform text measures zero. The font is not zoomed, so the width is in scene
    // units.
    OPlatform* const platform = OPlatform::Current();
    return platform ? platform->MeasureText(font, text).width : 0;
}

int OWindow::MeasureTextHeight(std::string_view text, const TextFont& font)
{
    OPlatform* const platform = OPlatform::Current();
    return platform ? platform->MeasureText(font, text).height : 0;
}

void OWindow::DrawText(const TSelectionColours& selection, std::string_view text, const TextFont& font, int x,
                       int y, const RectD* clip, int a, int b)
{
    // The lock is recursive, so a thread already inside Redraw can come through here.
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    if (text.empty() || !platform)
        return;
    TSceneBuffer& target = TargetBuffer();
    TextFont scaled = font;
    RectD area = clip ? *clip : RectD{0, 0, sceneWidth, sceneHeight};
    if (IsZoomed()) {
        // The clip is scaled with the text, so that a zoomed window still cuts text off
        // where its field ends and keeps it out of what lies in front.
        x = RoundPixel(x * zoomX);
        y = RoundPixel(y * zoomY);
        scaled.height = RoundPixel(font.height * zoomY);
        scaled.width = RoundPixel(font.width * zoomX);
        area = {area.left * zoomX, area.top * zoomY, area.right * zoomX, area.bottom * zoomY};
    }
    const RectI rounded = RoundRect(area);
    const TRectI limit{std::max(rounded.left, 0), std::max(rounded.top, 0),
                       std::min(rounded.right, target.width), std::min(rounded.bottom, target.height)};
    if (limit.IsEmpty())
        return;
    const int length = static_cast<int>(text.size());
    // a and b are byte offsets into text, in either order and possibly outside it: 7 and 2 in a
    // text of 5 give the range 2 to 5. Equal offsets leave the middle run empty.
    const int low = std::clamp(std::min(a, b), 0, length);
    const int high = std::clamp(std::max(a, b), 0, length);
    const std::uint32_t ink = static_cast<std::uint32_t>(font.colour);
    const TPixelBuffer view = View(target);
    int left = x;
    const auto run = [&](int from, int to, std::uint32_t colour, std::optional<std::uint32_t> back) {
        if (from >= to)
            return;
        const std::string_view part =
            text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        platform->DrawText(view, scaled, part, left, y, limit, colour, back);
        // The next run starts where this one ends, measured with the zoomed font it was drawn in.
        // The runs therefore have to be drawn from left to right.
        left += platform->MeasureText(scaled, part).width;
    };
    run(0, low, ink, std::nullopt);
    run(low, high, selection.textColour, selection.backColour);
    run(high, length, ink, std::nullopt);
}
