/*
 * Checks how stored settings are made usable: Checked returns a copy in which a value out of range
 * is replaced, mostly by its default, and a good one is kept. The tests build a TSettings by hand,
 * pass it through Checked and compare field by field. The helpers that turn a size into a menu tag
 * and a language file into a web page are tested on their own.
 */
#include "TSettings.h"

#include <gtest/gtest.h>

namespace {

// Sets six fields and leaves the language, the zoom and the other switches at their defaults.
TSettings With(int skill, int size, int skin, int form, int music, int sound)
{
    TSettings s;
    s.skill = skill;
    s.size = size;
    s.skin = skin;
    s.form = form;
    s.music = music;
    s.sound = sound;
    return s;
}

TEST(TSettingsTest, FirstRunDefaults)
{
    const TSettings s = TSettings().Checked();
    EXPECT_EQ(s.skill, 2);
    EXPECT_EQ(s.size, 10);
    EXPECT_EQ(s.skin, 4);
    EXPECT_EQ(s.form, 1);
    EXPECT_EQ(s.music, 1);
    EXPECT_EQ(s.sound, 1);
    EXPECT_EQ(s.lang, "Languages\\English.lng");
}

TEST(TSettingsTest, UnreadableStoreStartsPlainAndSilent)
{
    // Differs from the first run only in form, music and sound, which are 0 here, and Checked must
    // not turn those zeros back into the defaults.
    const TSettings s = TSettings::Unreadable().Checked();
    EXPECT_EQ(s.skill, 2);
    EXPECT_EQ(s.size, 10);
    EXPECT_EQ(s.skin, 4);
    EXPECT_EQ(s.form, 0);
    EXPECT_EQ(s.music, 0);
    EXPECT_EQ(s.sound, 0);
}

TEST(TSettingsTest, StartUpChecks)
{
    struct Row
    {
        TSettings in;
        int skill, size, skin, form, music, sound;
    };
    // Each row holds the input, then the expected values in the same order. The side is judged by
    // its whole fives: 29 div 5 is 5 and passes, 4 gives 0 and 30 gives 6, so both become 10. A
    // form from 0 to 100 stays, and others become 1. Music and sound turn any value but 0 into 1,
    // even -1.
    const Row rows[] = {
        {With(1, 5, 1, 0, 0, 0), 1, 5, 1, 0, 0, 0},
        {With(3, 25, 17, 100, 5, -1), 3, 25, 17, 100, 1, 1},
        {With(0, 4, 0, 2, 1, 1), 2, 10, 4, 1, 1, 1},
        {With(5, 30, 19, 99, 1, 1), 2, 10, 4, 1, 1, 1},
        {With(4, 10, 4, 1, 1, 1), 4, 10, 4, 1, 1, 1},    // the Master
        {With(-1, 7, 10, 101, 1, 1), 2, 7, 10, 1, 1, 1}, // 7 passes: 7 div 5 is 1
        {With(2, 29, 8, -3, 1, 1), 2, 29, 8, 1, 1, 1},
        {With(2, 65536 + 15, 9, 1, 1, 1), 2, 15, 4, 1, 1, 1}, // the side is kept in 16 bits
        {With(2, 10, 18, 1, 1, 1), 2, 10, 4, 1, 1, 1},        // 9 and 18 name no skin
    };
    for (const Row& r : rows) {
        const TSettings s = r.in.Checked();
        SCOPED_TRACE(testing::Message()
                     << r.in.skill << " " << r.in.size << " " << r.in.skin << " " << r.in.form);
        EXPECT_EQ(s.skill, r.skill);
        EXPECT_EQ(s.size, r.size);
        EXPECT_EQ(s.skin, r.skin);
        EXPECT_EQ(s.form, r.form);
        EXPECT_EQ(s.music, r.music);
        EXPECT_EQ(s.sound, r.sound);
    }
}

TEST(TSettingsTest, ALanguagePathOutsideTheLanguagesFolderBecomesEnglish)
{
    // The third path begins in the right folder but climbs out of it, so looking at the start of
    // the path alone would not do.
    for (const char* lang : {"..\\..\\etc\\passwd", "/etc/passwd", "Languages\\..\\x.lng", ""}) {
        SCOPED_TRACE(lang);
        TSettings stored;
        stored.lang = lang;
        EXPECT_EQ(stored.Checked().lang, TSettings::DefaultLanguage);
    }
    TSettings stored;
    stored.lang = "languages\\Klingon.lng";
    EXPECT_EQ(stored.Checked().lang, "languages\\Klingon.lng"); // a missing file is kept, as stored
}

TEST(TSettingsTest, SizeItems)
{
    // An exact multiple of five from 5 to 25 gives its fifth as the tag. Size 7 gives 0, no item,
    // although Checked accepts it as a board size.
    EXPECT_EQ(TSettings::SizeItemTag(5), 1);
    EXPECT_EQ(TSettings::SizeItemTag(25), 5);
    EXPECT_EQ(TSettings::SizeItemTag(7), 0);
    EXPECT_EQ(TSettings::SizeItemTag(0), 0);
    EXPECT_EQ(TSettings::SizeItemTag(30), 0);
}

TEST(TSettingsTest, RussianLanguageOpensTheRussianPage)
{
    // Letter case does not matter, but the separator does: with a forward slash the same name gets
    // the other page.
    EXPECT_EQ(TSettings::WebPage("languages\\Russian.lng", "intl", "ru"), "ru");
    EXPECT_EQ(TSettings::WebPage("LANGUAGES\\russian.LNG", "intl", "ru"), "ru");
    EXPECT_EQ(TSettings::WebPage("Languages\\English.lng", "intl", "ru"), "intl");
    EXPECT_EQ(TSettings::WebPage("languages/Russian.lng", "intl", "ru"), "intl");
}

} // namespace

namespace {

TEST(TSettingsTest, TheZoomIsAWholeStepNeverBelowTheSmallestWindowAndTheSwitchesAreZeroOrOne)
{
    // A value between steps goes down, 137 to 135. One above the range is not cut to the largest
    // step: 1005 goes back to 100, though 1000 is kept.
    const std::pair<int, int> zooms[] = {{100, 100}, {200, 200}, {137, 135},   {99, 100},
                                         {0, 100},   {-5, 100},  {1000, 1000}, {1005, 100}};
    for (const auto& [stored, checked] : zooms) {
        TSettings s;
        s.zoom = stored;
        EXPECT_EQ(s.Checked().zoom, checked) << stored;
    }
    TSettings s;
    s.numbers = 7;
    s.coordinates = -1;
    EXPECT_EQ(s.Checked().numbers, 1);
    EXPECT_EQ(s.Checked().coordinates, 1);
    // Read without Checked, so these are the initial values of the fields themselves.
    EXPECT_EQ(TSettings{}.numbers, 0) << "off at the first start";
    EXPECT_EQ(TSettings{}.coordinates, 0);
    EXPECT_EQ(TSettings{}.zoom, 100);
}

} // namespace
