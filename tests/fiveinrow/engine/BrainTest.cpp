/*
 * Checks the text protocol in two ways: by calling Brain::Handle directly, and by running the
 * built engine as a child process. The free function Converse starts a fresh brain for each
 * conversation, with the same random seed, and returns all the answers in order, so a whole game
 * is compared as one list. Several tests lean on that repeatability: they play a game with and
 * without a faulty line and expect the same later move. The EngineProgram tests cover what only
 * the program has, namely its streams, its exit status and its arguments.
 */
#include "Brain.h"

#include "Cnst.h"
#include "Process.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Feeds lines to a fresh brain and collects every answer line.
std::vector<std::string> Converse(const std::vector<std::string>& lines, int skill = 3)
{
    // The fixed seed makes two conversations with the same lines give the same moves, which the
    // comparisons between games below depend on.
    Cnst::Randomize(5);
    Brain brain(skill, "1.0");
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        for (std::string& answer : brain.Handle(line))
            out.push_back(std::move(answer));
        // Tested after the answers are collected, so the line that ends the brain still has its
        // own answers counted.
        if (brain.Finished())
            break;
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(Brain, AnswersTheProtocolCommands)
{
    struct Case
    {
        const char* name;
        Lines in;
        Lines out;
    };
    // An answer list holds no entry for a silent line such as INFO or END. In the takeback case
    // the second TAKEBACK 3,3 fails because the first already emptied the cell; once 4,4 is gone
    // too, the same TURN gets the same 3,3 as at the start.
    const Case cases[] = {
        {"board then move", {"START 10", "BOARD", "4,4,2", "DONE"}, {"OK", "3,3"}},
        {"turn", {"START 10", "TURN 4,4"}, {"OK", "3,3"}},
        {"sizes",
         {"START 4", "START 101", "START 5", "START 100", "START x"},
         {"ERROR unsupported size", "ERROR unsupported size", "OK", "OK", "ERROR unsupported size"}},
        {"info has no answer", {"START 10", "INFO timeout_turn 5000", "INFO rule 0"}, {"OK"}},
        {"restart empties the board",
         {"START 10", "TURN 4,4", "RESTART", "TURN 4,4"},
         {"OK", "3,3", "OK", "3,3"}},
        {"own stones in the board block",
         {"START 10", "BOARD", "0,0,1", "1,0,1", "2,0,1", "3,0,1", "DONE"},
         {"OK", "4,0"}},
        {"continuous-game stones are ignored",
         {"START 10", "BOARD", "4,4,2", "5,5,3", "DONE"},
         {"OK", "3,3"}},
        {"takeback",
         {"START 10", "TURN 4,4", "TAKEBACK 3,3", "TAKEBACK 3,3", "TAKEBACK 4,4", "TURN 4,4"},
         {"OK", "3,3", "OK", "ERROR no stone there", "OK", "3,3"}},
        {"unknown commands",
         {"HELLO", "TURN", "START 10", "SWAP2BOARD"},
         {"UNKNOWN HELLO", "ERROR no game started", "OK", "UNKNOWN SWAP2BOARD"}},
        {"case and spaces", {"  start   10  ", "turn 4, 4"}, {"OK", "3,3"}},
        {"end stops reading", {"START 10", "END", "TURN 1,1"}, {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Converse(c.in), c.out);
    }
}

TEST(Brain, BadInputIsRefusedAndChangesNothing)
{
    // Malformed means that the text is not two whole numbers that fit, so 99999999999 falls here
    // and not under off the board. On a board of 10 the coordinates run from 0 to 9, which puts 10
    // and -1 just outside.
    const char* bad[][2] = {
        {"TURN 4", "ERROR malformed coordinates"},
        {"TURN 4,", "ERROR malformed coordinates"},
        {"TURN a,b", "ERROR malformed coordinates"},
        {"TURN 4,4,4", "ERROR malformed coordinates"},
        {"TURN 99999999999,1", "ERROR malformed coordinates"},
        {"TURN -1,3", "ERROR coordinates off the board"},
        {"TURN 10,3", "ERROR coordinates off the board"},
        {"TURN 3,3", "ERROR cell occupied"},
        {"TAKEBACK 0,0", "ERROR no stone there"},
        {"BEGIN", "ERROR the board is not empty"},
    };
    for (const auto& [line, answer] : bad) {
        // Index 2 of the undisturbed game is its reply to TURN 6,6, after OK and 4,3. The bad line
        // adds one answer of its own and must leave that reply as it was.
        SCOPED_TRACE(line);
        // The same game before and after the bad line: the follow-up move must match.
        EXPECT_EQ(Converse({"START 10", "TURN 3,3", line, "TURN 6,6"}),
                  (Lines{"OK", "4,3", answer, Converse({"START 10", "TURN 3,3", "TURN 6,6"})[2]}));
    }
}

TEST(Brain, ABrokenBoardBlockLeavesTheGameAsItWas)
{
    // In order: a field missing, no numbers, a column off the board, an unknown owner, a trailing
    // comma, and a cell that the block names again in its next line.
    for (const char* garbage : {"4,4", "x,y,z", "40,4,1", "4,4,7", "4,4,1,", "3,3,1"}) {
        SCOPED_TRACE(garbage);
        const Lines out =
            Converse({"START 10", "TURN 3,3", "BOARD", "4,4,2", garbage, "3,3,2", "DONE", "TURN 6,6"});
        // One error stands for the whole block: OK, 4,3, the error and the reply to TURN 6,6. DONE
        // must not add a move or a second error.
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[2].rfind("ERROR", 0), 0u) << out[2];
        EXPECT_EQ(out[3], Converse({"START 10", "TURN 3,3", "TURN 6,6"})[2]);
    }
}

TEST(Brain, ACommandInsideABoardBlockEndsTheBlockAndIsHandled)
{
    struct Case
    {
        const char* name;
        Lines in;
        Lines out;
    };
    // The error names the command in capitals and comes before the command's own answer; END alone
    // gives no error. In the turn case 4,4 was listed in the block, yet TURN 4,4 is accepted,
    // which shows that the block's stones never reached the board.
    const Case cases[] = {
        {"end stops at once", {"START 10", "BOARD", "4,4,2", "END", "DONE", "TURN 1,1"}, {"OK"}},
        {"turn",
         {"START 10", "BOARD", "4,4,2", "TURN 4,4"},
         {"OK", "ERROR BOARD block ended by TURN before DONE", "3,3"}},
        {"about",
         {"START 10", "BOARD", "about"},
         {"OK", "ERROR BOARD block ended by ABOUT before DONE",
          "name=\"quorrel\", version=\"1.0\", author=\"Orbelin\", country=\"Unknown\""}},
        {"unknown word",
         {"START 10", "BOARD", "HELLO", "TURN 4,4"},
         {"OK", "ERROR BOARD block ended by HELLO before DONE", "UNKNOWN HELLO", "3,3"}},
        {"the stones before it are dropped",
         {"START 10", "TURN 3,3", "BOARD", "0,0,1", "RESTART", "TURN 3,3"},
         {"OK", "4,3", "ERROR BOARD block ended by RESTART before DONE", "OK", "4,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Converse(c.in), c.out);
    }
}

TEST(Brain, ABoardBlockLongerThanTheBoardIsRefused)
{
    // 25 cells on 5x5: 25 lines still pass (the position is then full), the 26th does not.
    Lines full{"START 5", "BOARD"};
    for (int i = 0; i < 25; ++i)
        full.push_back("0,0,3");
    // Copied before DONE is added, so that the extra line falls inside the block.
    Lines longer = full;
    longer.push_back("0,0,3");
    full.push_back("DONE");
    longer.push_back("DONE");
    // The full block is only required not to give the length error, whatever else it answers. The
    // longer one must give that error once, with nothing more at DONE.
    EXPECT_NE(Converse(full)[1], "ERROR BOARD block longer than the board has cells");
    EXPECT_EQ(Converse(longer), (Lines{"OK", "ERROR BOARD block longer than the board has cells"}));
}

TEST(Brain, RefusesToMoveWhenTheGameIsDecided)
{
    EXPECT_EQ(Converse({"START 10", "BOARD", "0,0,2", "1,0,2", "2,0,2", "3,0,2", "4,0,2", "DONE"}),
              (Lines{"OK", "ERROR the player already has five"}));
    // All 25 cells are filled in a pattern without five in a line for either side, so the lack of
    // an empty cell is the only reason to refuse.
    EXPECT_EQ(
        Converse({"START 5", "BOARD", "0,0,2", "1,0,2", "2,0,1", "3,0,1", "4,0,2", "0,1,1", "1,1,1", "2,1,2",
                  "3,1,2",   "4,1,1", "0,2,2", "1,2,2", "2,2,1", "3,2,1", "4,2,2", "0,3,1", "1,3,1", "2,3,2",
                  "3,3,2",   "4,3,1", "0,4,2", "1,4,2", "2,4,1", "3,4,1", "4,4,2", "DONE"}),
        (Lines{"OK", "ERROR no empty cell is left"}));
    // The brain's own five in the position it is given.
    EXPECT_EQ(
        Converse({"START 10", "BOARD", "0,0,1", "1,0,1", "2,0,1", "3,0,1", "4,0,1", "DONE", "TURN 9,9"}),
        (Lines{"OK", "ERROR the brain already has five", "ERROR the game is over"}));
}

TEST(Brain, OverlongLinesAreRefusedWhole)
{
    Brain brain(3, "1.0");
    EXPECT_EQ(brain.Handle(std::string(Brain::MaxLineLength + 1, 'A')), (Lines{"ERROR line too long"}));
    EXPECT_EQ(brain.Handle("START 10"), (Lines{"OK"}));
}

// The real program on a pipe: CR LF line ends, a huge line, and the exit status.
TEST(EngineProgram, SpeaksTheProtocolOnStandardStreams)
{
    const std::string input = testing::TempDir() + "engine-input.txt";
    {
        // The inner scope closes the file, so all of it is written out before the engine opens it.
        std::ofstream out(input, std::ios::binary);
        out << "START 10\r\n"
            << std::string(1 << 20, 'Z') << "\r\nBOARD\r\n4,4,2\r\nDONE\r\nEND\r\nTURN 1,1\r\n";
    }
    // The shell takes the engine's path as $0 and the input file as $1. Through exec the engine
    // replaces the shell, so the exit status read below is the engine's own.
    harness::TChild engine({"/bin/sh", "-c", "exec \"$0\" --seed 3 < \"$1\"", ENGINE_PATH, input},
                           {.output = harness::TStream::Capture()});
    ASSERT_TRUE(engine.Started());
    // Read before waiting: a child blocked on a full pipe would never end.
    const std::string output = engine.ReadOutput();
    const int status = engine.WaitForEnd();
    EXPECT_EQ(output, "OK\nERROR line too long\n3,3\n");
    EXPECT_EQ(harness::ExitCode(status), 0) << harness::DescribeEnd(status);
}

} // namespace

namespace {

// Runs the real program with the arguments on empty input; the exit status and what it wrote
// to standard error.
std::pair<int, std::string> RunEngine(const std::string& arguments)
{
    // The arguments are pasted into the shell's command text, so the shell takes off their quotes:
    // ' 5' arrives as one argument with a leading space and '' as an empty one.
    harness::TChild engine({"/bin/sh", "-c", "exec \"$0\" " + arguments, ENGINE_PATH},
                           {.output = harness::TStream::Discard(), .errors = harness::TStream::Capture()});
    // -1 matches neither status the test expects, so a failed start cannot pass for a result.
    if (!engine.Started())
        return {-1, {}};
    std::string output = engine.ReadOutput();
    return {harness::ExitCode(engine.WaitForEnd()), std::move(output)};
}

TEST(EngineProgram, RefusesSeedsThatDoNotFit)
{
    // This is 2^64 - 1, the largest unsigned 64-bit value; the first seed in the list below is one
    // more.
    EXPECT_EQ(RunEngine("--seed 18446744073709551615").first, 0);
    // The C library's strtoull would let several of these through: it skips leading spaces, takes
    // a sign and stops quietly at the x of 5x.
    for (const char* seed :
         {"18446744073709551616", "99999999999999999999999", "-1", "+5", "' 5'", "5x", "''"}) {
        SCOPED_TRACE(seed);
        const auto [status, error] = RunEngine(std::string("--seed ") + seed);
        EXPECT_EQ(status, 2);
        EXPECT_NE(error.find("--seed must be a whole number"), std::string::npos) << error;
    }
}

} // namespace
