/*
 * Checks how OBitmap loads image records and .bmp files, guards pixels that a clone depends on,
 * and is drawn by OWindow, both at normal size and zoomed. Record and Bmp lay out file bytes by
 * hand, so a test can spoil one field and leave the rest valid. The FrameworkTest fixture supplies
 * the window and the resource folder, and its tear-down compares the number of live objects. So a
 * test must release each object it makes or hand it to a window, and must close any window it
 * opens itself.
 */
#include "Obitmap.h"

#include "FrameworkTestSupport.h"
#include "Oclip.h"

#include <cstring>
#include <sstream>
#include <sys/stat.h>

namespace {

// An image record as a clip file stores it.
std::vector<std::uint8_t> Record(std::int32_t width, std::int32_t height,
                                 std::array<std::uint8_t, 3> channels, std::size_t rowBytes)
{
    // The header takes 16 bytes: width at 0, height at 4, colour key at 8 and three channel depths
    // at 12. Byte 15 keeps the filler value, and the pixel rows follow from 16.
    std::vector<std::uint8_t> bytes(16 + rowBytes, 0x5A);
    std::memcpy(bytes.data(), &width, 4);
    std::memcpy(bytes.data() + 4, &height, 4);
    const std::uint32_t key = 0x123456;
    std::memcpy(bytes.data() + 8, &key, 4);
    std::memcpy(bytes.data() + 12, channels.data(), 3);
    return bytes;
}

// The loader takes the record's length as an argument besides the stream; here the two agree. The
// test for damaged records calls LoadStream itself because there they may differ.
bool LoadRecord(OBitmap* bitmap, const std::vector<std::uint8_t>& bytes)
{
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    return bitmap->LoadStream(stream, static_cast<std::int64_t>(bytes.size()));
}

TEST_F(FrameworkTest, ImageRecordsGiveTheirSizeDepthAndKey)
{
    // The depth is the sum of the three channels, and a row is rounded up to a multiple of 4
    // bytes: 3 pixels of 15 bits are 45 bits, which need two 32-bit words, so the stride is 8. A
    // negative height marks rows stored from the top down, and the size reported is its absolute
    // value.
    const struct
    {
        std::int32_t width, height;
        std::array<std::uint8_t, 3> channels;
        int bits, stride;
        bool topDown;
    } cases[] = {
        {2, 2, {8, 8, 8}, 24, 8, false}, {3, 1, {5, 6, 5}, 16, 8, false}, {3, 1, {5, 5, 5}, 15, 8, false},
        {2, -3, {8, 8, 8}, 24, 8, true}, {1, 1, {8, 0, 0}, 8, 4, false},  {5, 2, {8, 8, 16}, 32, 20, false},
    };
    for (const auto& c : cases) {
        auto* bitmap = new OBitmap;
        const std::size_t rows = static_cast<std::size_t>(std::abs(c.height) * c.stride);
        ASSERT_TRUE(LoadRecord(bitmap, Record(c.width, c.height, c.channels, rows)))
            << c.width << "x" << c.height;
        EXPECT_EQ(bitmap->BitCount(), c.bits);
        EXPECT_EQ(bitmap->stride, c.stride);
        EXPECT_EQ(bitmap->header->sizeImage, rows);
        EXPECT_EQ(bitmap->TopDown(), c.topDown);
        EXPECT_DOUBLE_EQ(bitmap->size.width, c.width);
        EXPECT_DOUBLE_EQ(bitmap->size.height, std::abs(c.height));
        EXPECT_EQ(bitmap->colourKey, 0x123456u);
        // This value and the header size below stay the same for every depth and size in the
        // table.
        EXPECT_EQ(bitmap->header->xPelsPerMeter, 2816);
        EXPECT_EQ(bitmap->headerBytes, 1076u);
        bitmap->Release();
    }
}

TEST_F(FrameworkTest, DamagedImageRecordsAreRefused)
{
    // Most records are as long as their rows need, so that the named fault is what gets them
    // refused: 16385 pixels of 24 bits take 49156 bytes, plus 16 for the header gives 49172. The
    // first case has 4 pixel bytes in the stream but a stated size of 16, so the loader must go by
    // the size. In the last, 4 rows of 12 bytes need 48 and 47 are there.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int64_t size;
    } cases[] = {
        {"size of 16", Record(1, 1, {8, 8, 8}, 4), 16},
        {"width 0", Record(0, 1, {8, 8, 8}, 4), 20},
        {"negative width", Record(-4, 1, {8, 8, 8}, 16), 32},
        {"height 0", Record(1, 0, {8, 8, 8}, 4), 20},
        {"side above 16384", Record(16385, 1, {8, 8, 8}, 49156), 49172},
        {"height above 16384", Record(1, -16385, {8, 8, 8}, 4), 20},
        {"channels summing to 7", Record(1, 1, {3, 2, 2}, 4), 20},
        {"channels summing to 48", Record(1, 1, {16, 16, 16}, 8), 24},
        {"rows missing", Record(4, 4, {8, 8, 8}, 47), 63},
    };
    for (const auto& c : cases) {
        auto* bitmap = new OBitmap;
        std::istringstream stream(std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_FALSE(bitmap->LoadStream(stream, c.size)) << c.what;
        // A refused record must not leave a partly built image behind.
        EXPECT_EQ(bitmap->pixels, nullptr) << c.what;
        bitmap->Release();
    }
}

// A .bmp file of the given depth, 2 x 2 pixels, with the palette entries and rows given.
std::vector<std::uint8_t> Bmp(std::uint16_t bits, std::uint32_t coloursUsed, std::size_t paletteEntries,
                              std::vector<std::uint8_t> rows)
{
    // The 54 bytes are a 14-byte file header and a 40-byte info header. Fields not set below stay
    // 0, among them the pixel offset at 10 and the image size at 34, and files built this way must
    // still load.
    std::vector<std::uint8_t> bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    const std::uint32_t info = 40;
    const std::int32_t side = 2;
    std::memcpy(&bytes[14], &info, 4);
    std::memcpy(&bytes[18], &side, 4);
    std::memcpy(&bytes[22], &side, 4);
    bytes[26] = 1;
    std::memcpy(&bytes[28], &bits, 2);
    std::memcpy(&bytes[46], &coloursUsed, 4);
    for (std::size_t i = 0; i < paletteEntries; ++i) {
        // Each entry carries its own index in the first byte, blue, so a test can tell from one
        // byte whether the palette was read in full and in place.
        const std::uint8_t entry[4] = {static_cast<std::uint8_t>(i), 0, 0, 0};
        bytes.insert(bytes.end(), entry, entry + 4);
    }
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

TEST_F(FrameworkTest, BmpFilesReadTheirPaletteAndTakeTheKeyFromTheFirstStoredPixel)
{
    // In the 24-bit file the first pixel is stored blue, green, red, so 00 00 FF gives the key
    // 0xFF0000. For 8 bits the key is the stored index and not a palette colour: 77 is accepted
    // although the file has three colours. The 4-bit file expects key 0 whatever its first byte
    // holds. A colour count of 0 in the file becomes 256 or 16 in the loaded header for the two
    // palette depths.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> file;
        int bits;
        std::uint32_t key;
        std::uint32_t coloursUsed;
    } cases[] = {
        {"24-bit", Bmp(24, 0, 0, {0x00, 0x00, 0xFF, 1, 2, 3, 0, 0, 4, 5, 6, 7, 8, 9, 0, 0}), 24, 0xFF0000, 0},
        {"8-bit, implied 256 colours", Bmp(8, 0, 256, {200, 1, 0, 0, 2, 3, 0, 0}), 8, 200, 256},
        {"4-bit, implied 16 colours", Bmp(4, 0, 16, {0x9A, 0, 0, 0, 0x12, 0, 0, 0}), 4, 0, 16},
        {"8-bit, 3 colours", Bmp(8, 3, 3, {77, 1, 0, 0, 2, 3, 0, 0}), 8, 77, 3},
    };
    for (const auto& c : cases) {
        auto* bitmap = new OBitmap;
        ASSERT_TRUE(bitmap->LoadFile(Fixture("image.bmp", c.file))) << c.what;
        EXPECT_EQ(bitmap->BitCount(), c.bits) << c.what;
        EXPECT_EQ(bitmap->colourKey, c.key) << c.what;
        EXPECT_EQ(bitmap->header->clrUsed, c.coloursUsed) << c.what;
        if (c.coloursUsed > 0) {
            // Entries are 4 bytes long, so for 3 colours this reads byte 8, the blue of entry 2,
            // which must be 2.
            EXPECT_EQ(bitmap->Palette()[4 * (c.coloursUsed - 1)],
                      static_cast<std::uint8_t>(c.coloursUsed - 1));
        }
        EXPECT_DOUBLE_EQ(bitmap->size.width, 2);
        EXPECT_DOUBLE_EQ(bitmap->size.height, 2);
        bitmap->Release();
    }
}

TEST_F(FrameworkTest, DamagedBmpFilesAreRefused)
{
    // The valid file has 70 bytes: 54 of headers and two rows of 6 bytes, each padded to 8.
    const std::vector<std::uint8_t> good = Bmp(24, 0, 0, std::vector<std::uint8_t>(16, 1));
    // Overwrites four bytes at the given offset: 14 is the info header's size, 18 the width, 22
    // the height and 34 the image size.
    const auto damaged = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> file = good;
        std::memcpy(&file[at], &value, 4);
        return file;
    };
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"shorter than its rows", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"shorter than its headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"info header beyond the file", damaged(14, 4000)},
        {"core info header", damaged(14, 12)},
        {"width 0", damaged(18, 0)},
        {"height 0", damaged(22, 0)},
        {"side above 16384", damaged(18, 16385)},
        {"unknown depth", damaged(28, 7 | (1u << 16))},
        {"palette beyond the room for it", Bmp(8, 1000, 1000, std::vector<std::uint8_t>(8, 0))},
        {"image size beyond the file", damaged(34, 1000)},
        {"palette missing", Bmp(8, 0, 10, std::vector<std::uint8_t>(8, 0))},
    };
    for (const auto& c : cases) {
        auto* bitmap = new OBitmap;
        EXPECT_FALSE(bitmap->LoadFile(Fixture("damaged.bmp", c.file))) << c.what;
        EXPECT_EQ(bitmap->pixels, nullptr) << c.what;
        bitmap->Release();
    }
    auto* bitmap = new OBitmap;
    EXPECT_FALSE(bitmap->LoadFile("missing.bmp"));
    // This name is too short to hold an extension, so a check of the name's ending has to allow
    // for that.
    EXPECT_FALSE(bitmap->LoadFile("x"));
    bitmap->Release();
}

TEST_F(FrameworkTest, ResourcesThatAreNotPlainFilesReadAsMissing)
{
    const std::filesystem::path folder = ProgramFolder() / folderName;
    std::filesystem::create_directory(folder / "folder.dat");
    // Reading this link would never end and opening the pipe would wait for a writer, so a loader
    // that does not test the file type first would hang the test rather than fail it.
    std::filesystem::create_symlink("/dev/zero", folder / "endless.dat");
    ASSERT_EQ(mkfifo((folder / "pipe.dat").c_str(), 0600), 0);
    for (const char* name : {"folder.dat", "endless.dat", "pipe.dat"}) {
        const std::string resource = folderName + "\\" + name;
        auto* bitmap = new OBitmap;
        EXPECT_FALSE(bitmap->LoadFile(resource)) << name;
        bitmap->Release();
        auto* clip = new OClip;
        EXPECT_FALSE(clip->LoadFile(resource)) << name;
        clip->Release();
    }
}

TEST_F(FrameworkTest, BitmapWithACloneRefusesToLoadOrChange)
{
    TImage red(2, 2, 0xFF0000);
    TImage blue(3, 3, 0x0000FF);
    const std::string redName = Fixture("red.bmp", red.BmpBytes());
    const std::string blueName = Fixture("blue.bmp", blue.BmpBytes());
    auto* bitmap = new OBitmap;
    ASSERT_TRUE(bitmap->LoadFile(redName));
    // The bitmap is loaded again after its clone has gone, so it is kept retained from before the
    // clone is made until just before its own release.
    bitmap->SetRetained(true);
    OGraph* clone = bitmap->Clone();
    // CreateBlank and Clear are not checked through a result, so the saved pointer, the size and
    // the key show that neither changed anything while the clone lived.
    std::uint8_t* const pixels = bitmap->pixels;
    EXPECT_FALSE(bitmap->LoadFile(blueName));
    bitmap->CreateBlank(5, 5, 24, 0);
    bitmap->Clear();
    EXPECT_EQ(bitmap->pixels, pixels);
    EXPECT_DOUBLE_EQ(bitmap->size.width, 2);
    EXPECT_EQ(bitmap->colourKey, 0xFF0000u);
    clone->Release();
    // Releasing the clone lifts the refusal, and the same load now succeeds.
    EXPECT_TRUE(bitmap->LoadFile(blueName));
    EXPECT_DOUBLE_EQ(bitmap->size.width, 3);
    bitmap->SetRetained(false);
    bitmap->Release();
}

TEST_F(FrameworkTest, SubPixelMovesRedrawOnlyWhenThePixelPositionChanges)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(4, 4, 24, 0);
    window->AddObject(bitmap);
    // Takes up the changes caused by adding the object, so that the counts below come from the
    // moves alone.
    window->Redraw(false);
    const struct
    {
        double x;
        std::size_t records;
    } steps[] = {{0.25, 0}, {0.5, 0}, {0.75, 2}, {1.25, 0}, {1.5, 0}, {1.625, 2}};
    // Halves round down here: 0.5 still draws at pixel 0 and 1.5 at pixel 1, while 0.75 moves to 1
    // and 1.625 to 2. A move to another pixel leaves two records, and one within the same pixel
    // leaves none.
    for (const auto& step : steps) {
        bitmap->SetPosition(step.x, 0, 0);
        EXPECT_EQ(window->PendingChanges().size(), step.records) << step.x;
        window->Redraw(false);
    }
}

TEST_F(FrameworkTest, DrawingHonoursTheColourKeyWithItsToleranceAndTranslucency)
{
    OWindow* white = new OWindow(nullptr, {.clientWidth = 800, .clientHeight = 600, .backColour = 0xFFFFFF});
    white->Create();
    const std::uint32_t key = 0x80C040;
    TImage picture(6, 1, key);
    // The picture is filled with the key and pixel 5 keeps it. Pixels 0 and 1 differ by 2 in all
    // three channels, up and down; pixels 2 and 3 differ by 3 in one channel, which must be enough
    // to make them visible.
    picture.SetPixel(0, 0, key + 0x020202);
    picture.SetPixel(1, 0, key - 0x020202);
    picture.SetPixel(2, 0, key + 0x030000);
    picture.SetPixel(3, 0, key - 0x000003);
    picture.SetPixel(4, 0, 0x000000);
    picture.colourKey = key;
    TClipBuilder builder;
    builder.AddFrame(builder.AddImage(picture));
    OClip* clip = AddClip(white, Fixture("keyed.clp", builder.Bytes()));
    clip->SetPosition(10, 10, 0);
    white->Redraw(false);
    // Reads this window's own buffer, as ScenePixel looks at the fixture's window. The clip stands
    // at (10, 10), so picture pixel x is at column 10 + x of row 10.
    const auto pixel = [&](int x) {
        const std::uint8_t* p = white->sceneBuffer.RowFromTop(10) + (10 + x) * 3;
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    };
    EXPECT_EQ(pixel(0), 0xFFFFFFu) << "within 2 of the key";
    EXPECT_EQ(pixel(1), 0xFFFFFFu) << "within 2 of the key";
    EXPECT_EQ(pixel(2), key + 0x030000) << "3 away from the key";
    EXPECT_EQ(pixel(3), key - 0x000003) << "3 away from the key";
    EXPECT_EQ(pixel(4), 0x000000u);
    EXPECT_EQ(pixel(5), 0xFFFFFFu) << "the key itself";

    clip->SetFade(128);
    white->Redraw(false);
    // Black adds nothing of its own, so what remains is about half of the white behind it: 127, or
    // 0x7F, in each channel.
    EXPECT_EQ(pixel(4), 0x7F7F7Fu) << "black at fade 128 over white";
    // The fixture closes its own window alone; without this the clip would still be alive when the
    // objects are counted.
    white->Close();
}

TEST_F(FrameworkTest, ObjectPartlyOutsideTheSceneDrawsItsVisiblePart)
{
    TImage picture(4, 2, 0x0000FF);
    picture.SetPixel(3, 0, 0x00FF00);
    picture.SetPixel(3, 1, 0xFF0000);
    // No pixel has this colour, so none is left out as transparent.
    picture.colourKey = 0x123456;
    TClipBuilder builder;
    builder.AddFrame(builder.AddImage(picture));
    OClip* clip = AddClip(window, Fixture("edge.clp", builder.Bytes()));
    // At -3 the picture's last column falls on scene column 0. Its two pixels differ, so rows
    // drawn in the wrong order would show, as would the blue of the hidden columns.
    clip->SetPosition(-3, 0, 0);
    window->Create();
    EXPECT_EQ(ScenePixel(0, 0), 0x00FF00u);
    EXPECT_EQ(ScenePixel(0, 1), 0xFF0000u);
    EXPECT_EQ(ScenePixel(1, 0), 0x000000u);
}

TEST_F(FrameworkTest, ZoomedWindowDrawsFromAScaledCopyCachedPerBitmap)
{
    OWindow* white = new OWindow(nullptr, {.clientWidth = 800, .clientHeight = 600, .backColour = 0xFFFFFF});
    TImage picture(2, 2, 0x102030);
    picture.SetPixel(1, 1, 0xABCDEF);
    picture.colourKey = 0x102030;
    TClipBuilder builder;
    builder.AddFrame(builder.AddImage(picture));
    OClip* clip = AddClip(white, Fixture("zoom.clp", builder.Bytes()));
    white->Create();
    // Twice the scene's 800 x 600, so each picture pixel covers a 2 x 2 block. Pixel (1, 1) fills
    // columns and rows 2 to 3, and the others have the key colour and let the white through.
    white->OnClientSize(1600, 1200);
    const auto zoomed = [&](int x, int y) {
        const std::uint8_t* p = white->zoomBuffer.RowFromTop(y) + x * 3;
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(zoomed(x, y), x >= 2 && y >= 2 ? 0xABCDEFu : 0xFFFFFFu) << x << "," << y;
    auto* frame = static_cast<OBitmap*>(clip->frames[0]);
    ASSERT_NE(frame->scaled, nullptr);
    EXPECT_EQ(frame->scaled->scaledOf, frame);
    OBitmap* const cached = frame->scaled;
    white->Redraw(true);
    // A full redraw at the same zoom must reuse the scaled copy and not build another.
    EXPECT_EQ(frame->scaled, cached);
    white->OnClientSize(1200, 900);
    // At 1200 x 900 the zoom is 1.5, so the 2-pixel side becomes 3. The size is compared and not
    // the pointer, since a new copy may land at the old address.
    EXPECT_DOUBLE_EQ(frame->scaled->size.width, 3);
    white->Close();
}

} // namespace
