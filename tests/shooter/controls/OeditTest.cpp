/*
 * Checks OEdit, a one-line text field, through typed characters, editing keys, mouse drags and the
 * clipboard. The text and the selection live in the field's caption, while the caret is a clip of
 * its own that must follow the text as it scrolls. Caret and selection positions count characters
 * and not bytes, and much of what is checked here is that every edit keeps to whole characters.
 * Most tests carry the state from one key to the next, so the order of their steps matters.
 */
#include "ControlTestSupport.h"
#include "Otext.h"

#include <string>

namespace {

class EditTest : public ControlTest
{
protected:
    // A focused field of the given width at (100, 100).
    OEdit* AddField(int width = 250, const char* text = "")
    {
        // The two frames are almost white and differ from each other, so a drawn pixel can tell
        // the normal face, 0xFFFFFE, from the hover and pressed ones, 0xFFFFFD.
        const std::string path = ClipFile("edit.clp", {0xFFFFFE, 0xFFFFFD}, width, 32);
        auto* const field = new OEdit(text, path.c_str(), 0, 1, 1, true, nullptr);
        field->SetPosition(100, 100, -1);
        window->AddObject(field);
        // The click gives the field the focus, without which it would get neither keys nor
        // characters.
        Click(102, 102);
        return field;
    }

    static std::pair<int, int> Selection(const OEdit* field)
    {
        return {field->Caption()->selStart, field->Caption()->selEnd};
    }
};

TEST_F(EditTest, EditingKeysOnAnEmptyField)
{
    OEdit* const field = AddField();
    // At both ends of an empty text there is nothing to remove or to move over, so each key must
    // leave caret and text alone.
    for (const int key : {VirtualKey::Backspace, VirtualKey::Delete, VirtualKey::Left, VirtualKey::Home,
                          VirtualKey::Right, VirtualKey::End}) {
        Key(key);
        EXPECT_EQ(field->GetCaret(), 0) << key;
        EXPECT_STREQ(field->GetText(), "") << key;
    }
}

TEST_F(EditTest, KeysMoveTheCaretAndEdit)
{
    OEdit* const field = AddField();
    Type("paint");
    EXPECT_STREQ(field->GetText(), "paint");
    EXPECT_EQ(field->GetCaret(), 5);
    // Each row works on the result of the row before. From "paint" with the caret at 5, Left goes
    // to 4, Backspace takes the n before the caret, and Delete at 0 takes the p after it. The last
    // two rows show that Delete and Right do nothing at the end.
    const struct
    {
        int key;
        const char* text;
        int caret;
    } steps[] = {
        {VirtualKey::Left, "paint", 4}, {VirtualKey::Backspace, "pait", 3}, {VirtualKey::Home, "pait", 0},
        {VirtualKey::Delete, "ait", 0}, {VirtualKey::Right, "ait", 1},      {VirtualKey::End, "ait", 3},
        {VirtualKey::Delete, "ait", 3}, {VirtualKey::Right, "ait", 3},
    };
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_STREQ(field->GetText(), s.text) << s.key;
        EXPECT_EQ(field->GetCaret(), s.caret) << s.key;
    }
    // Typing inserts at the caret and refuses control characters.
    Key(VirtualKey::Home);
    // Of these four characters only the b gets in, at position 0, which makes "bait" of "ait".
    Type("\x01\tb\x1f");
    EXPECT_STREQ(field->GetText(), "bait");
    EXPECT_EQ(field->GetCaret(), 1);
}

TEST_F(EditTest, ShiftAndArrowsSelectAndDeleteRemovesTheSelection)
{
    OEdit* const field = AddField();
    Type("abc");
    Key(VirtualKey::Left, {VirtualKey::Shift});
    Key(VirtualKey::Left, {VirtualKey::Shift});
    // Two steps left from 3 put the caret at 1. The selection is still stored with its lower end
    // first, as 1 to 3.
    EXPECT_EQ(Selection(field), std::make_pair(1, 3));
    EXPECT_TRUE(field->HasSelection());
    // Home and End move the caret but leave the selection as it is.
    Key(VirtualKey::Home, {VirtualKey::Shift});
    Key(VirtualKey::End);
    EXPECT_EQ(field->GetCaret(), 3);
    EXPECT_EQ(Selection(field), std::make_pair(1, 3));
    // Once Shift is up again, selecting is back at 0 although the selection itself stays.
    EXPECT_EQ(field->selecting, 0);
    // With a selection, Delete removes characters 1 and 2 and not the one after the caret; the
    // caret, at 3 until now, moves to where they began.
    Key(VirtualKey::Delete);
    EXPECT_STREQ(field->GetText(), "a");
    EXPECT_EQ(field->GetCaret(), 1);
    EXPECT_FALSE(field->HasSelection());
}

TEST_F(EditTest, AnArrowWithoutShiftDropsTheSelection)
{
    OEdit* const field = AddField();
    Type("abcd");
    Key(VirtualKey::Left, {VirtualKey::Shift});
    ASSERT_TRUE(field->HasSelection());
    // The arrow drops the selection and also moves: the caret was at 3 and goes on to 2.
    Key(VirtualKey::Left);
    EXPECT_FALSE(field->HasSelection());
    EXPECT_EQ(field->GetCaret(), 2);
}

TEST_F(EditTest, TypingReplacesTheSelection)
{
    OEdit* const field = AddField();
    Type("drop");
    Key(VirtualKey::Home);
    Key(VirtualKey::Right, {VirtualKey::Shift});
    Key(VirtualKey::Right, {VirtualKey::Shift});
    // The selection covers "dr", positions 0 to 2, so the s takes its place and the caret stands
    // behind it at 1.
    Type("s");
    EXPECT_STREQ(field->GetText(), "sop");
    EXPECT_EQ(field->GetCaret(), 1);
    EXPECT_FALSE(field->HasSelection());
}

TEST_F(EditTest, DraggingTheMouseSelects)
{
    OEdit* const field = AddField(250, "MMMMMM");
    const OText* const text = field->Caption();
    // The mouse works in window coordinates, so the left edge of the text is the field's x of 100
    // plus the offsets of the caption group and of the text in it. All letters are M, so k widths
    // plus 2 pixels always lies just inside character k.
    const int textLeft = 100 + static_cast<int>(field->captionGroup->relPos.x + text->relPos.x);
    const int charWidth = window->MeasureText("M", text->font);
    const int y = 110;
    MoveTo(textLeft + charWidth + 2, y);
    Press(textLeft + charWidth + 2, y);
    EXPECT_EQ(field->GetCaret(), 1);
    MoveTo(textLeft + 4 * charWidth + 2, y);
    EXPECT_EQ(field->GetCaret(), 4);
    // The end where the button went down stays fixed at 1, and the other follows the mouse to 4.
    EXPECT_EQ(Selection(field), std::make_pair(1, 4));
    Release(textLeft + 4 * charWidth + 2, y);
    EXPECT_EQ(field->selecting, 0);
    // After the release, moving on to character 5 must no longer stretch the selection.
    MoveTo(textLeft + 5 * charWidth + 2, y);
    EXPECT_EQ(Selection(field), std::make_pair(1, 4));
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInView)
{
    OEdit* const field = AddField(60);
    OText* const text = field->Caption();
    const OClip* const caret = field->CaretClip();
    // The furthest right the caret may stand and still be drawn whole inside the caption area.
    const double room = field->captionGroup->size.width - caret->size.width;
    const int charWidth = window->MeasureText("M", text->font);
    double previousX = 0;
    for (int i = 0; i < 12; ++i) {
        Type("M");
        EXPECT_GE(caret->relPos.x, 0) << i;
        EXPECT_LE(caret->relPos.x, room) << i;
        // The caret is placed from the text's own offset, which turns negative as the text scrolls
        // left, so the two must always move together.
        EXPECT_DOUBLE_EQ(caret->relPos.x, text->relPos.x + text->MeasureChar(field->GetCaret()).left) << i;
        // Never more than three characters at a time.
        EXPECT_LE(previousX - text->relPos.x, 3 * charWidth) << i;
        previousX = text->relPos.x;
    }
    EXPECT_LT(text->relPos.x, 0);
    Key(VirtualKey::Home);
    EXPECT_EQ(text->relPos.x, 0);
    EXPECT_EQ(caret->relPos.x, 0);
    Key(VirtualKey::End);
    EXPECT_LT(text->relPos.x, 0);
    // Emptied, the field starts again at its left edge.
    for (int i = 0; i < 12; ++i)
        Key(VirtualKey::Backspace);
    EXPECT_EQ(text->relPos.x, 0);
    EXPECT_LT(caret->relPos.z, text->relPos.z) << "the caret stays in front of the text";
    Type("M");
    // After the field was emptied, one letter leaves the caret one character width from the left
    // edge, with no scrolling left over from before.
    EXPECT_EQ(caret->relPos.x, charWidth);
}

TEST_F(EditTest, CopyCutAndPasteGoThroughTheClipboard)
{
    OEdit* const field = AddField();
    // Five characters in six bytes. Left puts the caret before the exclamation mark, and four
    // shifted steps then select the first four characters, five bytes.
    Type("caf\xC3\xA9!");
    Key(VirtualKey::Left);
    for (int i = 0; i < 4; ++i)
        Key(VirtualKey::Left, {VirtualKey::Shift});
    Key('C', {VirtualKey::Control});
    EXPECT_EQ(platform.GetClipboardText(), "caf\xC3\xA9");
    // End keeps the selection (a paste would replace it); an arrow drops it.
    Key(VirtualKey::End);
    Key(VirtualKey::Right);
    Key('V', {VirtualKey::Control});
    EXPECT_STREQ(field->GetText(), "caf\xC3\xA9!caf\xC3\xA9");
    // Five characters were there and four were pasted at the end, which makes 9, whatever their
    // number of bytes.
    EXPECT_EQ(field->GetCaret(), 9);
    // Cut takes the selection away; pasted text is not filtered.
    Key(VirtualKey::Left, {VirtualKey::Shift});
    Key('X', {VirtualKey::Control});
    EXPECT_EQ(platform.GetClipboardText(), "\xC3\xA9");
    EXPECT_STREQ(field->GetText(), "caf\xC3\xA9!caf");
    platform.SetClipboardText("a\tb\xE2\x82\xAC");
    // Shift and Insert paste just as Control and V do.
    Key(VirtualKey::Insert, {VirtualKey::Shift});
    EXPECT_STREQ(field->GetText(), "caf\xC3\xA9!cafa\tb\xE2\x82\xAC");
    // Eight characters were left after the cut, and the paste adds four, a tab and a euro sign
    // among them.
    EXPECT_EQ(field->GetCaret(), 12);
}

// Characters of two, three and four bytes are typed, moved over, selected, copied,
// deleted and pasted whole, between ASCII letters on either side.
TEST_F(EditTest, MultiByteCharactersAreEditedWhole)
{
    OEdit* const field = AddField();
    const OText* const text = field->Caption();
    const OClip* const caret = field->CaretClip();
    for (const std::string c : {"\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x8E\xA8"}) {
        SCOPED_TRACE(c);
        const std::string whole = "a" + c + "b";
        field->SetText("");
        Type(whole);
        EXPECT_EQ(field->GetText(), whole);
        // Three characters each time, though the text takes 4, 5 or 6 bytes.
        EXPECT_EQ(field->GetCaret(), 3);

        Key(VirtualKey::Left);
        EXPECT_EQ(field->GetCaret(), 2);
        EXPECT_DOUBLE_EQ(caret->relPos.x, text->relPos.x + window->MeasureText("a" + c, text->font));
        Key(VirtualKey::Left, {VirtualKey::Shift});
        EXPECT_EQ(Selection(field), std::make_pair(1, 2));
        Key('C', {VirtualKey::Control});
        EXPECT_EQ(platform.GetClipboardText(), c);
        // Delete takes the selected character and leaves the caret at 1, between the two letters,
        // which is where both pastes go in.
        Key(VirtualKey::Delete);
        EXPECT_EQ(field->GetText(), std::string("ab"));
        EXPECT_EQ(field->GetCaret(), 1);

        Key('V', {VirtualKey::Control});
        Key('V', {VirtualKey::Control});
        EXPECT_EQ(field->GetText(), "a" + c + c + "b");
        EXPECT_EQ(field->GetCaret(), 3);
        // One Backspace must take one whole pasted character; taking a single byte would leave a
        // broken one behind.
        Key(VirtualKey::Backspace);
        EXPECT_EQ(field->GetText(), whole);
        Key(VirtualKey::Home);
        Key(VirtualKey::Right);
        Key(VirtualKey::Delete);
        EXPECT_EQ(field->GetText(), std::string("ab"));
        Type(c);
        EXPECT_EQ(field->GetText(), whole);
        EXPECT_EQ(field->GetCaret(), 2);
        Key(VirtualKey::Right);
        // The caret is at 3, so the first Backspace takes the b and the second the character of
        // several bytes.
        Key(VirtualKey::Backspace);
        Key(VirtualKey::Backspace);
        EXPECT_EQ(field->GetText(), std::string("a"));

        // A click on the right half of the character puts the caret before it.
        field->SetText(whole.c_str());
        const int textLeft = 100 + static_cast<int>(field->captionGroup->relPos.x + text->relPos.x);
        // The width up to and including the character, less one, is the last pixel that belongs to
        // it.
        const int x = textLeft + window->MeasureText("a" + c, text->font) - 1;
        Click(x, 110);
        EXPECT_EQ(field->GetCaret(), 1);
    }
}

// A name written by an older version may hold Latin-1 bytes. Each is one character, and
// an edit writes the field's text back as well-formed UTF-8, so stray bytes on either
// side of an edit never join into a character that was not there.
TEST_F(EditTest, StrayBytesAreCharactersOfTheirOwn)
{
    OEdit* const field = AddField();
    field->SetText("Ren\xE9");
    // The byte E9 begins no valid sequence here and counts as one character, so the caret, put at
    // the end by SetText, is at 4.
    EXPECT_EQ(field->GetCaret(), 4);
    Key(VirtualKey::Left);
    Type("e");
    // The edit wrote the whole text anew, and the stray E9 became the two bytes of U+00E9.
    EXPECT_STREQ(field->GetText(), "Rene\xC3\xA9");
    EXPECT_EQ(field->GetCaret(), 4);

    // The lead byte of a euro sign and its two continuation bytes, kept apart by an x.
    field->SetText("\xE2x\x82\xAC");
    EXPECT_EQ(field->Caption()->Length(), 4);
    Key(VirtualKey::Home);
    Key(VirtualKey::Right);
    Key(VirtualKey::Delete);
    // With the x gone, the bytes E2 82 AC would stand side by side and read as one euro sign.
    // Written out as U+00E2, U+0082 and U+00AC they stay three characters.
    EXPECT_STREQ(field->GetText(), "\xC3\xA2\xC2\x82\xC2\xAC");
    EXPECT_EQ(field->Caption()->Length(), 3);
    EXPECT_EQ(field->GetCaret(), 1);

    field->SetText("\xE9t\xE9");
    Key(VirtualKey::Home);
    Key(VirtualKey::Right, {VirtualKey::Shift});
    Key('C', {VirtualKey::Control});
    EXPECT_EQ(platform.GetClipboardText(), "\xC3\xA9") << "the clipboard gets well-formed text";
    platform.SetClipboardText("\xFF!");
    Key(VirtualKey::End);
    Key(VirtualKey::Right);
    Key('V', {VirtualKey::Control});
    EXPECT_STREQ(field->GetText(), "\xC3\xA9t\xC3\xA9\xC3\xBF!");
    // Three characters plus two pasted: the stray FF came in as U+00FF, one character.
    EXPECT_EQ(field->GetCaret(), 5);
}

TEST_F(EditTest, TypedValuesThatAreNoCharactersAreRefused)
{
    OEdit* const field = AddField();
    field->SetText("ok");
    // OnChar is called directly to pass values that typed text cannot hold: two control
    // characters, both ends of the surrogate range, the first value past the last code point, and
    // a negative one.
    for (const int ch : {0, 31, 0xD800, 0xDFFF, 0x110000, -1})
        field->OnChar(ch);
    EXPECT_STREQ(field->GetText(), "ok");
    EXPECT_EQ(field->GetCaret(), 2);
}

TEST_F(EditTest, TheCaretShowsOnlyWithTheFocus)
{
    const std::string path = ClipFile("edit.clp", {0xFFFFFE, 0xFFFFFD}, 250, 32);
    // AddField is not used, since its click would give the field the focus, and the caret has to
    // be seen hidden first.
    auto* const field = new OEdit("abc", path.c_str(), 0, 1, 1, true, nullptr);
    field->SetPosition(100, 100, -1);
    window->AddObject(field);
    field->SetCaret(3);
    OClip* const caret = field->CaretClip();
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->visible);
    // Two frames a second, so each of the caret's two frames stands for half a second.
    EXPECT_EQ(caret->rate, 2);
    EXPECT_EQ(caret->size.width, 2);
    EXPECT_EQ(caret->size.height, std::min(field->Caption()->size.height, field->captionGroup->size.height));
    Key(VirtualKey::Tab);
    EXPECT_TRUE(caret->visible);
    EXPECT_EQ(caret->current, 0);
    const int x = 100 + static_cast<int>(field->captionGroup->relPos.x + caret->relPos.x);
    const int y =
        100 + static_cast<int>(field->captionGroup->relPos.y + caret->relPos.y + caret->size.height / 2);
    EXPECT_EQ(ScenePixel(x, y), 0x000000u);
    // Half a second later the caret blinks off.
    const std::uint32_t start = platform.Milliseconds();
    // The clock is moved in steps of 20 ms to 600 ms, past the change at 500 ms but well before
    // the caret would come back at 1000 ms.
    for (std::uint32_t t = 20; t <= 600; t += 20)
        window->Tick(start + t);
    EXPECT_EQ(caret->current, 1);
    // With the caret blinked off, the pixel shows the field's hover face, which the focus keeps
    // up.
    EXPECT_EQ(ScenePixel(x, y), 0xFFFFFDu);
    window->SetFocus(nullptr);
    EXPECT_FALSE(caret->visible);
}

} // namespace
