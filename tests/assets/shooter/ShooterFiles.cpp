/*
 * Locates the shooter's resources on disk and loads its clips for the tests. A backslash name goes
 * through Resolve, which looks it up under the folder fixed at compile time by DRIZZLEWICK_DIR,
 * and LoadClip then reads the file found there. ShooterClipNames supplies the names that tests
 * loop over.
 */
#include "ShooterFiles.h"

#include "ResourcePath.h"

#include <gtest/gtest.h>

std::filesystem::path ProgramFolder()
{
    return DRIZZLEWICK_DIR;
}

// Gives an empty path for whatever is not a regular file, a folder included, so callers test for a
// missing resource with empty().
std::filesystem::path Resolve(const std::string& name)
{
    const std::filesystem::path path = ResolveCaseInsensitive(ProgramFolder(), name);
    return std::filesystem::is_regular_file(path) ? path : std::filesystem::path();
}

// A failed load is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then gets a default clip and must check the frame
// count before indexing frames.
TClipFile LoadClip(const std::string& name)
{
    const std::filesystem::path path = Resolve(name);
    std::optional<TClipFile> clip = TClipFile::Read(path);
    EXPECT_TRUE(clip) << name << " does not load";
    return clip ? *clip : TClipFile{};
}

std::vector<std::string> ShooterClipNames()
{
    return {"DAT\\Balls\\ball0.dat",      "DAT\\Balls\\ball1.dat",     "DAT\\Balls\\ball2.dat",
            "DAT\\Balls\\ball3.dat",      "DAT\\Balls\\ball4.dat",     "DAT\\Balls\\ball5.dat",
            "DAT\\Buttons\\def_btn.dat",  "DAT\\Buttons\\Yes.dat",     "DAT\\Buttons\\No.dat",
            "DAT\\Buttons\\Ok.dat",       "DAT\\Buttons\\Cancel.dat",  "DAT\\Buttons\\Play.dat",
            "DAT\\Buttons\\Quit.dat",     "DAT\\Buttons\\More.dat",    "DAT\\Buttons\\Clear.dat",
            "DAT\\Buttons\\b_restar.dat", "DAT\\Buttons\\b_setup.dat", "DAT\\Buttons\\b_top.dat",
            "DAT\\Buttons\\btclose.dat",  "DAT\\Buttons\\btdown.dat",  "DAT\\Buttons\\bthelp.dat",
            "DAT\\Obj\\Tub.dat",          "DAT\\Obj\\TubikPo.dat",     "DAT\\Obj\\KapelNu.dat",
            "DAT\\Obj\\Levels.dat",       "DAT\\Obj\\levels.dat",      "DAT\\Obj\\Over.dat",
            "DAT\\Obj\\Hapom.dat",        "DAT\\Obj\\saving.dat",      "DAT\\Obj\\setka.dat",
            "DAT\\Obj\\back1.dat",        "DAT\\Obj\\back2.dat",       "DAT\\Obj\\back3.dat",
            "DAT\\Obj\\Exit.dat",         "DAT\\Obj\\ExitHand.dat",    "DAT\\Obj\\p_help.dat",
            "DAT\\Obj\\p_setup.dat",      "DAT\\Obj\\p_small.dat",     "DAT\\Obj\\setup.dat",
            "DAT\\Obj\\top_10.dat",       "DAT\\obj\\intro.dat",       "DAT\\obj\\chk1.dat",
            "DAT\\obj\\chk2.dat",         "DAT\\obj\\cmb1.dat",        "DAT\\obj\\cmb2.dat",
            "DAT\\obj\\cursors.dat",      "DAT\\obj\\digits.dat",      "DAT\\obj\\edit.dat",
            "CLP\\def_btn.clp",           "CLP\\def_edit.clp",         "CLP\\def_cbox.clp"};
}
