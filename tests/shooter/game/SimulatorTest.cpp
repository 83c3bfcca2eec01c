// The headless simulator as a program: a replayed position gives what the rules
// determine, and the same arguments give the same output.
#include "Process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

struct TRun
{
    int status = -1;
    std::string output;
};

// The data folder goes last, so a test may name its own only through dataFolder; with
// withErrors the output holds standard error after standard output.
TRun RunSimulator(const std::string& arguments, const std::string& dataFolder = DRIZZLEWICK_DIR,
                  bool withErrors = false)
{
    const std::string command = std::string("'") + DRIZZLEWICK_SIM + "' " + arguments + " --data '" +
                                dataFolder + "'" + (withErrors ? " 2>&1" : "");
    harness::TChild simulator({"/bin/sh", "-c", command},
                              {.output = harness::TStream::Capture(), .errors = harness::TStream::Inherit()});
    TRun run;
    run.output = simulator.ReadOutput();
    run.status = harness::ExitCode(simulator.WaitForEnd());
    return run;
}

// A saved-game text: the counters, the colour list 0..5, the given cells by colour, the
// drop and the next drop.
std::string SavedText(const std::map<int, int>& balls, int current, int next)
{
    std::string text = "0\t6\t6\t6\t0\t1\t2\t3\t4\t5\t";
    for (int cell = 0; cell < 255; ++cell) {
        const auto found = balls.find(cell);
        text += std::to_string(found == balls.end() ? -1 : found->second) + '\t';
    }
    return text + std::to_string(current) + '\t' + std::to_string(next) + '\t';
}

class SimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device source;
        stateFile =
            std::filesystem::temp_directory_path() / ("sim-state-" + std::to_string(source()) + ".txt");
    }
    void TearDown() override { std::filesystem::remove(stateFile); }

    void WriteState(const std::string& text) { std::ofstream(stateFile, std::ios::binary) << text; }

    std::filesystem::path stateFile;
};

TEST_F(SimulatorTest, ReplayedMatchGivesTheScoreCountersAndBoardOfTheRules)
{
    // Colour 0 in cells 8 and 9, colour 1 in cell 0. The pointer straight above the pivot
    // points the tube up, and a click 15 pixels right of the drop fires it straight up
    // at x 392, where it touches cell 9 and comes to rest in cell 25 below the pair.
    WriteState(SavedText({{0, 1}, {8, 0}, {9, 0}}, 0, 1));
    const std::string arguments =
        "replay --level 1 --seed 5 --state '" + stateFile.string() + "' --shots \"407,100\"";
    const TRun run = RunSimulator(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    // A match of three scores 12. Colours 2 and 3 leave play at the stick, 0 and 5 when the
    // board is resolved (4 moved into the gap of 0 and waits), each bonus 12 / 20 = 0:
    // two colours are left, so the interval and the misfires left are 2.
    EXPECT_EQ(run.output.rfind("{\"result\":\"playing\",\"score\":12,\"shotsLeft\":2,\"penaltyInterval\":2,"
                               "\"colourCount\":2,\"state\":\"12\\t2\\t2\\t2\\t4\\t1\\t1\\t",
                               0),
              0u)
        << run.output;
    // Cell 0 (colour 1, position 1) is the only ball left; the drop in the launcher is
    // colour 1, the next one either colour still in play.
    std::string cells;
    for (int cell = 1; cell < 255; ++cell)
        cells += "-1\\t";
    const std::size_t at = run.output.find(cells);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string drops = run.output.substr(at + cells.size());
    EXPECT_TRUE(drops == "1\\t0\\t\"}\n" || drops == "1\\t1\\t\"}\n") << drops;

    EXPECT_EQ(RunSimulator(arguments).output, run.output) << "same arguments, same output";
}

TEST_F(SimulatorTest, ReplayReportsALostGame)
{
    // A ball in row 14 under the launcher: the drop fired straight up touches it at once,
    // below the line, and the game is lost.
    WriteState(SavedText({{0, 1}, {14 * 17 + 8, 1}}, 0, 0));
    const TRun run = RunSimulator("replay --level 2 --seed 1 --state '" + stateFile.string() +
                                  "' --shots \"407,100 300,300\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("{\"result\":\"lost\",\"score\":0,\"shotsLeft\":4,\"penaltyInterval\":4,", 0),
              0u)
        << run.output;
}

TEST_F(SimulatorTest, ReplayRefusesABrokenSavedGame)
{
    WriteState("0\t6\t6\t6\t0\t1\t2\t3\t4\t9\t");
    EXPECT_NE(
        RunSimulator("replay --level 1 --seed 1 --state '" + stateFile.string() + "' --shots \"\"").status,
        0);
    EXPECT_EQ(RunSimulator("play --level 4 --seed 1 --games 1").status, 2);
}

TEST_F(SimulatorTest, PlayedGamesRepeatWithTheSeed)
{
    const TRun first = RunSimulator("play --level 3 --seed 9 --games 2 --bot random");
    const TRun second = RunSimulator("play --level 3 --seed 9 --games 2 --bot random");
    ASSERT_EQ(first.status, 0) << first.output;
    // Everything but the speed on the summary line.
    const auto games = [](const std::string& output) { return output.substr(0, output.find("{\"games\"")); };
    EXPECT_EQ(games(first.output), games(second.output));
    EXPECT_NE(first.output.find("{\"game\":1,\"level\":3,\"seed\":9,\"result\":\"lost\""), std::string::npos)
        << first.output;
}

TEST_F(SimulatorTest, BadArgumentsAndFilesAreNamed)
{
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string missing = folder + "/sim-no-such-folder";
    struct TCase
    {
        std::string arguments;
        std::string dataFolder;
        int status;
        std::string named;
    };
    const TCase cases[] = {
        {"play --level 1 --seed 1 --games 0", DRIZZLEWICK_DIR, 2, "--games must be a whole number from 1"},
        {"play --level 7 --seed 1 --games 1", DRIZZLEWICK_DIR, 2,
         "--level must be a whole number from 1 to 3"},
        {"play --level 1 --games 1", DRIZZLEWICK_DIR, 2, "--seed is missing"},
        {"play --level 1 --seed 1 --games 1 --bot clever", DRIZZLEWICK_DIR, 2,
         "--bot must be greedy or random"},
        {"play --level 1 --seed 1 --games 1", missing, 1, "no data folder at " + missing},
        {"replay --level 1 --seed 1 --state '" + folder + "' --shots ''", DRIZZLEWICK_DIR, 2,
         folder + ": it is a folder"},
        {"replay --level 1 --seed 1 --state /dev/zero --shots ''", DRIZZLEWICK_DIR, 2,
         "/dev/zero: it is not a plain file"},
        {"replay --level 1 --seed 1 --state '" + missing + "' --shots ''", DRIZZLEWICK_DIR, 2,
         "cannot read " + missing},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const TRun run = RunSimulator(c.arguments, c.dataFolder, true);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
}

// A board file of the given par whose top row holds the cells given, row 0 only.
std::string BoardFileText(const std::string& topRow, int par, const std::string& drops)
{
    std::string text = "name: Test\npar: " + std::to_string(par) + "\npenalty: 0\n";
    if (!drops.empty())
        text += "drops: " + drops + "\n";
    return text + "board:\n" + topRow + "\n";
}

TEST_F(SimulatorTest, VerifyAcceptsABoardClearedInItsParAndRefusesAWrongPar)
{
    struct TCase
    {
        const char* what;
        std::string board;
        int status;
        const char* expected;
    };
    // Two stains of a colour and a drop of it clear the board in one shot; four colours side
    // by side, each pair waiting for its drop, take three.
    const std::string oneShot = ". . . . . . . 1 1 . . . . . . . .";
    const std::string threeShots = ". . 1 1 . . . . 2 2 . . . . 3 3 .";
    for (const TCase& c : {
             TCase{"one shot, par 1", BoardFileText(oneShot, 1, "1 1"), 0,
                   "\"solvable\":true,\"shots\":1,\"par\":1,\"accepted\":true"},
             TCase{"a par above the fewest shots + 1", BoardFileText(oneShot, 3, "1 1 1 1"), 1,
                   "\"solvable\":true,\"shots\":1,\"par\":3,\"accepted\":false"},
             TCase{"three shots, par 3", BoardFileText(threeShots, 3, "1 2 3 1"), 0,
                   "\"solvable\":true,\"shots\":3,\"par\":3,\"accepted\":true"},
             TCase{"three shots, par 2", BoardFileText(threeShots, 2, "1 2 3 1"), 1,
                   "\"solvable\":true,\"shots\":3,\"par\":2,\"accepted\":false"},
             TCase{"no way within the search", BoardFileText(". 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 .", 1, ""), 1,
                   "\"solvable\":false"},
         }) {
        WriteState(c.board);
        const TRun run = RunSimulator("verify '" + stateFile.string() + "'", DRIZZLEWICK_DIR, true);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.what << "\n" << run.output;
        EXPECT_EQ(run.output.find("foreseen"), std::string::npos) << c.what << "\n" << run.output;
    }
    WriteState("name: Broken\npar: 1\nboard:\n. 1\n");
    const TRun broken = RunSimulator("verify '" + stateFile.string() + "'", DRIZZLEWICK_DIR, true);
    EXPECT_EQ(broken.status, 2) << broken.output;
    EXPECT_NE(broken.output.find(":4:"), std::string::npos) << "the error names the line: " << broken.output;
}

TEST_F(SimulatorTest, ABoardIsPlayedToItsClearByTheShotsTheCheckerFound)
{
    WriteState(BoardFileText(". . 1 1 . . . . 2 2 . . . . 3 3 .", 3, "1 2 3 1"));
    const TRun run = RunSimulator("play --board '" + stateFile.string() + "' --seed 4");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\"result\":\"won\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"shots\":3,\"par\":3"), std::string::npos) << run.output;
}

} // namespace
