/*
 * Checks that the window's three headings and the words at the end of a game fit the space the
 * layout gives them. Texts come from the shipped language files or are made too long on purpose,
 * the layout is computed for a board size and window form, and the fit's answer is held against
 * the room or the board's width. Real font metrics are used, so the tests that measure text share
 * one offscreen application, which has to exist before the first measurement.
 */
#include "LngU.h"
#include "TFormLayout.h"
#include "THeadingFit.h"
#include "TMenuKeys.h"
#include "TResultText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace TFormLayout;

// The toolkit measures text only with an application; the offscreen platform needs no display.
class HeadingFitTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The platform is chosen while the application is constructed, so this has to come first.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals that end with this function.
        static int argc = 1;
        static char name[] = "heading-fit-test";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroyed here, not with the other statics at exit, when things the toolkit relies on may
    // already be gone.
    static void TearDownTestSuite() { application.reset(); }

    // Inside the fixture this name hides TFormLayout::Headings, which is why the layout's function
    // is called by its qualified name further down.
    static std::array<QString, 3> Headings(const TLngU& lng)
    {
        // Shown without the marks of their access letters.
        const auto shown = [&](const char* key) {
            return QString::fromStdString(TMenuKeys::WithoutMark(lng.Value(key)));
        };
        return {shown("s1"), shown("s4"), shown("s8")};
    }

    static inline std::unique_ptr<QGuiApplication> application;
};

constexpr int Forms[] = {FramedForm, RoundedForm, TabbedForm};
// Cells along one side of the board; the board is CellSize times this many pixels wide.
constexpr int Sizes[] = {5, 10, 15, 20, 25};

TEST_F(HeadingFitTest, EveryShippedLanguagesHeadingsFitEveryFormAndSizeWhole)
{
    TLngU lng(QUORREL_LANGUAGES_DIR);
    for (const char* language : {"English", "German", "Russian"}) {
        ASSERT_TRUE(lng.Load(std::string(language) + ".lng")) << language;
        const std::array<QString, 3> texts = Headings(lng);
        for (const int form : Forms) {
            for (const int size : Sizes) {
                const TLayout layout = Compute(size, form);
                const THeadingFit::TFit fit = THeadingFit::Fit(texts, layout, size, form);
                const std::string where =
                    std::string(language) + ", form " + std::to_string(form) + ", " + std::to_string(size);
                // The type may become smaller to make room, down to SmallestPixelSize, but no
                // heading may lose a letter.
                EXPECT_FALSE(fit.cut) << where;
                EXPECT_EQ(fit.texts, texts) << where;
                EXPECT_LE(fit.right, HeadingRoom(layout, size, form).right) << where;
                EXPECT_GE(fit.pixelSize, THeadingFit::SmallestPixelSize) << where;
                // Each heading's click area lies after the one before it, none overlapping.
                EXPECT_LT(fit.lefts[0] + fit.widths[0], fit.lefts[1]) << where;
                EXPECT_LT(fit.lefts[1] + fit.widths[1], fit.lefts[2]) << where;
            }
        }
    }
}

TEST_F(HeadingFitTest, WhereTheyHaveRoomTheHeadingsKeepTheirSizeAndSpacing)
{
    TLngU lng(QUORREL_LANGUAGES_DIR);
    ASSERT_TRUE(lng.Load("English.lng"));
    const TLayout layout = Compute(20, TabbedForm);
    const THeadingFit::TFit fit = THeadingFit::Fit(Headings(lng), layout, 20, TabbedForm);
    EXPECT_EQ(fit.pixelSize, THeadingFit::FullPixelSize);
    EXPECT_EQ(fit.gap, HeadingGap);
    // The expected places come from the layout's own function. It takes only the first two widths,
    // since the third heading's width does not affect where it starts.
    const THeadings x = TFormLayout::Headings(layout, fit.widths[0], fit.widths[1]);
    EXPECT_EQ(fit.lefts, (std::array<int, 3>{x.x1, x.x2, x.x3}));
}

TEST_F(HeadingFitTest, AnOverlongHeadingIsCutToTheRoomLeftBeforeTheGlyphs)
{
    // Sixty wide letters without a space cannot fit at this size in any of the forms. The loss
    // must fall on the long heading alone: its neighbours stay whole, and it ends in an ellipsis,
    // U+2026.
    const std::array<QString, 3> texts{"Game", QString(60, QChar('W')), "Help"};
    for (const int form : Forms) {
        const TLayout layout = Compute(10, form);
        const THeadingFit::TFit fit = THeadingFit::Fit(texts, layout, 10, form);
        EXPECT_TRUE(fit.cut) << form;
        EXPECT_LE(fit.right, HeadingRoom(layout, 10, form).right) << form;
        EXPECT_EQ(fit.texts[0], "Game") << form;
        EXPECT_EQ(fit.texts[2], "Help") << form;
        EXPECT_TRUE(fit.texts[1].endsWith(QChar(0x2026))) << form;
    }
}

// Plain arithmetic on the layout with no text measured, so this test does without the fixture and
// its application. The expected values are written as sums to show their parts: 207 is the glyph
// at 210 less a clearance of 3, and on the 25 board the same 207 is counted from 150 further
// right.
TEST(HeadingRoomTest, TheRoomEndsBeforeTheMinimiseGlyphOrInsideTheOutline)
{
    // The tabbed window's glyphs sit at the tab's 210 and 230; the rounded window's near its
    // right edge; the framed window has none and square corners.
    EXPECT_EQ(HeadingRoom(Compute(10, TabbedForm), 10, TabbedForm).right, 207);
    EXPECT_EQ(HeadingRoom(Compute(25, TabbedForm), 25, TabbedForm).right, 150 + 207);
    EXPECT_EQ(HeadingRoom(Compute(10, RoundedForm), 10, RoundedForm).right, 260 - 55 - 3);
    EXPECT_EQ(HeadingRoom(Compute(5, FramedForm), 5, FramedForm).right, 166 - 3);
    // The 5 x 5 rounded window has no glyphs; its rounded corner takes the room.
    const TSpan rounded = HeadingRoom(Compute(5, RoundedForm), 5, RoundedForm);
    // 158 is where the room would end if the corner took only 5 pixels off the framed window's
    // 163; the rounded corner must take more.
    EXPECT_LT(rounded.right, 166 - 3 - 5);
    EXPECT_EQ(rounded.left, 15);
}

// The word at the end of a game, on the board of every size: whole, in type large enough to
// read, and in lines lower than a cell, so that the letters stay clear of the stones.
TEST_F(HeadingFitTest, EveryShippedLanguagesResultsFitEveryBoardWhole)
{
    TLngU lng(QUORREL_LANGUAGES_DIR);
    for (const char* language : {"English", "German", "Russian"}) {
        ASSERT_TRUE(lng.Load(std::string(language) + ".lng")) << language;
        for (const char* key : {"s26", "s27", "s28", "s29"}) {
            const QString text = QString::fromStdString(lng.Value(key));
            // An empty text would pass the checks below without proving anything.
            ASSERT_FALSE(text.isEmpty()) << language << " " << key;
            for (const int size : Sizes) {
                const std::string where = std::string(language) + ", " + key + ", " + std::to_string(size);
                const TResultText::TFit fit = TResultText::Fit(text, CellSize * size);
                EXPECT_TRUE(fit.whole) << where;
                // Joining the lines with single spaces must give the text back, so breaks fall
                // only between words and nothing is dropped.
                EXPECT_EQ(fit.lines.join(' '), text.simplified()) << where;
                // Boards of 5 and 10 may use up to MaxLines; from 15 on, the result has to stand
                // on one line.
                EXPECT_LE(fit.lines.size(), size < 15 ? TResultText::MaxLines : 1)
                    << where << ": one line where there is room";
                EXPECT_GE(fit.font.pixelSize(), TResultText::SmallestPixels) << where;
                // Measured afresh from the font the fit returned, so its claim to be whole is not
                // simply believed.
                const QFontMetrics metrics(fit.font);
                EXPECT_LT(metrics.height(), CellSize - 2) << where;
                for (const QString& line : fit.lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), CellSize * size - 2 * TResultText::Margin)
                        << where;
            }
        }
    }
}

TEST_F(HeadingFitTest, AResultTooLongForTheBoardIsCutToItsLines)
{
    // Neither run of 40 letters has a space to break at, and the board is the smallest. The type
    // must already be at SmallestPixels when text is cut, and what remains still has to keep the
    // margin on both sides.
    const TResultText::TFit fit =
        TResultText::Fit(QString(40, 'W') + " and " + QString(40, 'W'), CellSize * 5);
    EXPECT_FALSE(fit.whole);
    EXPECT_EQ(fit.font.pixelSize(), TResultText::SmallestPixels);
    EXPECT_LE(fit.lines.size(), TResultText::MaxLines);
    const QFontMetrics metrics(fit.font);
    for (const QString& line : fit.lines)
        EXPECT_LE(metrics.horizontalAdvance(line), CellSize * 5 - 2 * TResultText::Margin);
}

} // namespace
