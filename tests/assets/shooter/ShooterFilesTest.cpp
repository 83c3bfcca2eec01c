/*
 * Checks the generated clips and pictures against the layout they are drawn into: frame counts,
 * sizes, transparency, positions on the screen and in dialogs, and finally the exact bytes. Most
 * tests load a clip by its game name and compare it with window coordinates written out as
 * numbers, so moving a part on the screen means changing the numbers here too. The last test
 * rebuilds the whole art set in memory and compares it with the program folder.
 */
#include "ShooterFiles.h"

#include "ShooterArt.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

// A file that cannot be opened yields an empty vector, which shows up as a mismatch in the byte
// comparison rather than as an error of its own.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An exact comparison, without the tolerance of 10 that the zoomed blit allows. The coordinates
// must lie inside the picture.
bool IsKey(const TImage& image, int x, int y)
{
    return image.Pixel(x, y) == image.colourKey;
}

TEST(ShooterFiles, EveryClipTheGameNamesLoadsWithOnly24BitPictures)
{
    for (const std::string& name : ShooterClipNames()) {
        const std::filesystem::path path = Resolve(name);
        // ASSERT leaves the whole test at the first missing or unreadable file, so the names after
        // it are not tried; an empty clip is only noted and the loop goes on.
        ASSERT_FALSE(path.empty()) << name << " is missing";
        const std::optional<TClipFile> clip = TClipFile::Read(path);
        ASSERT_TRUE(clip) << name << " does not load as a clip of 24-bit pictures";
        EXPECT_FALSE(clip->frames.empty()) << name;
    }
}

// Each frame count and size the game's layout depends on.
struct TShape
{
    const char* name;
    // An exact count, except for intro.dat, where it is the least number allowed.
    std::size_t frames;
    // Both ends are allowed, so equal bounds pin a size: p_small must be exactly 339 by 259.
    int minWidth, maxWidth, minHeight, maxHeight;
};

TEST(ShooterFiles, ClipsHaveTheFrameCountsAndSizesTheScreensAreLaidOutFor)
{
    const TShape shapes[] = {
        {"DAT\\Obj\\Tub.dat", 17, 60, 114, 90, 100},
        {"DAT\\Obj\\TubikPo.dat", 6, 18, 22, 18, 22},
        {"DAT\\obj\\digits.dat", 10, 6, 11, 12, 24},
        {"DAT\\obj\\cursors.dat", 6, 12, 32, 12, 32},
        {"DAT\\Obj\\KapelNu.dat", 1, 10, 30, 10, 30},
        {"DAT\\Obj\\Levels.dat", 3, 40, 100, 16, 30},
        {"DAT\\Obj\\levels.dat", 3, 40, 100, 16, 30},
        {"DAT\\Buttons\\def_btn.dat", 3, 100, 120, 34, 46},
        {"DAT\\Buttons\\btclose.dat", 6, 18, 30, 18, 30},
        {"DAT\\Buttons\\btdown.dat", 6, 18, 30, 18, 30},
        {"DAT\\Buttons\\b_restar.dat", 3, 60, 133, 30, 60},
        {"DAT\\Buttons\\b_setup.dat", 3, 60, 130, 30, 80},
        {"DAT\\Buttons\\bthelp.dat", 3, 60, 120, 30, 80},
        {"DAT\\Buttons\\b_top.dat", 3, 60, 133, 30, 80},
        {"DAT\\Obj\\p_small.dat", 1, 339, 339, 259, 259},
        {"DAT\\Obj\\p_setup.dat", 1, 339, 339, 413, 413},
        {"DAT\\Obj\\p_help.dat", 1, 571, 571, 475, 475},
        {"DAT\\Obj\\Over.dat", 1, 60, 159, 20, 50},
        {"DAT\\Obj\\setup.dat", 1, 50, 99, 20, 50},
        {"DAT\\Obj\\top_10.dat", 1, 40, 95, 20, 50},
        {"DAT\\Obj\\Exit.dat", 1, 60, 147, 100, 300},
        {"DAT\\obj\\chk1.dat", 2, 24, 36, 24, 36},
        {"DAT\\obj\\chk2.dat", 2, 24, 36, 24, 36},
        {"DAT\\obj\\cmb1.dat", 2, 24, 36, 24, 36},
        {"DAT\\obj\\cmb2.dat", 2, 24, 36, 24, 36},
        {"DAT\\obj\\edit.dat", 2, 230, 270, 28, 36},
        {"CLP\\def_btn.clp", 3, 100, 120, 34, 46},
        {"CLP\\def_edit.clp", 2, 230, 270, 28, 36},
        {"CLP\\def_cbox.clp", 6, 24, 36, 24, 36},
        {"DAT\\obj\\intro.dat", 5, 20, 134, 20, 93},
        {"DAT\\Obj\\back1.dat", 1, 190, 190, 600, 600},
        {"DAT\\Obj\\back2.dat", 1, 476, 476, 600, 600},
        {"DAT\\Obj\\back3.dat", 1, 134, 134, 600, 600},
    };
    for (const TShape& shape : shapes) {
        const TClipFile clip = LoadClip(shape.name);
        // Wrapping the literal in std::string compares the text; two plain char pointers would
        // compare addresses.
        if (shape.name == std::string("DAT\\obj\\intro.dat"))
            EXPECT_GE(clip.frames.size(), shape.frames) << shape.name;
        else
            EXPECT_EQ(clip.frames.size(), shape.frames) << shape.name;
        EXPECT_GE(clip.width, shape.minWidth) << shape.name;
        EXPECT_LE(clip.width, shape.maxWidth) << shape.name;
        EXPECT_GE(clip.height, shape.minHeight) << shape.name;
        EXPECT_LE(clip.height, shape.maxHeight) << shape.name;
    }
}

// A face is a single picture with the standard button's size, transparent except for the
// lettering, so that it can lie over the button's frames without hiding them.
TEST(ShooterFiles, ButtonFacesMatchTheStandardButtonAndShowOnlyTheirCaption)
{
    const TClipFile base = LoadClip("DAT\\Buttons\\def_btn.dat");
    for (const char* face : {"Yes", "No", "Ok", "Cancel", "Play", "Quit", "More", "Clear"}) {
        const TClipFile clip = LoadClip(std::string("DAT\\Buttons\\") + face + ".dat");
        ASSERT_EQ(clip.frames.size(), 1u) << face;
        EXPECT_EQ(clip.width, base.width) << face;
        EXPECT_EQ(clip.height, base.height) << face;
        const TImage& image = clip.frames[0].image;
        int opaque = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                opaque += IsKey(image, x, y) ? 0 : 1;
        EXPECT_GT(opaque, 40) << face << " has no caption";
        // The upper bound is a third of the area in whole numbers: a face of 110 by 40 has 4400
        // pixels and must have fewer than 1466 opaque ones, and more than 40.
        EXPECT_LT(opaque, image.width * image.height / 3) << face << " covers the button";
        EXPECT_TRUE(IsKey(image, 0, 0) && IsKey(image, image.width - 1, image.height - 1)) << face;
    }
}

// The blit takes a pixel as transparent within 10 of the key in every channel when the
// window is zoomed; a sprite pixel is either the key itself or well clear of it.
TEST(ShooterFiles, EveryPixelIsEitherTheKeyOrClearOfIt)
{
    for (const std::string& name : ShooterClipNames()) {
        const TClipFile clip = LoadClip(name);
        for (std::size_t f = 0; f < clip.frames.size(); ++f) {
            const TImage& image = clip.frames[f].image;
            int near = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const std::uint32_t pixel = image.Pixel(x, y);
                    // The key itself is the one colour allowed inside the tolerance, so it is
                    // passed over before the distance is measured.
                    if (pixel == image.colourKey)
                        continue;
                    // Stays true only if all three channels are within 10 of the key. One channel
                    // further off is enough to clear a pixel: against a key channel of 255, a
                    // value of 245 is still close and 244 is not.
                    bool close = true;
                    for (const int shift : {0, 8, 16})
                        close = close && std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                                  static_cast<int>((image.colourKey >> shift) & 0xFF)) <= 10;
                    near += close ? 1 : 0;
                }
            }
            EXPECT_EQ(near, 0) << name << " frame " << f;
        }
    }
}

// The tube has one picture for each direction it can point in. The test computes where the nozzle
// and the waiting drop lie in each picture and checks that the first point is painted and the
// second left transparent.
TEST(ShooterFiles, TubeTurnsOnTheHubAndPointsItsNozzleAtTheDrop)
{
    const TClipFile tube = LoadClip("DAT\\Obj\\Tub.dat");
    ASSERT_EQ(tube.frames.size(), 17u);
    // With a height of 90 the pivot is at 500 + 45 - 7 = 538, the lowest value accepted; a shorter
    // picture would raise the pivot above that line.
    const double pivotY = 500 + tube.height / 2.0 - 7;
    EXPECT_GE(pivotY, 538) << "a click low on the board would fire sideways";
    // The hub, where the colour disc sits, in the tube picture.
    const double hubX = 397 + 10 - 366;
    // Taking off 366 and 500 turns window coordinates into picture ones. The hub comes out at x =
    // 41 and y = height / 2 + 3, which is 48 for a picture 90 high.
    const double hubY = pivotY + 10 - 500;
    for (int k = 0; k < 17; ++k) {
        const TClipFrame& frame = tube.frames[static_cast<std::size_t>(k)];
        EXPECT_EQ(frame.x, 0);
        EXPECT_EQ(frame.y, 0);
        // Frames step by 10 degrees from -80 to 80, measured from straight up with negative angles
        // to the left, so frame 8 is upright. The sine moves x, and the cosine is subtracted from
        // y because y grows downwards.
        const double a = (10 * k - 80) * pi / 180;
        const auto at = [&](double reach) {
            return std::pair{static_cast<int>(std::lround(hubX + reach * std::sin(a))),
                             static_cast<int>(std::lround(hubY - reach * std::cos(a)))};
        };
        // In frame 0 the point 30 from the hub is at x = 41 - 29.5, rounded to 11, well inside the
        // picture.
        const auto [nx, ny] = at(30);
        EXPECT_FALSE(IsKey(frame.image, nx, ny)) << "frame " << k << " has no nozzle towards the drop";
        const auto [dx, dy] = at(47);
        // At a reach of 47 the point can fall outside a strongly tilted picture: in frame 0 x is
        // 41 - 46.3, rounded to -5. There is then nothing to cover the drop, and Pixel must not be
        // asked for it.
        if (dx >= 0 && dx < frame.image.width && dy >= 0 && dy < frame.image.height) {
            EXPECT_TRUE(IsKey(frame.image, dx, dy)) << "frame " << k << " covers the drop";
        }
    }
    const TClipFile disc = LoadClip("DAT\\Obj\\TubikPo.dat");
    // Allows disc widths from 17 to 23.
    EXPECT_NEAR(disc.width / 2.0, 10, 1.5) << "the disc is centred 10 right of the pivot";
}

// Relies on the places being listed from top to bottom, since each button is compared only with
// the one before it.
TEST(ShooterFiles, PictureButtonsFitTheColumnWithoutOverlapping)
{
    struct TPlace
    {
        const char* name;
        int x, y;
    };
    // The gap to the next entry limits each height: b_restar starts at 45 and b_setup at 105, so
    // the first may be at most 60 high. At x = 667 a button may be at most 133 wide.
    const TPlace places[] = {{"DAT\\Buttons\\b_restar.dat", 667, 45},
                             {"DAT\\Buttons\\b_setup.dat", 670, 105},
                             {"DAT\\Buttons\\bthelp.dat", 680, 195},
                             {"DAT\\Buttons\\b_top.dat", 667, 277}};
    // The column starts below the title bar, which ends at 30.
    int bottom = 30;
    for (const TPlace& place : places) {
        const TClipFile clip = LoadClip(place.name);
        EXPECT_LE(place.x + clip.width, 800) << place.name;
        EXPECT_GE(place.y, bottom) << place.name << " overlaps the button above";
        bottom = place.y + clip.height;
    }
    const TClipFile close = LoadClip("DAT\\Buttons\\btclose.dat");
    const TClipFile down = LoadClip("DAT\\Buttons\\btdown.dat");
    EXPECT_LT(down.width, 50) << "the minimise and close buttons stand 50 apart";
    EXPECT_LE(5 + close.height, 30) << "the close button leaves the title bar";
    EXPECT_LE(5 + down.height, 30);
}

// The dialogs are 339 wide, as the shape table demands of p_small and p_setup. Each sum is a
// part's left or top position plus its size.
TEST(ShooterFiles, DialogPartsStayInsideTheirDialogs)
{
    EXPECT_LE(100 + LoadClip("DAT\\Obj\\top_10.dat").width, 195) << "the heading runs into the level plate";
    EXPECT_LE(200 + LoadClip("DAT\\Obj\\levels.dat").width, 339);
    EXPECT_LE(90 + LoadClip("DAT\\Obj\\Over.dat").width, 339);
    EXPECT_LE(120 + LoadClip("DAT\\Obj\\setup.dat").width, 339);
    const TClipFile grid = LoadClip("DAT\\Obj\\setka.dat");
    // Together with the next check this leaves the grid a width of 303 to 324.
    EXPECT_GE(15 + grid.width, 318) << "the score column ends at 318";
    EXPECT_LE(15 + grid.width, 339);
    // Ten rows need nine steps of 25 from the first at 87, and 20 more for the last one: 87 + 225
    // + 20 = 332. The height may thus be 252 to 255.
    EXPECT_GE(80 + grid.height, 87 + 25 * 9 + 20) << "no room for the tenth row";
    EXPECT_LE(80 + grid.height, 335) << "the grid runs under the buttons";
    const TClipFile exit = LoadClip("DAT\\Obj\\Exit.dat");
    const TClipFile hand = LoadClip("DAT\\Obj\\ExitHand.dat");
    EXPECT_GE(hand.frames.size(), 2u) << "the hand does not move";
    // The hand is placed relative to the exit picture, so a change to that picture's size moves
    // the hand as well. With an exit picture 147 wide, handX is 48 + 45 = 93 and the hand may be
    // up to 107 wide.
    const double handX = (339 - exit.width) * 0.25 + 45;
    const double handY = (413 - exit.height) * 0.5 - 25;
    EXPECT_GE(handY, 0);
    EXPECT_LE(handX + hand.width, 200) << "the hand reaches the buttons";
}

TEST(ShooterFiles, PointerTipIsTheTopLeftCorner)
{
    const TClipFile pointers = LoadClip("DAT\\obj\\cursors.dat");
    for (std::size_t f = 0; f < pointers.frames.size(); ++f) {
        const TImage& image = pointers.frames[f].image;
        // One of the first two diagonal pixels must be painted, which lets the outline start one
        // pixel in from the corner.
        EXPECT_FALSE(IsKey(image, 0, 0) && IsKey(image, 1, 1)) << "frame " << f;
        EXPECT_TRUE(IsKey(image, image.width - 1, 0) && IsKey(image, 0, image.height - 1)) << "frame " << f;
    }
}

TEST(ShooterFiles, IntroPictureTakesItsKeyFromAColourUsedNowhereElse)
{
    // Int.dat carries the clips' extension but is read as a bitmap, which is why it is not among
    // ShooterClipNames.
    const std::optional<TImage> picture = TClipFile::ReadBmp(Resolve("DAT\\obj\\Int.dat"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 256);
    EXPECT_EQ(picture->height, 333);
    // The key must equal the bottom left pixel.
    EXPECT_EQ(picture->Pixel(0, picture->height - 1), picture->colourKey);
    int uses = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            bool close = true;
            for (const int shift : {0, 8, 16})
                close = close && std::abs(static_cast<int>((picture->Pixel(x, y) >> shift) & 0xFF) -
                                          static_cast<int>((picture->colourKey >> shift) & 0xFF)) <= 10;
            uses += close ? 1 : 0;
        }
    // That corner pixel counts itself, so 1 means no other pixel comes within 10 of the key; a
    // second one would turn transparent in the zoomed blit.
    EXPECT_EQ(uses, 1);

    // The animation's drop appears on frame 1 and has splashed by frame 4.
    const TClipFile intro = LoadClip("DAT\\obj\\intro.dat");
    ASSERT_GE(intro.frames.size(), 5u);
    EXPECT_NE(intro.frames[0].image.pixels, intro.frames[1].image.pixels);
    EXPECT_NE(intro.frames[3].image.pixels, intro.frames[4].image.pixels);
    // The animation lies at 122, 240 on the 256 by 333 picture, which leaves it at most 134 by 93,
    // the same limits as in the shape table.
    EXPECT_LE(122 + intro.width, 256);
    EXPECT_LE(240 + intro.height, 333);
}

TEST(ShooterFiles, StudioFontIsInstalled)
{
    EXPECT_TRUE(StudioFontInstalled()) << "the lettering needs the Debian package fonts-comfortaa";
}

// The files on disk are exactly what the generator makes now, so the build is
// reproducible and up to date.
TEST(ShooterFiles, GeneratorWritesTheSameBytesEveryTime)
{
    const TArtSet art = BuildShooterArt();
    // The generator's names are joined to the folder as they stand, without Resolve's caseless
    // matching, so their spelling must fit the files on disk.
    for (const auto& [name, clip] : art.clips)
        EXPECT_EQ(FileBytes(ProgramFolder() / name), clip.Bytes()) << name;
    for (const auto& [name, image] : art.bitmaps)
        EXPECT_EQ(FileBytes(ProgramFolder() / name), image.BmpBytes()) << name;
    for (const auto& [name, sound] : art.sounds)
        EXPECT_EQ(FileBytes(ProgramFolder() / name), sound.WaveBytes()) << name;
}

} // namespace
