// Composing skips what opaque images hide and copies rows in wide pieces; the picture must
// be the one that painting every object over the cleared background gives.

#include "FrameworkTestSupport.h"
#include "Obitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The key shared by the sprites made here. A pixel is transparent when all three of its bytes are
// near the key's: within 2 unzoomed, within 10 zoomed.
constexpr std::uint32_t key = 0xFF00FF;
constexpr int sceneWidth = 800;
constexpr int sceneHeight = 600;

enum class TPattern
{
    // Every pixel drawn.
    Solid,
    // A disc on the key colour.
    Disc,
    // Solid but for one pixel two away from the key in every byte: transparent unzoomed.
    KeyedPixel,
    // Solid but for one pixel three away from the key: drawn unzoomed, transparent zoomed.
    NearKeyPixel,
};

// One object of a layout, in scene coordinates. A larger z lies farther back: in the layouts
// below, sprites at 200 are behind strips at 100, and drops at 0 are in front.
struct TSprite
{
    int x = 0;
    int y = 0;
    int z = 0;
    int width = 0;
    int height = 0;
    TPattern pattern = TPattern::Solid;
    // How much of what lies behind shows through, in parts of 256. 0 paints the sprite unmixed and
    // 128 mixes the two half and half.
    int fade = 0;
    bool topDown = false;
    // A clone of the sprite before it, sharing its pixels.
    bool cloneOfPrevious = false;
    bool hidden = false;
};

struct TCase
{
    std::string name;
    std::vector<TSprite> sprites;
};

// The picture's own pixel at (x, y) from its top left: varied, so that a pixel copied from
// the wrong place shows, and its blue byte never near the key's.
std::uint32_t PatternPixel(int x, int y, int seed)
{
    // Blue stays at or below 0x7F while the key's blue is 0xFF, a distance of at least 128. As
    // transparency needs all three bytes to be near the key, no pattern pixel is transparent,
    // whatever its red and green. The different factors make neighbouring pixels and different
    // seeds give different values.
    const auto blue = static_cast<std::uint32_t>((x * 5 + y * 3 + seed * 17) & 0x7F);
    const auto green = static_cast<std::uint32_t>((x * 11 + y * 7 + seed * 29) & 0xFF);
    const auto red = static_cast<std::uint32_t>((x * 3 + y * 13 + seed * 41) & 0xFF);
    return red << 16 | green << 8 | blue;
}

// Finds the byte of the pixel at (x, y) counted from the top left. Images are stored bottom row
// first unless they are top-down, so in a 5-row bottom-up image y = 0 is stored row 4. The
// coordinates must lie inside the image, and pixels take three bytes.
std::uint8_t* StoredPixel(const OBitmap& bitmap, int x, int y)
{
    const int row = bitmap.TopDown() ? y : bitmap.ImageHeight() - 1 - y;
    return bitmap.pixels + static_cast<std::size_t>(row) * bitmap.stride + static_cast<std::size_t>(x) * 3;
}

// Puts the three stored bytes, blue first, into one red-green-blue number. Reading them singly
// avoids touching a fourth byte, which for the last pixel could lie past the end. Write is its
// inverse.
std::uint32_t Read(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

void Write(std::uint8_t* p, std::uint32_t colour)
{
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
}

// Builds a bitmap the caller owns, with pixels that follow from the sprite and the seed alone. The
// two patterns with a special pixel need a size of at least 3 by 2, as that pixel is written at
// (2, 1) without a check.
OBitmap* MakeSprite(const TSprite& sprite, int seed)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(sprite.width, sprite.height, 24, key);
    // A negative height marks the rows as stored top first. This has to come before the pixels are
    // written, because StoredPixel picks the row by it.
    if (sprite.topDown)
        bitmap->header->height = -bitmap->header->height;
    const double rx = sprite.width / 2.0;
    const double ry = sprite.height / 2.0;
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x) {
            // Pixel centres are measured from the middle in units of the radius, so a point
            // outside the ellipse has a squared distance above 1. In a 40 by 40 sprite the corner
            // pixel gives u = v = (0.5 - 20) / 20 = -0.975 and a sum of about 1.9, so it gets the
            // key.
            const double u = (x + 0.5 - rx) / rx;
            const double v = (y + 0.5 - ry) / ry;
            const bool keyed = sprite.pattern == TPattern::Disc && u * u + v * v > 1;
            // Every pixel is written, the transparent ones too, since a blank image is not filled
            // with its key.
            Write(StoredPixel(*bitmap, x, y), keyed ? key : PatternPixel(x, y, seed));
        }
    // The colour becomes 0xFD02FD, each byte exactly 2 from the key and so still transparent
    // unzoomed.
    if (sprite.pattern == TPattern::KeyedPixel)
        Write(StoredPixel(*bitmap, 2, 1), key - 0x020000 + 0x000200 - 0x000002);
    // The colour becomes 0xFC03FC, 3 from the key in each byte: outside the tolerance of 2 but
    // inside the one of 10.
    if (sprite.pattern == TPattern::NearKeyPixel)
        Write(StoredPixel(*bitmap, 2, 1), key - 0x030000 + 0x000300 - 0x000003);
    bitmap->SetFade(sprite.fade);
    return bitmap;
}

// Fills the buffer with a pattern no composing writes, so that a pixel left out shows.
void Scribble(TSceneBuffer& buffer, int seed)
{
    // The values repeat every 251 bytes, which does not match the 2400 bytes of an 800-pixel row,
    // so neighbouring rows differ. The same seed gives the same bytes, which lets two buffers
    // start out equal.
    for (std::size_t i = 0; i < buffer.pixels.size(); ++i)
        buffer.pixels[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) % 251);
}

// The repaint as the drawing rules state it, pixel by pixel: each dirty rectangle cleared
// to the background, then every object shown there painted over it from back to front
// with its colour key, the tolerance of 2 and its translucency.
void PaintByTheRules(OWindow* window, const std::vector<RectI>& dirtyRects, TSceneBuffer& into)
{
    // The list holds the visible objects from back to front, and painting in that order lets the
    // nearer ones cover the farther.
    const std::vector<OGraphNotify> shown = window->DisplayList();
    for (const RectI& dirty : dirtyRects) {
        // Cut to the buffer, so that the row copies below stay inside it. An area left empty by
        // this would have no rows or columns to loop over.
        const RectI area{std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, into.width),
                         std::min(dirty.bottom, into.height)};
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(into.RowFromTop(y) + area.left * 3, into.backgroundRow.data() + area.left * 3,
                        static_cast<std::size_t>(area.right - area.left) * 3);
        for (const OGraphNotify& entry : shown) {
            const auto* bitmap = static_cast<const OBitmap*>(entry.drawn);
            // Where the bitmap lies in whole scene pixels. Subtracting its left and top turns a
            // scene pixel into a picture pixel, also for a sprite that starts at a negative
            // position.
            const RectI own = bitmap->PixelRect();
            const int f = bitmap->fade & 0xFF;
            for (int y = std::max(area.top, own.top); y < std::min(area.bottom, own.bottom); ++y)
                for (int x = std::max(area.left, own.left); x < std::min(area.right, own.right); ++x) {
                    const std::uint8_t* s = StoredPixel(*bitmap, x - own.left, y - own.top);
                    // One byte farther than 2 from the key is enough to make the pixel drawn.
                    bool transparent = true;
                    for (int b = 0; b < 3; ++b)
                        transparent =
                            transparent && std::abs(s[b] - static_cast<int>((key >> (8 * b)) & 0xFF)) <= 2;
                    if (transparent)
                        continue;
                    std::uint8_t* t = into.RowFromTop(y) + x * 3;
                    // With f = 0 the result is the sprite's byte. With f = 128, s = 100 and t = 51
                    // the product is -6272, the shift rounds down to -25, and the result is 75.
                    // Plain division would round towards zero and give 76, so the shift matters
                    // for matching byte for byte.
                    for (int b = 0; b < 3; ++b)
                        t[b] = static_cast<std::uint8_t>(s[b] + ((f * (t[b] - s[b])) >> 8));
                }
        }
    }
}

// The repaint done the plain way with the window's own drawing: each dirty rectangle
// cleared, then every object that meets it drawn, back to front, nothing skipped.
void PaintEveryObject(OWindow* window, const std::vector<RectI>& dirtyRects)
{
    // Serves as the reference when the window is zoomed, where the pixel-by-pixel rules above do
    // not cover the scaling. It relies on Draw itself being right, so it tests what the composing
    // leaves out, not how one object is drawn.
    const std::vector<OGraphNotify> shown = window->DisplayList();
    for (const RectI& dirty : dirtyRects) {
        window->FillBackground(dirty);
        // The comparisons are strict, so an object that only touches the edge of the rectangle is
        // not drawn.
        for (const OGraphNotify& entry : shown)
            if (entry.rect.left < dirty.right && dirty.left < entry.rect.right &&
                entry.rect.top < dirty.bottom && dirty.top < entry.rect.bottom)
                entry.drawn->Draw({static_cast<double>(dirty.left), static_cast<double>(dirty.top),
                                   static_cast<double>(dirty.right), static_cast<double>(dirty.bottom)});
    }
}

// The first differing pixel of two buffers, for the failure message.
std::string FirstDifference(const TSceneBuffer& got, const TSceneBuffer& wanted)
{
    // Goes by rows from the top, so the position reported is the topmost difference and the
    // leftmost one in its row. The colours are printed as decimal numbers.
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const std::uint32_t a = Read(got.RowFromTop(y) + x * 3);
            const std::uint32_t b = Read(wanted.RowFromTop(y) + x * 3);
            if (a != b)
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(a) + " instead of " + std::to_string(b);
        }
    return "none";
}

TEST_F(FrameworkTest, SkippingHiddenWorkLeavesThePictureAsPaintingEverythingWould)
{
    // Layouts run unzoomed and zoomed; an opaque strip is 600 high like the game's backgrounds.
    const std::vector<TCase> layouts = {
        {"an opaque layer half covering another",
         {{0, 0, 100, 300, 600}, {150, 20, 50, 300, 500}, {40, 40, 0, 40, 40, TPattern::Disc}}},
        {"sprites wholly behind opaque strips, and drops in front of them",
         {{100, 100, 200, 40, 40, TPattern::Disc},
          {120, 300, 150, 20, 20},
          {0, 0, 100, 190, 600},
          {190, 0, 100, 476, 600},
          {666, 0, 100, 134, 600},
          {30, 20, 0, 40, 40, TPattern::Disc},
          {0, 0, 0, 40, 40, TPattern::Disc, 0, false, true},
          {650, 570, 0, 40, 40, TPattern::Disc}}},
        {"a strip that looks opaque but has one keyed pixel",
         {{5, 5, 100, 30, 30}, {0, 0, 50, 300, 200, TPattern::KeyedPixel}}},
        {"a strip with a pixel just outside the unzoomed tolerance",
         {{5, 5, 100, 30, 30}, {0, 0, 50, 300, 200, TPattern::NearKeyPixel}}},
        {"a faded opaque layer over sprites",
         {{10, 10, 100, 60, 60, TPattern::Disc}, {0, 0, 50, 200, 200, TPattern::Solid, 128}}},
        {"a faded layer behind an opaque one",
         {{0, 0, 100, 200, 200, TPattern::Solid, 90}, {50, 50, 50, 300, 300}}},
        {"a hidden opaque layer hides nothing",
         {{10, 10, 100, 60, 60, TPattern::Disc},
          {0, 0, 50, 200, 200, TPattern::Solid, 0, false, false, true}}},
        {"opaque layers reaching past the scene's edges",
         {{-30, -20, 100, 300, 300}, {700, 500, 50, 200, 200}, {690, 490, 100, 50, 50, TPattern::Disc}}},
        {"full-width layers, bottom-up and top-down, and a drop between them",
         {{0, -7, 100, sceneWidth, 400},
          {0, 250, 100, sceneWidth, 350, TPattern::Solid, 0, true},
          {380, 230, 50, 40, 40, TPattern::Disc},
          {0, 390, 0, sceneWidth, 20}}},
        {"one opaque image cloned in front of itself",
         {{20, 20, 100, 120, 80}, {60, 50, 0, 120, 80, TPattern::Solid, 0, false, true}}},
    };
    // Rectangles that cut sprites and strips at arbitrary rows and columns.
    const std::vector<std::vector<RectD>> repaints = {
        {},
        {{17, 13, 171, 77}},
        {{0, 0, 35, 600}, {150, 280, 520, 333}, {640, 560, 800, 600}},
    };
    // The first size is the scene's own and runs unzoomed. The second stretches both axes by 1.5;
    // the third stretches them unequally, by 1.25 and about 1.17, so that scaled edges fall
    // between pixels.
    const int clientSizes[][2] = {{sceneWidth, sceneHeight}, {1200, 900}, {1000, 700}};

    // Ten layouts, three client sizes and three sets of rectangles make 90 runs, each with a
    // window and bitmaps of its own so that nothing carries over.
    for (const TCase& layout : layouts)
        for (const auto& client : clientSizes)
            for (const std::vector<RectD>& repaint : repaints) {
                SCOPED_TRACE(layout.name + ", client " + std::to_string(client[0]) + " x " +
                             std::to_string(client[1]) + ", " + std::to_string(repaint.size()) +
                             " rectangles");
                OWindow* composed =
                    new OWindow(nullptr, {.clientWidth = 800, .clientHeight = 600, .backColour = 0x3366CC});
                std::vector<OBitmap*> bitmaps;
                for (std::size_t i = 0; i < layout.sprites.size(); ++i) {
                    const TSprite& sprite = layout.sprites[i];
                    // A clone takes its picture from the sprite before it, so the size and pattern
                    // given for it are not used. The position is set separately below.
                    OBitmap* bitmap = sprite.cloneOfPrevious && !bitmaps.empty()
                                          ? static_cast<OBitmap*>(bitmaps.back()->Clone())
                                          : MakeSprite(sprite, static_cast<int>(i));
                    bitmap->SetPosition(sprite.x, sprite.y, sprite.z);
                    if (sprite.hidden)
                        bitmap->SetVisible(false);
                    composed->AddObject(bitmap);
                    // These pointers only serve to find the sprite to clone; the window owns the
                    // bitmaps.
                    bitmaps.push_back(bitmap);
                }
                composed->Create();
                // The size is changed after Create and only when it differs from the scene's.
                if (client[0] != sceneWidth || client[1] != sceneHeight)
                    composed->OnClientSize(client[0], client[1]);
                const bool zoomed = composed->IsZoomed();

                std::vector<RectI> dirty;
                // An empty set stands for repainting the whole scene.
                if (repaint.empty())
                    dirty.push_back({0, 0, sceneWidth, sceneHeight});
                else
                    for (const RectD& rect : repaint)
                        dirty.push_back({static_cast<int>(rect.left), static_cast<int>(rect.top),
                                         static_cast<int>(rect.right), static_cast<int>(rect.bottom)});

                // Scribbling comes after the window is created and before the redraw. Dirty pixels
                // that composing forgets keep the scribble and show up in the comparison.
                Scribble(composed->TargetBuffer(), 1);
                for (const RectI& rect : dirty)
                    composed->AddDirtyRect({static_cast<double>(rect.left), static_cast<double>(rect.top),
                                            static_cast<double>(rect.right),
                                            static_cast<double>(rect.bottom)});
                composed->Redraw(false);
                // This has to be a copy: in the zoomed case the reference is painted into the same
                // buffer afterwards.
                const TSceneBuffer got = composed->TargetBuffer();

                // Copying brings along the buffer's size and background row. The pixels are then
                // replaced by the scribble the composed buffer started from, so none of the result
                // leaks into the reference.
                TSceneBuffer wanted = got;
                Scribble(wanted, 1);
                if (zoomed) {
                    // The window's own buffer is put back to the same starting pattern, since Draw
                    // paints into it.
                    Scribble(composed->TargetBuffer(), 1);
                    PaintEveryObject(composed, dirty);
                    wanted = composed->TargetBuffer();
                } else {
                    PaintByTheRules(composed, dirty, wanted);
                }
                // The whole buffers are compared, not just the dirty parts. Outside the rectangles
                // both must still hold the scribble, so composing that paints too much fails as
                // well.
                EXPECT_TRUE(got.pixels == wanted.pixels) << FirstDifference(got, wanted);
                composed->Close();
            }
}

TEST_F(FrameworkTest, OpacityIsKnownFromThePixelsAndFollowsTheirChanges)
{
    const struct
    {
        const char* name;
        TPattern pattern;
        bool topDown;
        bool opaqueUnzoomed;
        bool opaqueZoomed;
    } cases[] = {
        {"every pixel far from the key", TPattern::Solid, false, true, true},
        {"the same stored top-down", TPattern::Solid, true, true, true},
        {"a disc on the key", TPattern::Disc, false, false, false},
        {"one pixel within 2 of the key", TPattern::KeyedPixel, false, false, false},
        {"one pixel 3 away from the key", TPattern::NearKeyPixel, false, true, false},
    };
    // The answers for tolerance 2 and 10 are asked one after the other on one bitmap, so an answer
    // kept for one must not be given for the other. The pixel 3 away from the key shows this:
    // opaque for 2, not for 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OBitmap* bitmap = MakeSprite({0, 0, 0, 9, 5, c.pattern, 0, c.topDown}, 3);
        EXPECT_EQ(bitmap->IsOpaque(2), c.opaqueUnzoomed);
        EXPECT_EQ(bitmap->IsOpaque(10), c.opaqueZoomed);
        // A pixel turned into the key after the answer was given.
        Write(StoredPixel(*bitmap, 8, 4), key);
        // The bytes were changed directly through the pointer, so the bitmap has to be told before
        // it is asked again. Without this call an earlier answer of opaque could still be given.
        bitmap->PixelsChanged();
        EXPECT_FALSE(bitmap->IsOpaque(2)) << "found again after the pixels changed";
        // A new image under the same object must replace the earlier answer too, both from opaque
        // to not and back again.
        bitmap->CreateBlank(4, 4, 24, 0x000000);
        EXPECT_FALSE(bitmap->IsOpaque(2)) << "a blank image is all key";
        bitmap->CreateBlank(4, 4, 24, 0x808080);
        EXPECT_TRUE(bitmap->IsOpaque(2)) << "a blank image with another key";
        // The clone's release takes its source with it.
        auto* clone = static_cast<OBitmap*>(bitmap->Clone());
        EXPECT_TRUE(clone->IsOpaque(2)) << "a clone shows its source's pixels";
        clone->Release();
    }
}

} // namespace
