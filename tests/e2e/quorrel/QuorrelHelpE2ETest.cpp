// Quorrel's help under a virtual display: F1 hands the help file of the chosen language to
// xdg-open when a viewer is registered for it, else its pages when there is a browser, and
// when nothing can show either, a message in that language says where the pages are. The
// program runs from a copy of its folder with a home of its own, the applications the test
// registers there, and an xdg-open of the test's making first on PATH.
#include "Harness.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace harness;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

class QuorrelHelpE2ETest : public testing::Test
{
protected:
    void SetUp() override
    {
        display.emplace(60);
        if (!display->name)
            GTEST_SKIP() << "no virtual X server could be started";
        root = fs::temp_directory_path() / ("quorrel-help-e2e-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        program = root / "quorrel";
        fs::create_directories(root);
        fs::copy(fs::path(QUORREL_PROGRAM).parent_path(), program, fs::copy_options::recursive);
        home = root / "home";
        fs::create_directories(home / ".config");
        fs::permissions(home, fs::perms::owner_all);
        bin = root / "bin";
        fs::create_directories(bin);
        calls = root / "xdg-open-calls";
        if (const char* path = std::getenv("PATH"))
            savedPath = path;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        // Started with the test's home, where it keeps its log.
        ASSERT_TRUE(StartWindowManager(manager)) << "openbox did not come up";
    }

    void TearDown() override
    {
        game.reset();
        manager.reset();
        if (!root.empty())
            fs::remove_all(root);
    }

    void ChooseLanguage(const std::string& languagePath)
    {
        fs::create_directories(home / ".config" / "Orbelin");
        // The settings file doubles each backslash.
        std::string stored;
        for (const char c : languagePath)
            stored += c == '\\' ? std::string("\\\\") : std::string(1, c);
        std::ofstream(home / ".config" / "Orbelin" / "Quorrel.conf") << "[General]\nLang=" << stored << "\n";
    }

    // An xdg-open first on PATH that notes each argument it is given and ends with the code;
    // without a code, PATH holds no xdg-open at all.
    void FakeXdgOpen(std::optional<int> exitCode)
    {
        if (exitCode) {
            const fs::path script = bin / "xdg-open";
            std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " << Quoted(calls.string())
                                  << "\nexit " << *exitCode << "\n";
            fs::permissions(script, fs::perms::owner_all);
            gamePath = bin.string() + ":" + savedPath;
        } else {
            fs::remove(bin / "xdg-open");
            gamePath = bin.string();
        }
    }

    // Applications in the home's applications folder, by what they open: "help" a viewer of
    // compiled help files, "web" a browser. Their programs are never run: the test's xdg-open
    // stands in for whatever would start them.
    void Register(const std::vector<std::string>& kinds)
    {
        const fs::path applications = home / ".local" / "share" / "applications";
        fs::create_directories(applications);
        for (const std::string& kind : kinds) {
            const std::string type = kind == "help" ? "application/vnd.ms-htmlhelp" : "text/html";
            std::ofstream(applications / ("test-" + kind + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=" << kind << "\nExec=true %f\nMimeType=" << type
                << ";\n";
        }
    }

    std::vector<std::string> Calls() const
    {
        std::ifstream in(calls);
        std::stringstream text;
        text << in.rdbuf();
        return Lines(text.str());
    }

    static std::vector<std::string> QuorrelWindows()
    {
        return Lines(Output("xdotool search --onlyvisible --name '^Quorrel$' 2>/dev/null"));
    }

    // Starts the program and waits for its window; false when it does not appear.
    bool Start()
    {
        // The game alone gets the PATH; the test's own tools are found on the usual one.
        setenv("PATH", (gamePath.empty() ? savedPath : gamePath).c_str(), 1);
        game.emplace(std::vector<std::string>{(program / "quorrel").string()});
        setenv("PATH", savedPath.c_str(), 1);
        const bool shown = WaitUntil(
            [&] {
                // The toolkit maps small helper windows too; the game's window is the large one.
                for (const std::string& id : QuorrelWindows())
                    if (ClientArea(id).width > 100) {
                        window = id;
                        return true;
                    }
                return false;
            },
            30s);
        // The game places its window once shown; wait until it stays put.
        TGeometry last = ClientArea(window);
        int steady = 0;
        WaitUntil(
            [&] {
                const TGeometry now = ClientArea(window);
                steady = now.x == last.x && now.y == last.y ? steady + 1 : 0;
                last = now;
                return steady >= 10;
            },
            10s);
        return shown;
    }

    static void Key(const std::string& target, const std::string& keys)
    {
        Output("xdotool windowactivate --sync " + target + " windowfocus --sync " + target + " 2>/dev/null");
        Output("xdotool key " + keys);
    }

    // The language file's text for the key, as the game shows it.
    std::string LanguageText(const std::string& file, const std::string& key) const
    {
        std::ifstream in(program / "Languages" / file);
        std::string line;
        while (std::getline(in, line))
            if (line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        return {};
    }

    std::optional<TVirtualDisplay> display;
    std::optional<TChild> manager;
    std::optional<TChild> game;
    fs::path root, program, home, bin, calls;
    std::string savedPath;
    std::string gamePath;
    std::string window;
};

TEST_F(QuorrelHelpE2ETest, F1OpensTheCompiledHelpOfTheChosenLanguage)
{
    const struct
    {
        std::string language;
        std::string compiled;
        std::string pages;
    } cases[] = {
        {"languages\\German.lng", "quorrel-de.chm", "help/de/index.html"},
        {"languages\\Russian.lng", "quorrel-ru.chm", "help/ru/index.html"},
        // A language without help of its own gets the English help.
        {"languages\\French.lng", "quorrel.chm", "help/index.html"},
        {"Languages\\English.lng", "quorrel.chm", "help/index.html"},
    };
    fs::copy_file(program / "Languages" / "English.lng", program / "Languages" / "French.lng");
    FakeXdgOpen(0);
    Register({"help", "web"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_TRUE(fs::is_regular_file(program / c.compiled)) << "the help is in the program folder";
        EXPECT_TRUE(fs::is_regular_file(program / c.pages));
        fs::remove(calls);
        ChooseLanguage(c.language);
        ASSERT_TRUE(Start());
        Key(window, "F1");
        ASSERT_TRUE(WaitUntil([&] { return Calls().size() == 1; }, 20s)) << "F1 runs xdg-open";
        EXPECT_EQ(Calls()[0], (program / c.compiled).string());
        // It was shown, so F1 opens it again rather than falling back to the pages.
        Key(window, "F1");
        ASSERT_TRUE(WaitUntil([&] { return Calls().size() == 2; }, 20s)) << "F1 again runs xdg-open again";
        EXPECT_EQ(Calls()[1], (program / c.compiled).string());
        game.reset();
    }
}

TEST_F(QuorrelHelpE2ETest, WhenNothingCanShowTheHelpF1SaysWhereItIsWithoutHoldingUpTheGame)
{
    const struct
    {
        std::string language;
        std::string file;
        std::optional<int> xdgOpenExit;
        std::vector<std::string> tried;
        std::string pages;
    } cases[] = {
        // The viewers registered for the help file and for its pages fail to show them.
        {"languages\\German.lng",
         "German.lng",
         3,
         {"quorrel-de.chm", "help/de/index.html"},
         "help/de/index.html"},
        // There is no xdg-open at all.
        {"languages\\Russian.lng", "Russian.lng", std::nullopt, {}, "help/ru/index.html"},
    };
    Register({"help", "web"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        fs::remove(calls);
        ChooseLanguage(c.language);
        FakeXdgOpen(c.xdgOpenExit);
        ASSERT_TRUE(Start());
        const std::vector<std::string> before = QuorrelWindows();
        Key(window, "F1");
        std::string box;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& id : QuorrelWindows())
                    if (std::find(before.begin(), before.end(), id) == before.end() &&
                        ClientArea(id).width > 100)
                        box = id;
                return !box.empty();
            },
            20s))
            << "a message box titled Quorrel appears";
        std::vector<std::string> tried;
        for (const std::string& file : c.tried)
            tried.push_back((program / file).string());
        EXPECT_EQ(Calls(), tried) << "the help file first, then its pages";
        EXPECT_EQ(Lines(Output("xdotool getwindowname " + box)), std::vector<std::string>{"Quorrel"});

        // Its text, selected and copied as a player would: the language's message and the
        // full path of the pages.
        const std::string message = LanguageText(c.file, "s23");
        ASSERT_FALSE(message.empty()) << "the language file has the message";
        const std::string expected = message + "\n\n" + (program / c.pages).string();
        const TGeometry area = ClientArea(box);
        Output("xdotool mousemove " + std::to_string(area.x + area.width / 2) + " " +
               std::to_string(area.y + 20) + " click 1");
        Output("xdotool key ctrl+a key ctrl+c");
        std::string copied;
        WaitUntil(
            [&] {
                copied = Output("xclip -selection clipboard -o 2>/dev/null");
                return copied == expected;
            },
            10s);
        EXPECT_EQ(copied, expected);

        // F1 again, with the box open, brings that box forward: no second box, no new try.
        for (int i = 0; i < 3; ++i)
            Key(window, "F1");
        std::this_thread::sleep_for(1s);
        std::vector<std::string> now = QuorrelWindows();
        now.erase(std::remove_if(now.begin(), now.end(),
                                 [&](const std::string& id) {
                                     return std::find(before.begin(), before.end(), id) != before.end() ||
                                            ClientArea(id).width <= 100;
                                 }),
                  now.end());
        EXPECT_EQ(now, std::vector<std::string>{box}) << "one box, however often F1 is pressed";
        EXPECT_EQ(Calls(), tried);

        // The box does not hold up the game: the game still takes its keys and closes.
        Key(window, "alt+x");
        EXPECT_EQ(game->Wait(20s), 0) << "Alt+X closes the game while the box is open";
        game.reset();
    }
}

// Without a viewer for the help file, its pages go to the browser straight away.
TEST_F(QuorrelHelpE2ETest, WithoutAHelpViewerF1OpensThePagesFirst)
{
    FakeXdgOpen(0);
    Register({"web"});
    ChooseLanguage("languages\\Russian.lng");
    ASSERT_TRUE(Start());
    Key(window, "F1");
    ASSERT_TRUE(WaitUntil([&] { return Calls().size() == 1; }, 20s)) << "F1 runs xdg-open";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Calls(), std::vector<std::string>{(program / "help/ru/index.html").string()});
}

// With nothing registered to show the help or its pages and no browser, the opener would try
// every browser it knows before failing, for many seconds: F1 says where the help is at once,
// and never hands it to the opener.
TEST_F(QuorrelHelpE2ETest, WithNothingToShowTheHelpF1AnswersAtOnce)
{
    const fs::path script = bin / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " << Quoted(calls.string())
                          << "\nsleep 20\nexit 4\n";
    fs::permissions(script, fs::perms::owner_all);
    gamePath = bin.string() + ":" + savedPath;
    unsetenv("BROWSER");
    ChooseLanguage("languages\\German.lng");
    ASSERT_TRUE(Start());
    const std::vector<std::string> before = QuorrelWindows();
    Key(window, "F1");
    const auto pressed = std::chrono::steady_clock::now();
    std::string box;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::string& id : QuorrelWindows())
                if (std::find(before.begin(), before.end(), id) == before.end() && ClientArea(id).width > 100)
                    box = id;
            return !box.empty();
        },
        20s))
        << "a message box titled Quorrel appears";
    // A generous bound for a busy machine: the opener's tries take many times as long.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 3s) << "the message comes at once";
    EXPECT_TRUE(Calls().empty()) << "the opener was not asked";
    Key(window, "alt+x");
    EXPECT_EQ(game->Wait(20s), 0);
}

} // namespace
