// A small judge of our own: two quorrel-engine processes play each other through the
// protocol, and the judge refuses any illegal move, any renju foul by black and any answer
// later than the turn's time. A game it plays is kept as the judge client keeps one, a bare
// line "x,y,t" a move, and the game reads that back.
#include "CnstRules.h"
#include "TGameRecord.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One engine on two pipes: lines to its standard input, lines from its standard output.
class TEngineProcess
{
public:
    explicit TEngineProcess(const std::vector<std::string>& arguments)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }

    ~TEngineProcess()
    {
        if (input >= 0)
            close(input);
        if (output >= 0)
            close(output);
        if (pid <= 0)
            return;
        // With its input closed the engine ends by itself; one that does not is ended.
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    TEngineProcess(const TEngineProcess&) = delete;
    TEngineProcess& operator=(const TEngineProcess&) = delete;

    bool Started() const { return pid > 0 && input >= 0; }

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = write(input, text.data() + sent, text.size() - sent);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    // The next line, or nothing when none came within the limit.
    std::optional<std::string> Receive(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const std::size_t end = buffered.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered.substr(0, end);
                buffered.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[256];
            const ssize_t n = read(output, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            buffered.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string buffered;
};

constexpr int Size = 15;
constexpr int TurnMilliseconds = 2000;
// With this much of the match left the engines take about 50 ms a move, so the games are
// short while every answer is still checked against the turn's time.
constexpr int TimeLeftMilliseconds = 1250;

struct TGameReport
{
    std::string fault; // empty when the game was played cleanly to its end
    int moves = 0;
    // The game in the judge client's bare lines: column and row from 1, then the milliseconds.
    std::string record;
};

// The side that wins with a run of this length under the Gomocup rule value.
bool Wins(int run, int rule, bool black)
{
    if (rule == 1 || (rule == 4 && black))
        return run == 5;
    return run >= 5;
}

TGameReport PlayGame(int rule, const std::vector<std::string>& blackArguments,
                     const std::vector<std::string>& whiteArguments)
{
    TGameReport report;
    TEngineProcess black(blackArguments);
    TEngineProcess white(whiteArguments);
    if (!black.Started() || !white.Started()) {
        report.fault = "an engine did not start";
        return report;
    }
    for (TEngineProcess* engine : {&black, &white}) {
        engine->Send("START " + std::to_string(Size));
        if (engine->Receive(std::chrono::milliseconds(TurnMilliseconds)) != "OK") {
            report.fault = "START was not answered OK";
            return report;
        }
        engine->Send("INFO timeout_turn " + std::to_string(TurnMilliseconds));
        engine->Send("INFO time_left " + std::to_string(TimeLeftMilliseconds));
        engine->Send("INFO rule " + std::to_string(rule));
    }

    Cnst::Grid grid{};
    for (int i = 0; i <= Size + 1; ++i)
        grid[0][i] = grid[Size + 1][i] = grid[i][0] = grid[i][Size + 1] = Cnst::FrameCell;
    std::string command = "BEGIN";
    for (int turn = 0; turn < Size * Size; ++turn) {
        const bool blackToMove = turn % 2 == 0;
        TEngineProcess& mover = blackToMove ? black : white;
        const int side = blackToMove ? 1 : 2;
        const auto asked = std::chrono::steady_clock::now();
        mover.Send(command);
        const std::optional<std::string> answer = mover.Receive(std::chrono::milliseconds(TurnMilliseconds));
        const auto spent = std::chrono::steady_clock::now() - asked;
        if (!answer || spent > std::chrono::milliseconds(TurnMilliseconds)) {
            report.fault = "no answer within the turn's time at move " + std::to_string(turn + 1);
            return report;
        }
        int x = -1;
        int y = -1;
        if (std::sscanf(answer->c_str(), "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= Size || y >= Size ||
            grid[x + 1][y + 1] != Cnst::Empty) {
            report.fault = "illegal answer '" + *answer + "' at move " + std::to_string(turn + 1);
            return report;
        }
        const bool five = Cnst::MakesFive(grid, x + 1, y + 1, side, rule == 1 || (rule == 4 && blackToMove));
        if (rule == 4 && blackToMove && !five && Cnst::ForbiddenForBlack(grid, x + 1, y + 1, side)) {
            report.fault = "black played the forbidden point " + *answer;
            return report;
        }
        grid[x + 1][y + 1] = static_cast<std::uint8_t>(side);
        report.moves = turn + 1;
        report.record +=
            std::to_string(x + 1) + "," + std::to_string(y + 1) + "," +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()) + "\n";
        for (int d = 0; d < 4; ++d)
            if (Wins(Cnst::RunThrough(grid, x + 1, y + 1, d, side), rule, blackToMove))
                return report;
        command = "TURN " + *answer;
    }
    return report;
}

std::vector<std::string> Engine(int skill, int seed)
{
    return {ENGINE_PATH, "--skill", std::to_string(skill), "--seed", std::to_string(seed)};
}

TEST(Judge, TheMasterPlaysCleanGamesUnderEveryRule)
{
    std::signal(SIGPIPE, SIG_IGN);
    struct Case
    {
        int rule;
        int blackSkill;
        int whiteSkill;
    };
    const Case cases[] = {{0, 4, 3}, {0, 3, 4}, {1, 4, 3}, {1, 3, 4}, {4, 4, 3}, {4, 3, 4}, {4, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rule " << c.rule << ", black level " << c.blackSkill
                                          << ", white level " << c.whiteSkill);
        const TGameReport report = PlayGame(c.rule, Engine(c.blackSkill, 11), Engine(c.whiteSkill, 12));
        EXPECT_EQ(report.fault, "");
        EXPECT_GE(report.moves, 9) << "a game of some length was played";
    }
}

TEST(Judge, AGameKeptInTheJudgeClientsBareLinesOpensAsTheGamePlayed)
{
    std::signal(SIGPIPE, SIG_IGN);
    const TGameReport report = PlayGame(0, Engine(4, 21), Engine(3, 22));
    ASSERT_EQ(report.fault, "");

    // Kept where asked, so that a game of the engines can be handed to the window's own tests.
    const char* kept = std::getenv("QUORREL_JUDGE_RECORD");
    const std::filesystem::path path = kept != nullptr ? std::filesystem::path(kept)
                                                       : std::filesystem::temp_directory_path() /
                                                             ("judge-" + std::to_string(getpid()) + ".psq");
    {
        std::ofstream out(path, std::ios::binary);
        out << report.record;
        ASSERT_TRUE(out.good());
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (kept == nullptr)
        std::filesystem::remove(path);
    EXPECT_EQ(text, report.record);

    const TGameRecordRead read = TGameRecord::Read(text, 10);
    ASSERT_TRUE(read.record) << "refused at line " << read.refusal.line << ": " << read.refusal.detail;
    const TGameRecord& record = *read.record;
    ASSERT_EQ(static_cast<int>(record.moves.size()), report.moves);
    EXPECT_LE(record.size, Size);
    EXPECT_TRUE(record.EndsInFive(record.moves.size())) << "the game was played to a five";
    EXPECT_TRUE(record.playerBlack);
    EXPECT_EQ(record.rule, TGameRecord::TRule::Freestyle);
}

} // namespace
