/*
 * Checks a text object's measuring, character indexing, selection, drawing and cloning, then the
 * layout of a paragraph into one text object per word. Expected positions are built from the
 * window's own MeasureText, so they follow the font in use instead of fixed pixel counts. A text
 * has no size until a window holds it, which is why AddText() adds the object before a test looks
 * at it. The layout tests call Write() and read the words back from the window's object list
 * through Texts().
 */
#include "Otext.h"

#include "ControlTestSupport.h"
#include "Olongtext.h"

#include <algorithm>

namespace {

class TextTest : public ControlTest
{
protected:
    // Adding the object to the window gets it measured, so its size can be read on return.
    OText* AddText(const char* text)
    {
        auto* const object = new OText(text);
        window->AddObject(object);
        return object;
    }

    // Measures with a default TextFont, so it matches only texts whose font has not been changed.
    // The layout tests use WordWidth() instead.
    int Width(const char* text) { return window->MeasureText(text, TextFont{}); }

    // The text objects of the window in the order they were added.
    std::vector<OText*> Texts() const
    {
        std::vector<OText*> texts;
        for (OGraph* const object : window->objects)
            if (auto* const text = dynamic_cast<OText*>(object))
                texts.push_back(text);
        return texts;
    }
};

TEST_F(TextTest, EmptyTextMeasuresAsOneCapitalAndNullIsEmpty)
{
    OText* const text = AddText("");
    ASSERT_GT(Width("W"), 0);
    // An empty text still takes up the width and height of a W, so its size does not fall to zero.
    EXPECT_EQ(text->size.width, Width("W"));
    EXPECT_EQ(text->size.height, window->MeasureTextHeight("W", TextFont{}));
    text->SetText("Wide words");
    EXPECT_EQ(text->size.width, Width("Wide words"));
    // Null is taken as the empty string, and the size goes back to that of one W.
    text->SetText(nullptr);
    EXPECT_STREQ(text->GetText(), "");
    EXPECT_EQ(text->size.width, Width("W"));
}

TEST_F(TextTest, SelectionIsOrderedAndClampedToTheString)
{
    OText* const text = AddText("abcdef");
    const struct
    {
        // The cases cover swapped ends (5, 2 gives 2..5), ends outside the string (-3, 99 gives
        // 0..6), an empty range, and a range that needs no change.
        int a, b, start, end;
    } cases[] = {{5, 2, 2, 5}, {-3, 99, 0, 6}, {4, 4, 4, 4}, {2, 5, 2, 5}};
    for (const auto& c : cases) {
        text->SetSelection(c.a, c.b);
        // Starting from -1 makes the check fail if GetSelection leaves a value unwritten, as no
        // case expects -1.
        int start = -1;
        int end = -1;
        text->GetSelection(start, end);
        EXPECT_EQ(start, c.start) << c.a << "," << c.b;
        EXPECT_EQ(end, c.end) << c.a << "," << c.b;
    }
    // A shorter string keeps the range inside it.
    text->SetSelection(2, 6);
    text->SetText("abc");
    // The end was 6 and is pulled back to the new length of 3.
    EXPECT_EQ(text->selEnd, 3);
}

TEST_F(TextTest, CharacterExtentsAndHitPositions)
{
    OText* const text = AddText("Wide");
    const int whole = Width("Wide");
    const struct
    {
        // An index before the string gives an empty extent at the left edge, and one at or past
        // the length of 4 an empty extent at the right edge. In between, an extent runs from the
        // width of the text before the character to the width including it.
        int index, left, right;
    } extents[] = {
        {-1, 0, 0}, {0, 0, Width("W")}, {1, Width("W"), Width("Wi")}, {4, whole, whole}, {9, whole, whole}};
    for (const auto& e : extents) {
        const TCharExtent extent = text->MeasureChar(e.index);
        EXPECT_EQ(extent.left, e.left) << e.index;
        EXPECT_EQ(extent.right, e.right) << e.index;
        EXPECT_EQ(extent.height, static_cast<int>(text->size.height)) << e.index;
    }
    // The right half of a character still names it; beyond the string is its length.
    const int secondRightHalf = Width("Wi") - 1;
    // This is the last pixel column of the "i", so the answer is 1 and not the nearer boundary, 2.
    EXPECT_EQ(text->CharAt(secondRightHalf), 1);
    EXPECT_EQ(text->CharAt(0), 0);
    // The extent's right edge is exclusive: x equal to the whole width is already past the last
    // character.
    EXPECT_EQ(text->CharAt(whole), 4);
    EXPECT_EQ(text->CharAt(-1), 0);
}

// Characters of two, three and four bytes between ASCII letters, and a stray byte (a name
// kept in Latin-1 by an older version), which is one character of its own.
TEST_F(TextTest, IndexesCountCharactersNotBytes)
{
    // The stray byte 0xE9 is é in Latin-1, so it must measure like the UTF-8 é, 0xC3 0xA9.
    const struct
    {
        const char* middle;
        const char* shown; // how the middle character measures
    } cases[] = {{"\xC3\xA9", "\xC3\xA9"},
                 {"\xD0\x96", "\xD0\x96"},
                 {"\xE2\x82\xAC", "\xE2\x82\xAC"},
                 {"\xF0\x9F\x8E\xA8", "\xF0\x9F\x8E\xA8"},
                 {"\xE9", "\xC3\xA9"}};
    for (const auto& c : cases) {
        // With one character on either side the middle one has index 1 and the length is 3,
        // although the string takes from 3 to 6 bytes.
        const std::string string = std::string("W") + c.middle + "x";
        const std::string shownPrefix = std::string("W") + c.shown;
        OText* const text = AddText(string.c_str());
        EXPECT_EQ(text->Length(), 3) << c.middle;
        EXPECT_EQ(text->size.width, Width((shownPrefix + "x").c_str())) << c.middle;
        const TCharExtent middle = text->MeasureChar(1);
        EXPECT_EQ(middle.left, Width("W")) << c.middle;
        EXPECT_EQ(middle.right, Width(shownPrefix.c_str())) << c.middle;
        EXPECT_GT(middle.right, middle.left) << c.middle;
        EXPECT_EQ(text->MeasureChar(2).right, Width((shownPrefix + "x").c_str())) << c.middle;
        EXPECT_EQ(text->CharAt(middle.right - 1), 1) << c.middle;
        EXPECT_EQ(text->CharAt(middle.right), 2) << c.middle;
        EXPECT_EQ(text->CharAt(static_cast<int>(text->size.width)), 3) << c.middle;
        // The end of 9 is clamped to 3 characters. With the four-byte case, a clamp to bytes would
        // give 6.
        text->SetSelection(0, 9);
        EXPECT_EQ(text->selEnd, 3) << c.middle;
        text->Release();
    }
}

TEST_F(TextTest, WithoutWindowNothingIsMeasured)
{
    // The object is never added to a window, so the queries must answer zero, and the test itself
    // has to release it.
    auto* const text = new OText("Wide");
    EXPECT_EQ(text->MeasureChar(2).right, 0);
    EXPECT_EQ(text->CharAt(30), 0);
    EXPECT_EQ(text->size.width, 0);
    text->Release();
}

TEST_F(TextTest, DrawsTheStringWithItsSelectionHighlighted)
{
    OText* const text = AddText("MMMMMM");
    text->SetPosition(100, 100, 0);
    text->SetSelection(3, 6);
    window->Redraw(true);
    const int y = 100 + static_cast<int>(text->size.height) / 2;
    // The first three letters are unselected and the last three selected. These are the centres of
    // the two halves.
    const int firstHalf = 100 + Width("MMM") / 2;
    const int secondHalf = 100 + Width("MMM") + Width("MMM") / 2;
    // Scan across the middle of each half: ink before the selection, the grey selection
    // background after it, and nothing of either outside the text.
    bool ink = false;
    bool highlight = false;
    // The scan runs from the left edge to past the centre, so it crosses the strokes of at least
    // one M.
    for (int x = 100; x < firstHalf + 10; ++x)
        ink = ink || ScenePixel(x, y) == 0x000000;
    // One grey column is enough, as the letters may cover others in this range.
    for (int x = secondHalf - 5; x < secondHalf + 5; ++x)
        highlight = highlight || ScenePixel(x, y) == 0x555555;
    EXPECT_TRUE(ink);
    EXPECT_TRUE(highlight);
    EXPECT_EQ(ScenePixel(90, y), 0xFFFFFFu);
    EXPECT_EQ(ScenePixel(100 + Width("MMMMMM") + 5, y), 0xFFFFFFu);
}

TEST_F(TextTest, SelectionOfAMultiByteCharacterHighlightsExactlyIt)
{
    // Two euro signs (three bytes each) and an M: the second euro sign is selected.
    OText* const text = AddText("\xE2\x82\xAC\xE2\x82\xACM");
    text->SetPosition(100, 100, 0);
    text->SetSelection(1, 2);
    window->Redraw(true);
    // A row above the glyphs, where the highlight is not covered by ink.
    const int y = 101;
    // The selected range is given in characters. Taken as bytes, 1..2 would fall inside the first
    // euro sign.
    const int from = 100 + Width("\xE2\x82\xAC");
    const int to = 100 + Width("\xE2\x82\xAC\xE2\x82\xAC");
    int highlighted = 0;
    // The scan starts 5 pixels before the text and ends 5 after it. Each grey column must lie in
    // from..to, and their number must equal the width, so neither a gap nor a spill passes.
    for (int x = 95; x < 100 + static_cast<int>(text->size.width) + 5; ++x) {
        const bool grey = ScenePixel(x, y) == 0x555555;
        highlighted += grey ? 1 : 0;
        if (grey) {
            EXPECT_GE(x, from);
            EXPECT_LT(x, to);
        }
    }
    EXPECT_EQ(highlighted, to - from) << "the highlight covers the selected character";
}

TEST_F(TextTest, CloneKeepsStringFontAndFixedSize)
{
    OText* const text = AddText("Clone me");
    text->SetFont(0x0000FF, 30, 700, "Courier New");
    // With automatic sizing off, 300 x 50 is a size that does not follow from the string, so the
    // clone can only have it by copying.
    text->autoSize = false;
    text->SetSize(300, 50, 0);
    auto* const copy = static_cast<OText*>(text->Clone());
    EXPECT_STREQ(copy->GetText(), "Clone me");
    EXPECT_STREQ(copy->font.face, "Courier New");
    EXPECT_EQ(copy->font.height, 30);
    EXPECT_FALSE(copy->autoSize);
    EXPECT_EQ(copy->size.width, 300);
    copy->Release();
}

class LongTextTest : public TextTest
{
protected:
    // The height of 18 and weight of 0 must match the font the layout writes with, or the expected
    // positions drift. Callers pass the trailing space too, as it is part of a laid-out word's
    // width.
    int WordWidth(const char* word)
    {
        TextFont font;
        font.height = 18;
        font.weight = 0;
        return window->MeasureText(word, font);
    }
};

TEST_F(LongTextTest, EmptyParagraphCreatesNothing)
{
    OLongText layout(window);
    layout.x = 15;
    layout.y = 25;
    layout.Write("");
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(layout.x, 15);
    EXPECT_EQ(layout.y, 25);
}

TEST_F(LongTextTest, WordsKeepATrailingSpaceAndShareALineWhenThereIsRoom)
{
    OLongText layout(window);
    EXPECT_EQ(layout.right, 800);
    layout.SetMargins(10, 700);
    layout.y = 40;
    layout.Write("paint drops");
    const std::vector<OText*> words = Texts();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_STREQ(words[0]->GetText(), "paint ");
    EXPECT_STREQ(words[1]->GetText(), "drops ");
    EXPECT_EQ(words[0]->relPos.x, 10);
    // The gap between the words is the first word's own trailing space; the layout adds nothing
    // more.
    EXPECT_EQ(words[1]->relPos.x, 10 + WordWidth("paint "));
    EXPECT_EQ(words[1]->relPos.y, 40);
    // The pen ends on the next line at the left margin.
    EXPECT_EQ(layout.x, 10);
    EXPECT_EQ(layout.y, 40 + static_cast<int>(words[1]->size.height));
}

TEST_F(LongTextTest, AWordThatDoesNotFitStartsTheNextLine)
{
    OLongText layout(window);
    // The column is exactly as wide as "paint ", so the first word just fits and the second must
    // wrap.
    layout.SetMargins(10, 10 + WordWidth("paint "));
    layout.Write("paint drops");
    const std::vector<OText*> words = Texts();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0]->relPos.y, 0);
    EXPECT_EQ(words[1]->relPos.x, 10);
    EXPECT_EQ(words[1]->relPos.y, words[0]->size.height);
}

TEST_F(LongTextTest, LinesAreShiftedByTheirOwnSlack)
{
    const struct
    {
        // Alignment 1 leaves a line at the left margin, 3 centres it and 2 moves it to the right
        // margin.
        int alignment;
        int numerator; // shift = slack * numerator / 2
    } cases[] = {{1, 0}, {3, 1}, {2, 2}};
    for (const auto& c : cases) {
        // Words of the previous case would spoil the count below. Texts() returns its own vector,
        // so releasing objects does not disturb this loop.
        for (OText* const old : Texts())
            old->Release();
        OLongText layout(window);
        layout.alignment = c.alignment;
        // The first line holds "aa bbbb " with 7 pixels to spare, too few for "cc ". An odd slack
        // also pins the rounding: centring shifts by 7 / 2 = 3.
        const int right = 20 + WordWidth("aa ") + WordWidth("bbbb ") + 7;
        layout.SetMargins(20, right);
        layout.Write("aa bbbb cc");
        const std::vector<OText*> words = Texts();
        ASSERT_EQ(words.size(), 3u);
        const int firstSlack = right - (20 + WordWidth("aa ") + WordWidth("bbbb "));
        const int secondSlack = right - (20 + WordWidth("cc "));
        const auto shift = [&](int slack) { return c.numerator == 1 ? slack / 2 : slack * c.numerator / 2; };
        ASSERT_EQ(firstSlack, 7);
        EXPECT_EQ(words[0]->relPos.x, 20 + shift(firstSlack)) << c.alignment;
        EXPECT_EQ(words[1]->relPos.x, 20 + WordWidth("aa ") + shift(firstSlack)) << c.alignment;
        // The last word is alone on its line, so it moves by that line's larger slack and not by
        // the first line's.
        EXPECT_EQ(words[2]->relPos.x, 20 + shift(secondSlack)) << c.alignment;
        EXPECT_GT(words[2]->relPos.y, words[0]->relPos.y);
    }
}

TEST_F(LongTextTest, AWordWiderThanTheColumnOverflowsOnALineOfItsOwn)
{
    OLongText layout(window);
    // Two pixels beyond "ab " leave no room for another word on the first line, and the middle
    // word is wider than the whole column.
    layout.SetMargins(0, WordWidth("ab ") + 2);
    layout.Write("ab overflowing cd");
    const std::vector<OText*> words = Texts();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1]->relPos.x, 0);
    EXPECT_GT(words[1]->relPos.y, words[0]->relPos.y);
    // The word runs past the right margin; it is neither split nor dropped.
    EXPECT_GT(words[1]->relPos.x + words[1]->size.width, layout.right);
    EXPECT_EQ(words[2]->relPos.x, 0);
    EXPECT_GT(words[2]->relPos.y, words[1]->relPos.y);
}

} // namespace
