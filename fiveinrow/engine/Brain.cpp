#include "Brain.h"

#include "Cnst.h"
#include "iq.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// A whole decimal number with nothing around it but spaces.
bool ParseNumber(std::string_view text, int& value)
{
    text = Trim(text);
    if (text.empty() || text.size() > 9)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "a,b" or "a,b,c": exactly `count` numbers separated by commas.
bool ParseNumbers(std::string_view text, int* values, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::size_t comma = i + 1 < count ? text.find(',') : std::string_view::npos;
        if (i + 1 < count && comma == std::string_view::npos)
            return false;
        if (!ParseNumber(text.substr(0, comma), values[i]))
            return false;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

bool OnBoard(int x, int y)
{
    return x >= 0 && y >= 0 && x < Cnst::BoardSize && y < Cnst::BoardSize;
}

std::uint8_t& Cell(int x, int y)
{
    return Cnst::Board[x + 1][y + 1];
}

// A command is one word of letters and digits beginning with a letter; a stone line is
// numbers and commas.
bool IsCommandWord(std::string_view word)
{
    return !word.empty() && std::isalpha(static_cast<unsigned char>(word.front())) &&
           std::all_of(word.begin(), word.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::vector<std::string> Answer(std::string line)
{
    return {std::move(line)};
}

// Recomputes the result from the board after stones were set or taken back directly.
void SettleResult()
{
    if (Cnst::HasWin(Cnst::PlayerStone))
        Cnst::GameResult = Cnst::PlayerWon;
    else if (Cnst::HasWin(Cnst::ComputerStone))
        Cnst::GameResult = Cnst::ComputerWon;
    else
        Cnst::GameResult = Cnst::InPlay;
}

} // namespace

Brain::Brain(int skill, const std::string& version) : skill(skill), version(version)
{
    Cnst::Skill = skill;
}

std::vector<std::string> Brain::HandleOverlongLine()
{
    if (inBoardBlock) {
        boardBlockBroken = true;
        boardBlockError = "ERROR line too long";
        return {};
    }
    return Answer("ERROR line too long");
}

std::vector<std::string> Brain::Handle(std::string_view rawLine)
{
    if (rawLine.size() > MaxLineLength)
        return HandleOverlongLine();
    const std::string_view line = Trim(rawLine);
    if (line.empty())
        return {};

    const std::size_t space = line.find_first_of(" \t");
    const std::string command = Upper(line.substr(0, space));
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));

    if (inBoardBlock) {
        if (command == "DONE")
            return FinishBoard();
        if (command == "END") {
            finished = true;
            return {};
        }
        // A manager that lost its place sends commands where stones belong; answering them
        // keeps it from waiting forever on a block that will never see its DONE.
        if (IsCommandWord(command)) {
            inBoardBlock = false;
            boardBlock.clear();
            std::vector<std::string> answers{"ERROR BOARD block ended by " + command + " before DONE"};
            for (std::string& answer : Handle(line))
                answers.push_back(std::move(answer));
            return answers;
        }
        int values[3];
        if (boardBlockBroken)
            return {};
        // A position names each cell at most once, so a longer block can only be garbage.
        if (boardBlock.size() >= static_cast<std::size_t>(Cnst::BoardSize) * Cnst::BoardSize) {
            boardBlockBroken = true;
            boardBlockError = "ERROR BOARD block longer than the board has cells";
            boardBlock.clear();
            return {};
        }
        if (!ParseNumbers(line, values, 3)) {
            boardBlockBroken = true;
            boardBlockError = "ERROR bad BOARD line: " + std::string(line.substr(0, 64));
        } else if (!OnBoard(values[0], values[1])) {
            boardBlockBroken = true;
            boardBlockError = "ERROR BOARD stone off the board";
        } else if (values[2] < 1 || values[2] > 3) {
            boardBlockBroken = true;
            boardBlockError = "ERROR BOARD field must be 1, 2 or 3";
        } else {
            boardBlock.push_back({values[0], values[1], values[2]});
        }
        return {};
    }

    if (command == "START")
        return Start(argument);
    if (command == "RESTART")
        return Restart();
    if (command == "BEGIN")
        return Begin();
    if (command == "TURN")
        return Turn(argument);
    if (command == "BOARD") {
        if (!started)
            return Answer("ERROR no game started");
        inBoardBlock = true;
        boardBlockBroken = false;
        boardBlockError.clear();
        boardBlock.clear();
        return {};
    }
    if (command == "INFO")
        return Info(argument);
    if (command == "TAKEBACK")
        return TakeBack(argument);
    if (command == "ABOUT")
        return Answer("name=\"quorrel\", version=\"" + version +
                      "\", author=\"Orbelin\", country=\"Unknown\"");
    if (command == "END") {
        finished = true;
        return {};
    }
    return Answer("UNKNOWN " + std::string(line));
}

std::vector<std::string> Brain::Start(std::string_view argument)
{
    int size = 0;
    if (!ParseNumber(argument, size) || size < Cnst::MinBoardSize || size > Cnst::MaxBoardSize)
        return Answer("ERROR unsupported size");
    Cnst::BoardSize = static_cast<std::uint16_t>(size);
    Cnst::NewGame();
    started = true;
    return Answer("OK");
}

std::vector<std::string> Brain::Restart()
{
    if (!started)
        return Answer("ERROR no game started");
    Cnst::NewGame();
    return Answer("OK");
}

std::vector<std::string> Brain::Begin()
{
    if (!started)
        return Answer("ERROR no game started");
    if (Cnst::StoneCount != 0)
        return Answer("ERROR the board is not empty");
    // The brain moves first: its stones are black.
    Cnst::SetComputerBegan(true);
    return Answer(ReplyMove());
}

std::vector<std::string> Brain::Info(std::string_view argument)
{
    const std::size_t space = argument.find_first_of(" \t");
    const std::string key = Upper(argument.substr(0, space));
    int value = 0;
    if (space == std::string_view::npos || !ParseNumber(argument.substr(space), value))
        return {};
    if (key == "TIMEOUT_TURN") {
        timeoutTurn = std::max(0, value);
    } else if (key == "TIME_LEFT") {
        timeLeft = std::max(0, value);
    } else if (key == "RULE") {
        Cnst::Rules = (value & 4) != 0   ? Cnst::RuleSet::Renju
                      : (value & 1) != 0 ? Cnst::RuleSet::Standard
                                         : Cnst::RuleSet::Freestyle;
        if ((value & (2 | 8)) != 0)
            return Answer(
                "ERROR rule bits 2 (continuous game) and 8 (caro) are not supported and were ignored");
    }
    return {};
}

int Brain::MoveMilliseconds() const
{
    int budget = iq::MasterMilliseconds;
    // The search may overrun its budget by a few milliseconds, and the answer must still
    // cross the pipe: keep a margin of the turn's time.
    if (timeoutTurn >= 0)
        budget = std::max(1, timeoutTurn * 7 / 10 - 20);
    if (timeLeft >= 0)
        budget = std::min(budget, std::max(1, timeLeft / 25));
    return budget;
}

std::vector<std::string> Brain::Turn(std::string_view argument)
{
    if (!started)
        return Answer("ERROR no game started");
    int values[2];
    if (!ParseNumbers(argument, values, 2))
        return Answer("ERROR malformed coordinates");
    const int x = values[0];
    const int y = values[1];
    if (!OnBoard(x, y))
        return Answer("ERROR coordinates off the board");
    if (Cell(x, y) != Cnst::Empty)
        return Answer("ERROR cell occupied");
    if (Cnst::GameResult != Cnst::InPlay)
        return Answer("ERROR the game is over");
    // The manager's stone on an empty board: its stones are black.
    if (Cnst::StoneCount == 0)
        Cnst::SetComputerBegan(false);

    // The player's stone, exactly as a click on the board places it.
    Cnst::PlayerMoves += 1;
    Cnst::MoveX = static_cast<std::uint16_t>(x + 1);
    Cnst::MoveY = static_cast<std::uint16_t>(y + 1);
    Cell(x, y) = Cnst::PlayerStone;
    Cnst::StoneCount += 1;
    return Answer(ReplyMove());
}

std::vector<std::string> Brain::TakeBack(std::string_view argument)
{
    if (!started)
        return Answer("ERROR no game started");
    int values[2];
    if (!ParseNumbers(argument, values, 2))
        return Answer("ERROR malformed coordinates");
    if (!OnBoard(values[0], values[1]))
        return Answer("ERROR coordinates off the board");
    if (Cell(values[0], values[1]) == Cnst::Empty)
        return Answer("ERROR no stone there");
    Cell(values[0], values[1]) = Cnst::Empty;
    Cnst::StoneCount -= 1;
    SettleResult();
    return Answer("OK");
}

std::vector<std::string> Brain::FinishBoard()
{
    inBoardBlock = false;
    if (boardBlockBroken)
        return Answer(boardBlockError);
    // Two stones on one cell make the whole position meaningless.
    std::vector<std::pair<int, int>> cells;
    for (const Stone& stone : boardBlock)
        if (stone.field != 3)
            cells.emplace_back(stone.x, stone.y);
    std::sort(cells.begin(), cells.end());
    if (std::adjacent_find(cells.begin(), cells.end()) != cells.end())
        return Answer("ERROR BOARD names a cell twice");

    Cnst::NewGame();
    int own = 0;
    int other = 0;
    for (const Stone& stone : boardBlock) {
        if (stone.field == 3)
            continue;
        Cell(stone.x, stone.y) = stone.field == 1 ? Cnst::ComputerStone : Cnst::PlayerStone;
        Cnst::StoneCount += 1;
        if (stone.field == 2)
            Cnst::PlayerMoves += 1;
        (stone.field == 1 ? own : other) += 1;
    }
    // The brain is to move: with as many stones as the manager it moved first, with one fewer
    // the manager did. The side that moved first is black.
    Cnst::SetComputerBegan(own >= other);
    SettleResult();
    return Answer(ReplyMove());
}

// The computer's move on the current board, as after a player's move: the opponent's
// priority search, or its random fallback, placed and reported.
std::string Brain::ReplyMove()
{
    if (Cnst::GameResult == Cnst::ComputerWon)
        return "ERROR the brain already has five";
    if (iq::HasFive(Cnst::PlayerStone)) {
        Cnst::GameResult = Cnst::PlayerWon;
        return "ERROR the player already has five";
    }
    const int n = Cnst::BoardSize;
    if (Cnst::StoneCount >= n * n) {
        Cnst::GameResult = Cnst::Draw;
        return "ERROR no empty cell is left";
    }
    Cnst::Skill = skill;
    iq::MasterMilliseconds = MoveMilliseconds();
    iq::CompMove();
    if (Cnst::MoveX == 0 || Cnst::MoveY == 0)
        return "ERROR no empty cell is left";
    std::uint8_t& cell = Cnst::Board[Cnst::MoveX][Cnst::MoveY];
    if (cell == Cnst::Empty)
        cell = Cnst::ComputerStone;
    Cnst::StoneCount += 1;
    return std::to_string(Cnst::MoveX - 1) + "," + std::to_string(Cnst::MoveY - 1);
}
