/*
 * Checks how the settings held in SkillLevel, SoundOn and AutoSave are read from and written to a
 * sealed file of tab-separated fields. The tests seal a text under the built-in key, let
 * LoadSettings parse it into those globals, and compare them through Current. Because the globals
 * outlive a load, they are first set to values that differ from the defaults.
 */
#include "Settings.h"

#include "SealedFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

class SettingsTest : public testing::Test
{
protected:
    // Settings far from the defaults, so that a load that skips its reset shows.
    void SetUp() override
    {
        SkillLevel = 2;
        SoundOn = false;
        AutoSave = false;
    }

    static std::tuple<int, bool, bool> Current() { return {SkillLevel, SoundOn, AutoSave}; }

    TTempFolder folder;
    const std::filesystem::path file = folder / "state0.dat";
};

TEST_F(SettingsTest, ReadsTheFileFieldByField)
{
    // A missing or empty field keeps its default: "1" gives level 1 with both switches on. A level
    // out of range, such as 7 or -1, becomes 0; a nonzero switch counts as on, while letters read
    // as 0, so off.
    const struct
    {
        std::string text;
        std::tuple<int, bool, bool> settings;
    } cases[] = {
        {"2\t0\t1\t", {2, false, true}},        {"7\t1\t1\t", {0, true, true}},
        {"-1\t1\t1\t", {0, true, true}},        {"1", {1, true, true}},
        {"\t\t0\t", {0, true, false}},          {"1\t5\t0\t", {1, true, false}},
        {"x\ty\tz\t", {0, false, false}},       {" 2\t0", {2, false, true}},
        {"2\t0\t0\t1\t1\t", {2, false, false}}, {"", {0, true, true}},
    };
    for (const auto& c : cases) {
        // The previous case's load has changed the globals.
        SetUp();
        ASSERT_TRUE(WriteSealedFile(file, BuiltInFileKey(), c.text));
        LoadSettings(file);
        EXPECT_EQ(Current(), c.settings) << c.text;
    }
}

TEST_F(SettingsTest, MissingFileGivesTheDefaults)
{
    LoadSettings(file);
    EXPECT_EQ(Current(), std::make_tuple(0, true, true));
}

TEST_F(SettingsTest, TextWithAWrongChecksumIsStillUsed)
{
    ASSERT_TRUE(WriteSealedFile(file, BuiltInFileKey(), "1\t0\t0\t"));
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    // Flipping the last byte spoils the checksum but leaves the text readable.
    bytes.back() ^= 0xFF;
    WriteBytes(file, bytes);
    testing::internal::CaptureStdout();
    LoadSettings(file);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Current(), std::make_tuple(1, false, false));
}

TEST_F(SettingsTest, SavesTheCanonicalFormOfWhatWasRead)
{
    // Extra text is dropped and a switch stored as 5 comes back as 1.
    const struct
    {
        std::string read;
        std::string written;
    } cases[] = {{"", "0\t1\t1\t"}, {"2\t0\t1\t", "2\t0\t1\t"}, {"1\t5\t0\tjunk", "1\t1\t0\t"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSealedFile(file, BuiltInFileKey(), c.read));
        LoadSettings(file);
        SaveSettings(file);
        std::string text;
        EXPECT_TRUE(ReadSealedFile(file, BuiltInFileKey(), text));
        EXPECT_EQ(text, c.written) << c.read;
    }
}

} // namespace
