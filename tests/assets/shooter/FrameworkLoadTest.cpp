#include "Obitmap.h"
#include "Oclip.h"
#include "ResourcePath.h"
#include "ShooterFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The game's own loaders read every generated clip as the reader the other tests use
// does: the same frames, sizes, places, scripts and 24-bit pictures.
TEST(FrameworkLoad, TheGamesLoadersReadEveryGeneratedClip)
{
    for (const std::string& name : ShooterClipNames()) {
        const TClipFile expected = LoadClip(name);
        // What OClip::LoadFile does once the name is resolved below the program folder.
        std::ifstream file(ResolveCaseInsensitive(ProgramFolder(), name), std::ios::binary);
        auto* clip = new OClip;
        ASSERT_TRUE(clip->LoadStream(file, -1)) << name;
        ASSERT_EQ(clip->count, static_cast<int>(expected.frames.size())) << name;
        EXPECT_EQ(clip->size.width, expected.width) << name;
        EXPECT_EQ(clip->size.height, expected.height) << name;
        EXPECT_EQ(clip->rate, static_cast<int>(expected.rate)) << name;
        for (int f = 0; f < clip->count; ++f) {
            const auto* frame = dynamic_cast<const OBitmap*>(clip->frames[static_cast<std::size_t>(f)]);
            const TClipFrame& want = expected.frames[static_cast<std::size_t>(f)];
            ASSERT_NE(frame, nullptr) << name;
            EXPECT_EQ(frame->BitCount(), 24) << name << " frame " << f;
            EXPECT_EQ(frame->size.width, want.image.width) << name << " frame " << f;
            EXPECT_EQ(frame->size.height, want.image.height) << name << " frame " << f;
            EXPECT_EQ(frame->relPos.x, want.x) << name << " frame " << f;
            EXPECT_EQ(frame->relPos.y, want.y) << name << " frame " << f;
            EXPECT_EQ(frame->colourKey, want.image.colourKey) << name << " frame " << f;
            EXPECT_EQ(frame->script, want.script) << name << " frame " << f;
        }
        clip->Release();
    }
}

TEST(FrameworkLoad, TheIntroPictureLoadsAsABitmapKeyedByItsFirstPixel)
{
    // A name with two backslashes in a row is used as it stands, which reaches the
    // generated folder from wherever the test runs.
    const std::string path = ResolveCaseInsensitive(ProgramFolder(), "DAT\\obj\\Int.dat").string();
    std::string name = "\\";
    for (const char c : path)
        name += c == '/' ? '\\' : c;
    auto* bitmap = new OBitmap;
    ASSERT_TRUE(bitmap->LoadFile(name)) << name;
    EXPECT_EQ(bitmap->BitCount(), 24);
    EXPECT_EQ(bitmap->size.width, 256);
    EXPECT_EQ(bitmap->size.height, 333);
    const std::optional<TImage> picture = TClipFile::ReadBmp(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(bitmap->colourKey, picture->colourKey);
    bitmap->Release();
}

} // namespace
