/*
 * Checks how names of data files become paths, and which folders hold the resources and the
 * player's files. The path tests cover Windows-style names and spelling that differs in case; the
 * folder test builds small trees under the temporary folder and asks where things belong in each.
 */
#include "ResourcePath.h"

#include "ProgramFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ResourcePath, DataFilePathPlacesNamesInTheProgramFolder)
{
    const fs::path folder = ProgramFolder();
    struct Case
    {
        const char* name;
        fs::path expected;
    };
    // Names of no or one character give an empty path. A single leading backslash still means the
    // program folder, while a drive, a server share or a leading slash makes the name absolute and
    // leaves that folder out.
    const Case cases[] = {
        {"", {}},
        {"a", {}},
        {"state0.dat", folder / "state0.dat"},
        {"\\table.dat", folder / "table.dat"},
        {"WAV\\Nothing-here.wav", folder / "WAV" / "Nothing-here.wav"},
        {"C:\\Games\\state.dat", "C:/Games/state.dat"},
        {"\\\\server\\share\\table.dat", "//server/share/table.dat"},
        {"/var/games/table.dat", "/var/games/table.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFilePath(c.name), c.expected) << c.name;
}

TEST(ResourcePath, ComponentsMatchWhateverTheirCase)
{
    const fs::path base = fs::path(testing::TempDir()) / "resource-path-test";
    // Clears what an interrupted run may have left, since a stray file could match in place of the
    // expected one.
    fs::remove_all(base);
    fs::create_directories(base / "DAT" / "Obj");
    std::ofstream(base / "DAT" / "Obj" / "Tub.dat") << "x";
    std::ofstream(base / "DAT" / "Obj" / "cursors.dat") << "x";

    EXPECT_EQ(ResolveCaseInsensitive(base, "DAT\\Obj\\Tub.dat"), base / "DAT" / "Obj" / "Tub.dat");
    // The spelling on disk wins over the one asked for, at each level of the path.
    EXPECT_EQ(ResolveCaseInsensitive(base, "dat\\obj\\TUB.DAT"), base / "DAT" / "Obj" / "Tub.dat");
    EXPECT_EQ(ResolveCaseInsensitive(base, "DAT/obj/Cursors.dat"), base / "DAT" / "Obj" / "cursors.dat");
    // From the first part that is not there on, the name is kept as written.
    EXPECT_EQ(ResolveCaseInsensitive(base, "dat\\New\\Obj\\x.dat"), base / "DAT" / "New" / "Obj" / "x.dat");
    fs::remove_all(base);
}

// A portable copy keeps everything beside the program; an installed tree, wherever it was
// moved, finds its resources under share/games and keeps the player's files in the
// player's own data folder.
TEST(ResourcePath, InstalledTreeFindsItsResourcesAndKeepsThePlayersFilesApart)
{
    const fs::path base = fs::path(testing::TempDir()) / "resource-folders-test";
    fs::remove_all(base);
    const fs::path portable = base / "portable";
    fs::create_directories(portable / "dat");
    const fs::path games = base / "prefix" / "games";
    fs::create_directories(games);
    fs::create_directories(base / "prefix" / "share" / "games" / "drizzlewick" / "DAT");
    // The canonical form needs an existing folder, so this comes after the tree is made.
    const fs::path installed = fs::canonical(base / "prefix" / "share" / "games" / "drizzlewick");
    const fs::path bare = base / "bare";
    fs::create_directories(bare);

    EXPECT_EQ(ResourceFolderFor(portable), portable);
    EXPECT_EQ(ResourceFolderFor(games), installed);
    // With no resources in either place, the program's own folder is the answer.
    EXPECT_EQ(ResourceFolderFor(bare), bare);

    struct TCase
    {
        fs::path program, resources;
        const char* xdgDataHome;
        fs::path player;
    };
    // Where resources lie beside the program, XDG_DATA_HOME has no say. Elsewhere it counts only
    // as an absolute path; empty or relative, it gives way to .local/share in the home folder.
    const TCase cases[] = {
        {portable, portable, "/data", portable},
        {games, installed, "/data", "/data/drizzlewick"},
        {games, installed, "", "/home/p/.local/share/drizzlewick"},
        {games, installed, "relative/data", "/home/p/.local/share/drizzlewick"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlayerFolderFor(c.program, c.resources, c.xdgDataHome, "/home/p"), c.player)
            << c.xdgDataHome;
    fs::remove_all(base);
}

} // namespace
