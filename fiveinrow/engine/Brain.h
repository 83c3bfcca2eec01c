#pragma once

#include <string>
#include <string_view>
#include <vector>

// The five-in-a-row opponent behind the Gomocup brain protocol: one command per line in,
// zero or more answer lines out. The brain plays the computer's stones; the manager's
// stones are the player's. Coordinates are 0-based column,row.
class Brain
{
public:
    // Lines longer than this are refused whole; no command needs more.
    static constexpr std::size_t MaxLineLength = 4096;

    Brain(int skill, const std::string& version);

    // Handles one line (without its line ending) and returns the answer lines.
    std::vector<std::string> Handle(std::string_view line);

    // A line that was cut off because it exceeded MaxLineLength.
    std::vector<std::string> HandleOverlongLine();

    bool Finished() const { return finished; }

    // The Master's time for its next move, in milliseconds: a share of INFO timeout_turn and of
    // INFO time_left, so that the answer comes within both; the Master's own default when
    // the manager gave neither.
    int MoveMilliseconds() const;

private:
    struct Stone
    {
        int x;
        int y;
        int field;
    };

    std::vector<std::string> Start(std::string_view argument);
    std::vector<std::string> Restart();
    std::vector<std::string> Begin();
    std::vector<std::string> Turn(std::string_view argument);
    std::vector<std::string> TakeBack(std::string_view argument);
    std::vector<std::string> FinishBoard();
    std::vector<std::string> Info(std::string_view argument);
    std::string ReplyMove();

    int skill;
    std::string version;
    bool started = false;
    bool inBoardBlock = false;
    bool boardBlockBroken = false;
    std::string boardBlockError;
    std::vector<Stone> boardBlock;
    bool finished = false;
    int timeoutTurn = -1; // milliseconds, -1 when not given
    int timeLeft = -1;    // milliseconds, -1 when not given
};
