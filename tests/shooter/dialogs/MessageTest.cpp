#include "Otext.h"
#include "PlayFixture.h"
#include "Wndexit.h"
#include "Wndmessage.h"
#include "Wndresult.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every byte ten pixels wide.
int TenEach(std::string_view text)
{
    return static_cast<int>(text.size()) * 10;
}

TEST(WrapMessage, WordsWrapAndAPathTooWideBreaksAfterASlash)
{
    struct TCase
    {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const std::vector<TCase> cases = {
        {"one line", "Your score", 100, {"Your score"}},
        {"words wrap", "The settings could not be saved", 130, {"The settings", "could not be", "saved"}},
        {"a path breaks after its slashes, with no space added",
         "to /home/player/.local/share/drizzlewick/table.dat: full",
         200,
         {"to /home/player/", ".local/share/", "drizzlewick/", "table.dat: full"}},
        {"a word without a slash breaks between characters",
         "abcdefghijklmnop",
         60,
         {"abcdef", "ghijkl", "mnop"}},
        {"a character of several bytes stays whole",
         "\xc3\xa4\xc3\xa4\xc3\xa4",
         30,
         {"\xc3\xa4", "\xc3\xa4", "\xc3\xa4"}},
        {"a line break starts a new line", "first\nsecond", 500, {"first", "second"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = WrapMessage(c.text, c.width, TenEach);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines)
            EXPECT_LE(TenEach(line), c.width) << line;
    }
}

// The game's messages come in a window of its own over the play window, which waits for
// them: the words on the paper, OK, Enter and the desktop's close answer it.
class MessageTest : public PlayTest
{
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        SetMessagePresenter(ShowGameMessage);
        ASSERT_TRUE(Settle());
    }

    void TearDown() override
    {
        SetMessagePresenter(nullptr);
        PlayTest::TearDown();
    }

    // A failure told once in the run: each test tells one of its own.
    void Tell(const std::string& what, const OWindow* over)
    {
        const std::filesystem::path deep =
            std::filesystem::path("/home/a-player-with-a-long-name/.local/share") / "drizzlewick" /
            "a-folder-of-its-own" / "table.dat";
        TellSaveProblem(what, deep, std::make_error_code(std::errc::no_space_on_device), over);
    }
};

TEST_F(MessageTest, AMessageIsTheGamesOwnWindowWithItsWordsOnThePaper)
{
    struct TCase
    {
        const char* name;
        std::function<void(OWndMessage*)> answer;
    };
    const std::vector<TCase> cases = {
        {"OK", [this](OWndMessage* message) { Click(message, message->okButton); }},
        {"Enter", [this](OWndMessage* message) { Key(message, VirtualKey::Enter); }},
        {"Esc", [this](OWndMessage* message) { Key(message, VirtualKey::Escape); }},
        {"the desktop's close", [this](OWndMessage* message) { Send(message, TEventKind::Close, 0, 0, 0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tell(std::string("A file for ") + c.name, game);
        OWndMessage* const message = Find<OWndMessage>();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(platform.MessageBoxes().empty()) << "not the platform's box";
        EXPECT_EQ(message->owner, game);
        EXPECT_TRUE(game->disabled);
        std::string shown;
        for (OGraph* const object : message->objects)
            if (auto* const text = dynamic_cast<OText*>(object); text && IsLiveObject(text)) {
                shown += text->GetText();
                EXPECT_GE(text->absPos.x, 16) << text->GetText();
                EXPECT_LE(text->absPos.x + text->size.width, OWndMessage::width - 16) << text->GetText();
                EXPECT_LE(text->absPos.y + text->size.height, message->okButton->absPos.y) << text->GetText();
            }
        EXPECT_NE(shown.find("a-folder-of-its-own/table.dat"), std::string::npos) << shown;
        c.answer(message);
        EXPECT_EQ(Find<OWndMessage>(), nullptr);
        EXPECT_FALSE(game->disabled);
    }
}

// A message told by a dialog that closes as it tells it (the result's OK) stays over the
// play window, which takes no input until the message too is answered.
TEST_F(MessageTest, AMessageFromAClosingDialogKeepsThePlayWindowWaiting)
{
    game->score = 50;
    game->gameOverPending = true;
    Key(game, VirtualKey::WakeUp);
    OWndResult* const result = Find<OWndResult>();
    ASSERT_NE(result, nullptr);
    Tell("A file for the result", result);
    Click(result, result->okButton);
    EXPECT_EQ(Find<OWndResult>(), nullptr);
    OWndMessage* const message = Find<OWndMessage>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->owner, game);
    EXPECT_TRUE(game->disabled) << "the message is still open";
    Key(message, VirtualKey::Enter);
    EXPECT_FALSE(game->disabled);
}

// The desktop's close, or a signal, with a message open: the message goes, the game is
// saved and the window goes at once.
TEST_F(MessageTest, ACloseWithAMessageOpenSavesAndGoesAtOnce)
{
    AutoSave = true;
    game->quitOnClose = true;
    std::filesystem::remove(PlayerFilePath("state.dat"));
    Tell("A file for the close", game);
    ASSERT_NE(Find<OWndMessage>(), nullptr);
    SendTo(game->PlatformWindow(), TEventKind::Close, 0, 0, 0);
    EXPECT_EQ(Find<OWndMessage>(), nullptr);
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    EXPECT_TRUE(quit);
    game = nullptr;
    EXPECT_TRUE(std::filesystem::exists(PlayerFilePath("state.dat")));
    ShowHeldMessages();
}

// The player's Quit with a game that cannot be saved: the window stays until the player
// has read why, then goes.
TEST_F(MessageTest, TheExitWaitsForItsMessage)
{
    AutoSave = true;
    game->quitOnClose = true;
    std::filesystem::remove_all(PlayerFilePath("state.dat"));
    std::filesystem::create_directory(PlayerFilePath("state.dat"));
    Key(game, VirtualKey::Escape);
    OWndExit* const exit = Find<OWndExit>();
    ASSERT_NE(exit, nullptr);
    Click(exit, exit->quitButton);
    for (int tick = 0; tick < 50 && Find<OWndMessage>() == nullptr; ++tick) {
        Step();
        Pump();
    }
    OWndMessage* const message = Find<OWndMessage>();
    ASSERT_NE(message, nullptr);
    Pump();
    EXPECT_TRUE(OWindow::IsLiveWindow(game)) << "the message is read first";
    Key(message, VirtualKey::Enter);
    Pump();
    EXPECT_FALSE(OWindow::IsLiveWindow(game));
    EXPECT_TRUE(quit);
    game = nullptr;
    std::filesystem::remove_all(PlayerFilePath("state.dat"));
}

} // namespace
