/*
 * Maps between a scene and the window that shows it at some scale, and paints the scaled picture.
 * Scaled derives the window's size from a scale, while Fit derives the scale and the centring
 * margins from a given window; ToScene and ToWindow then convert points and rectangles with those
 * values. ScaleToScreen uses ToWindow to find what each changed scene rectangle covers, and fills
 * it by repeating pixels at a whole scale or by blending four neighbours at any other.
 */
#include "Viewport.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t* ScreenRow(const TScreenImage& screen, int y)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(screen.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * screen.pitch);
}

std::uint32_t Pixel(const std::uint8_t* bgr)
{
    return static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 | bgr[0];
}

void FillBlack(const TScreenImage& screen, const TRectI& r)
{
    // Nothing is clipped here, so r must already lie inside the image.
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(ScreenRow(screen, y) + r.left, r.Width(), 0U);
}

// One axis of filtering: for each window pixel, the two scene pixels it lies between and
// the weight of the second, in 256ths.
struct TTaps
{
    std::vector<int> first;
    std::vector<int> weight;
};

// Window pixels from (from) up to but not including (to) are covered, and offset is the margin
// before the scene. At scale 1.5 without a margin, pixel 1 lies at 1.5 / 1.5 - 0.5 = 0.5, giving
// first 0 and weight 128; pixel 0 would lie before the scene and is clamped to 0.
TTaps Taps(int from, int to, int offset, double scale, int sceneSize)
{
    TTaps taps;
    const int count = std::max(to - from, 0);
    taps.first.resize(static_cast<std::size_t>(count));
    taps.weight.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The window pixel's centre in scene pixels, measured from the first one's centre.
        const double at = (from + i - offset + 0.5) / scale - 0.5;
        const double clamped = std::clamp(at, 0.0, static_cast<double>(sceneSize - 1));
        const int first = std::min(static_cast<int>(clamped), sceneSize - 1);
        taps.first[static_cast<std::size_t>(i)] = first;
        // The last scene pixel has no successor, so its weight is 0. Rounding can give a full 256,
        // which takes the second pixel alone.
        taps.weight[static_cast<std::size_t>(i)] =
            first + 1 < sceneSize ? static_cast<int>(std::lround((clamped - first) * 256)) : 0;
    }
    return taps;
}

std::uint32_t Blend(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                    const std::uint8_t* d, int wx, int wy)
{
    std::uint32_t out = 0;
    for (int channel = 0; channel < 3; ++channel) {
        // a and b are the upper pair, c and d the lower. The weights of each axis add up to 256,
        // so the sum is scaled by 65536 and still fits an int; adding 1 << 15 rounds to nearest.
        // With a = 0, b = 200, wx = 64 and wy = 0, top is 12800 and the value 50.
        const int top = a[channel] * (256 - wx) + b[channel] * wx;
        const int bottom = c[channel] * (256 - wx) + d[channel] * wx;
        const int value = (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
        out |= static_cast<std::uint32_t>(value) << (8 * channel);
    }
    return out;
}

} // namespace

TViewport TViewport::Scaled(TSize scene, double scale)
{
    TViewport view;
    view.scene = scene;
    view.scale = scale;
    view.window = {static_cast<int>(std::lround(scene.width * scale)),
                   static_cast<int>(std::lround(scene.height * scale))};
    return view;
}

TViewport TViewport::Fit(TSize scene, TSize window)
{
    TViewport view;
    view.scene = scene;
    view.window = window;
    if (scene.width <= 0 || scene.height <= 0 || window.width <= 0 || window.height <= 0)
        return view;
    // The smaller ratio lets both sides fit, and the other axis gets margins. A 640x480 scene in a
    // 1920x1080 window has ratios 3 and 2.25, so it is shown 1440 wide with left at 240 and top at
    // 0.
    view.scale = std::min(static_cast<double>(window.width) / scene.width,
                          static_cast<double>(window.height) / scene.height);
    view.left = (window.width - static_cast<int>(std::lround(scene.width * view.scale))) / 2;
    view.top = (window.height - static_cast<int>(std::lround(scene.height * view.scale))) / 2;
    return view;
}

bool TViewport::IsIdentity() const
{
    return scale == 1 && left == 0 && top == 0 && scene.width == window.width &&
           scene.height == window.height;
}

TPoint TViewport::ToScene(TPoint windowPoint) const
{
    if (IsIdentity())
        return windowPoint;
    // A point in the margins goes to the nearest edge pixel of the scene. With left 240 and scale
    // 2.25, x = 1000 gives 337 and x = 100 gives 0. The inner max keeps the clamp's bounds in
    // order for an empty scene.
    const auto axis = [this](int value, int offset, int size) {
        const int scaled = static_cast<int>(std::floor((value - offset) / scale));
        return std::clamp(scaled, 0, std::max(size - 1, 0));
    };
    return {axis(windowPoint.x, left, scene.width), axis(windowPoint.y, top, scene.height)};
}

TRectI TViewport::ToWindow(const TRectI& sceneRect) const
{
    // Rounds outwards, so window pixels covered only in part are included: at scale 1.5 with no
    // margin, columns 1 to 2 become 1 to 3.
    const TRectI r{left + static_cast<int>(std::floor(sceneRect.left * scale)),
                   top + static_cast<int>(std::floor(sceneRect.top * scale)),
                   left + static_cast<int>(std::ceil(sceneRect.right * scale)),
                   top + static_cast<int>(std::ceil(sceneRect.bottom * scale))};
    return r.Intersect({0, 0, window.width, window.height});
}

double WindowScale(TSize scene, int desktopScale, TSize workArea)
{
    double scale = std::max(desktopScale, 1);
    if (scene.width <= 0 || scene.height <= 0 || workArea.width <= 0 || workArea.height <= 0)
        return scale;
    // Goes down in whole steps, which keeps the scale a whole number. For an 800x600 scene, a
    // desktop scale of 3 and a 1920x1080 work area, 3 is too wide and 2 too high, so 1 remains.
    while (scale > 1 && (scene.width * scale > workArea.width || scene.height * scale > workArea.height))
        scale -= 1;
    const double fits = std::min(static_cast<double>(workArea.width) / scene.width,
                                 static_cast<double>(workArea.height) / scene.height);
    // The fraction wins only when the scene is too large even at scale 1: 800x600 in 640x480 gives
    // 0.8.
    return std::min(scale, fits);
}

std::vector<TRectI> ScaleToScreen(const TPixelBuffer& source, std::span<const TRectI> rects,
                                  const TScreenImage& screen, const TViewport& view)
{
    std::vector<TRectI> written;
    if (source.IsEmpty() || screen.pixels == nullptr || view.scale <= 0)
        return written;
    const TRectI scene{0, 0, source.width, source.height};
    // The image and the view may differ in size; the smaller one bounds the writes, so they stay
    // inside the image.
    const TRectI image{0, 0, std::min(screen.width, view.window.width),
                       std::min(screen.height, view.window.height)};
    const bool whole = rects.empty();
    if (whole) {
        // The margins get no scene pixels, so the whole image is blackened before the picture goes
        // over it. It is reported once here, which is why the loop adds no target of its own in
        // that case.
        FillBlack(screen, image);
        written.push_back(image);
    }
    const std::span<const TRectI> parts = whole ? std::span<const TRectI>(&scene, 1) : rects;
    const double rounded = std::round(view.scale);
    // The scale is a computed double, so a tiny difference from a whole number still counts as
    // whole.
    const bool repeat = rounded >= 1 && std::fabs(view.scale - rounded) < 1e-9;
    for (const TRectI& part : parts) {
        const TRectI r = part.Intersect(scene);
        if (r.IsEmpty())
            continue;
        // A filtered pixel reads its neighbours too: the pixels next to the rectangle
        // change with it.
        const TRectI grown =
            repeat ? r : TRectI{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}.Intersect(scene);
        const TRectI target = view.ToWindow(grown).Intersect(image);
        if (target.IsEmpty())
            continue;
        if (repeat) {
            const int factor = static_cast<int>(rounded);
            for (int y = target.top; y < target.bottom; ++y) {
                // The target starts no higher than view.top, so the division never sees a negative
                // number; the min holds rounding at the far edge to the last row.
                const int sceneY = std::min((y - view.top) / factor, source.height - 1);
                const std::uint8_t* row = source.Row(sceneY);
                std::uint32_t* to = ScreenRow(screen, y) + target.left;
                for (int x = target.left; x < target.right; ++x)
                    *to++ = Pixel(row + std::min((x - view.left) / factor, source.width - 1) * 3);
            }
        } else {
            // The positions count from the view's margin, not from the target, so repainting a
            // part gives the same pixels as painting the whole. The column taps serve every row of
            // the target.
            const TTaps columns = Taps(target.left, target.right, view.left, view.scale, source.width);
            const TTaps rows = Taps(target.top, target.bottom, view.top, view.scale, source.height);
            for (int y = target.top; y < target.bottom; ++y) {
                const std::size_t j = static_cast<std::size_t>(y - target.top);
                const int firstRow = rows.first[j];
                const std::uint8_t* upper = source.Row(firstRow);
                // On the last row lower is the same as upper, which keeps the read inside the
                // buffer.
                const std::uint8_t* lower = source.Row(std::min(firstRow + 1, source.height - 1));
                const int wy = rows.weight[j];
                std::uint32_t* to = ScreenRow(screen, y) + target.left;
                for (std::size_t i = 0; i < columns.first.size(); ++i) {
                    const int x = columns.first[i] * 3;
                    const int next = std::min(columns.first[i] + 1, source.width - 1) * 3;
                    *to++ = Blend(upper + x, upper + next, lower + x, lower + next, columns.weight[i], wy);
                }
            }
        }
        if (!whole)
            written.push_back(target);
    }
    return written;
}
