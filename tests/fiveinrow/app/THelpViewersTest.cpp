/*
 * Checks which step the help starts with on a desktop: the compiled help, the pages in a browser,
 * or a plain message. The fixture builds a small system under the temporary folder and points the
 * config, data and program paths of a THelpViewers at it, so nothing installed on the real machine
 * decides the result. Each case then adds desktop files, association lists or programs to that
 * tree and asks FirstStep for the outcome.
 */
#include "THelpViewers.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using TStep = THelpViewers::TStep;

// A system of the test's making: a user's and a system's config and data folders, and a
// folder of programs.
class THelpViewersTest : public testing::Test
{
public:
    void SetUp() override
    {
        // The process number keeps test programs that run at the same time apart; the folder is
        // cleared first in case an earlier run left one behind.
        root = fs::temp_directory_path() / ("quorrel-viewers-" + std::to_string(getpid()));
        fs::remove_all(root);
        for (const char* folder :
             {"home-config", "etc-xdg", "home-data/applications", "usr-share/applications", "bin"})
            fs::create_directories(root / folder);
        viewers.configDirs = {root / "home-config", root / "etc-xdg"};
        viewers.dataDirs = {root / "home-data", root / "usr-share"};
        viewers.path = {root / "bin"};
        // The opener is there by default, since without it every outcome is the message; the case
        // that needs it missing removes it again.
        Program("xdg-open");
    }
    void TearDown() override { fs::remove_all(root); }

    // With executable false the file exists but has only read and write permission, to show that a
    // name in the folder is not enough.
    void Program(const std::string& name, bool executable = true)
    {
        std::ofstream(root / "bin" / name) << "#!/bin/sh\n";
        fs::permissions(root / "bin" / name,
                        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }

    // Writes any text file below root, the mimeapps.list files included, and creates its folders
    // first, so a case can name a subfolder such as kde without more preparation.
    void Desktop(const std::string& at, const std::string& body)
    {
        fs::create_directories((root / at).parent_path());
        std::ofstream(root / at) << body;
    }

    fs::path root;
    THelpViewers viewers;
};

// The opener alone does not count as a viewer or as a browser.
TEST_F(THelpViewersTest, NothingRegisteredAndNoBrowserGivesTheMessageAtOnce)
{
    EXPECT_FALSE(viewers.HasApplicationFor("application/vnd.ms-htmlhelp"));
    EXPECT_FALSE(viewers.HasBrowser());
    EXPECT_EQ(viewers.FirstStep(), TStep::Message);
}

TEST_F(THelpViewersTest, WhatTheHelpStartsWith)
{
    // The help type stands second in the list, so a match on the first entry only would miss it.
    const std::string chm = "[Desktop Entry]\nType=Application\nName=Help\nExec=help %f\n"
                            "MimeType=text/plain;application/vnd.ms-htmlhelp;\n";
    const std::string html =
        "[Desktop Entry]\nType=Application\nName=Web\nExec=web %u\nMimeType=text/html;\n";
    const struct
    {
        const char* name;
        std::function<void(THelpViewersTest&)> arrange;
        TStep expected;
    } cases[] = {
        {"a help viewer of the system",
         [&](THelpViewersTest& t) { t.Desktop("usr-share/applications/help.desktop", chm); },
         TStep::CompiledHelp},
        {"a help viewer of the user's, in a subfolder",
         [&](THelpViewersTest& t) { t.Desktop("home-data/applications/kde/help.desktop", chm); },
         TStep::CompiledHelp},
        {"a hidden help viewer, but a browser",
         [&](THelpViewersTest& t) {
             // The added line still falls in the [Desktop Entry] group, as that is the only one in
             // the text. The browser beside it shows that a hidden viewer is passed over and the
             // search goes on to the pages.
             t.Desktop("usr-share/applications/help.desktop", chm + "Hidden=true\n");
             t.Desktop("usr-share/applications/web.desktop", html);
         },
         TStep::Pages},
        {"the type only in another group of the file",
         [&](THelpViewersTest& t) {
             // MimeType counts only in the [Desktop Entry] group, and here it stands under an
             // action.
             t.Desktop("usr-share/applications/help.desktop",
                       "[Desktop Entry]\nType=Application\n[Desktop Action "
                       "x]\nMimeType=application/vnd.ms-htmlhelp;\n");
         },
         TStep::Message},
        {"a default in the user's mimeapps.list",
         [&](THelpViewersTest& t) {
             // The desktop file names no type itself, so only the user's list can link it to the
             // help.
             t.Desktop("usr-share/applications/viewer.desktop",
                       "[Desktop Entry]\nType=Application\nExec=v\n");
             t.Desktop("home-config/mimeapps.list",
                       "[Default Applications]\napplication/vnd.ms-htmlhelp=viewer.desktop\n");
         },
         TStep::CompiledHelp},
        {"an association added to a desktop file that is not there",
         [&](THelpViewersTest& t) {
             // An association is worth nothing unless its desktop file exists in a data folder.
             t.Desktop("etc-xdg/mimeapps.list",
                       "[Added Associations]\napplication/vnd.ms-htmlhelp=gone.desktop;\n");
         },
         TStep::Message},
        {"an association the user removed is no association",
         [&](THelpViewersTest& t) {
             // The line looks just like an association; only the group it stands in turns it into
             // the opposite.
             t.Desktop("usr-share/applications/viewer.desktop",
                       "[Desktop Entry]\nType=Application\nExec=v\n");
             t.Desktop("home-config/mimeapps.list",
                       "[Removed Associations]\napplication/vnd.ms-htmlhelp=viewer.desktop\n");
         },
         TStep::Message},
        {"only a browser application",
         [&](THelpViewersTest& t) { t.Desktop("usr-share/applications/web.desktop", html); }, TStep::Pages},
        {"a handler of web addresses",
         [&](THelpViewersTest& t) {
             // No text/html here: handling web addresses is enough to count as a browser.
             t.Desktop("usr-share/applications/web.desktop",
                       "[Desktop Entry]\nType=Application\nMimeType=x-scheme-handler/http;\n");
         },
         TStep::Pages},
        {"a browser the opener tries by name", [&](THelpViewersTest& t) { t.Program("lynx"); }, TStep::Pages},
        {"a file by a browser's name that cannot run",
         [&](THelpViewersTest& t) { t.Program("firefox", false); }, TStep::Message},
        {"a browser named in BROWSER",
         [&](THelpViewersTest& t) {
             // BROWSER is a list separated by colons. The first entry is not found and is skipped,
             // and the %s after the second must not be taken as part of the program's name.
             t.Program("mybrowser");
             t.viewers.browser = "nothing-here:mybrowser %s";
         },
         TStep::Pages},
        {"BROWSER naming nothing there", [&](THelpViewersTest& t) { t.viewers.browser = "nothing-here"; },
         TStep::Message},
        {"a help viewer, but no opener to start it",
         [&](THelpViewersTest& t) {
             // Both kinds of viewer are registered, so the missing opener alone must lead to the
             // message.
             t.Desktop("usr-share/applications/help.desktop", chm);
             t.Desktop("usr-share/applications/web.desktop", html);
             fs::remove(t.root / "bin" / "xdg-open");
         },
         TStep::Message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls SetUp once for the whole test, not for each case. Removing and
        // rebuilding the tree here keeps the files of one case out of the next.
        TearDown();
        SetUp();
        c.arrange(*this);
        EXPECT_EQ(viewers.FirstStep(), c.expected);
    }
}

} // namespace
