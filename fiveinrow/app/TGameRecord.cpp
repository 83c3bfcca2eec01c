/*
 * Reads a game from text, writes it back, and tells whether a move made five in a row. Read splits
 * the text into lines, settles the board's side from the heading or from the moves, checks the
 * moves in the order they were played, and only then looks for the players' words in the lines
 * left over. The first fault ends the reading with its line and detail. The helpers pass views
 * into the caller's text, while the record and the refusal hold their own copies. Write and Read
 * share the rule names and the order of the fields, so a change to one needs the other.
 */
#include "TGameRecord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace {

constexpr std::string_view Heading = "Piskvorky";
constexpr int LargestSide = 25;

std::string_view Trimmed(std::string_view text)
{
    // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

// A whole decimal number, with a sign when it is negative; a number too long for an int is
// none, which ends the moves like any other line that is no move.
std::optional<int> Number(std::string_view text)
{
    text = Trimmed(text);
    // Nine characters, the sign included, fit an int without overflow, and leave room for the
    // small sums made with the value later.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the digits makes it no number, so "8x" is refused; so is "+8", as
    // from_chars takes no plus sign.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<TGameRecord::TMove> Move(std::string_view line)
{
    std::array<int, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first two parts must end at a comma and the third takes all the rest. So "-1" and
        // "8,8" are no moves, and neither is "8,8,0,5", whose last part would be "0,5".
        const std::size_t comma = i + 1 < parts.size() ? line.find(',') : line.size();
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<int> value = Number(line.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        parts[i] = *value;
        // The last part has no comma after it, so one step past it would overrun the line.
        line.remove_prefix(std::min(line.size(), comma + 1));
    }
    return TGameRecord::TMove{parts[0], parts[1], parts[2]};
}

// "Piskvorky NxN, ..." gives N; a side of two different numbers, or none, gives 0.
int HeadingSide(std::string_view line, std::string& named)
{
    // The line must already be known to start with the heading, as Read checks; substr throws on a
    // shorter one.
    line = Trimmed(line.substr(Heading.size()));
    named = std::string(line.substr(0, line.find(',')));
    const std::size_t cross = line.find_first_of("xX");
    const std::size_t comma = line.find(',');
    // Only a cross before the first comma counts, so an x in the rest of the line is not taken for
    // the board's. The 0 is no side on offer, which makes Read refuse the record.
    if (cross == std::string_view::npos || (comma != std::string_view::npos && comma < cross)) {
        return 0;
    }
    const std::optional<int> across = Number(line.substr(0, cross));
    const std::optional<int> down = Number(
        line.substr(cross + 1, comma == std::string_view::npos ? std::string_view::npos : comma - cross - 1));
    return across && down && *across == *down ? *across : 0;
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A carriage return stays on the line; trimming and the word separators deal with it
        // later. A newline at the very end adds no empty line.
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The words "name=value" of the lines that name the players.
void ReadPlayers(const std::vector<std::string_view>& lines, std::size_t from, TGameRecord& record)
{
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty()) {
            const std::size_t end = line.find_first_of(" \t\r,");
            const std::string_view word = line.substr(0, end);
            line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
            const std::size_t equals = word.find('=');
            // Words without an equals sign, such as "Quorrel" or the closing "-1", are passed
            // over.
            if (equals == std::string_view::npos) {
                continue;
            }
            const std::string_view name = word.substr(0, equals);
            const std::string_view value = word.substr(equals + 1);
            if (name == "player") {
                // Any value but "white" means black. The computer's colour is not read, as it
                // follows from the player's, and a later word overrides an earlier one.
                record.playerBlack = value != "white";
            } else if (name == "level") {
                record.level = Number(value).value_or(0);
            } else if (name == "rule") {
                for (const TGameRecord::TRule rule :
                     {TGameRecord::TRule::Freestyle, TGameRecord::TRule::Standard,
                      TGameRecord::TRule::Renju}) {
                    // A name that matches no rule leaves the rule as it was.
                    if (value == TGameRecord::RuleName(rule)) {
                        record.rule = rule;
                    }
                }
            }
        }
    }
}

} // namespace

bool TGameRecord::SideOffered(int side)
{
    return side >= 5 && side <= LargestSide && side % 5 == 0;
}

std::string_view TGameRecord::RuleName(TRule rule)
{
    switch (rule) {
    case TRule::Standard:
        return "standard";
    case TRule::Renju:
        return "renju";
    case TRule::Freestyle:
        break;
    }
    return "freestyle";
}

bool TGameRecord::EndsInFive(std::size_t count) const
{
    // Zero moves, or more than the record holds, is no five.
    if (count == 0 || count > moves.size()) {
        return false;
    }
    const TMove& last = moves[count - 1];
    const int side = Side(count - 1);
    // A cell belongs to the first move that names it; one that no move names, off the board
    // included, ends the run.
    const auto holds = [&](int x, int y) {
        for (std::size_t i = 0; i < count; ++i) {
            if (moves[i].x == x && moves[i].y == y) {
                return Side(i) == side;
            }
        }
        return false;
    };
    for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
        int run = 1;
        for (int sign : {1, -1}) {
            // Up to four stones are counted each way from the last one, so a five is found
            // wherever in it that stone lies: at 8 with 4 to 7 held, the run is 1 + 0 + 4. Six or
            // more count too, whatever the rule.
            for (int k = 1; k < 5 && holds(last.x + sign * k * dx, last.y + sign * k * dy); ++k) {
                ++run;
            }
        }
        if (run >= 5) {
            return true;
        }
    }
    return false;
}

TGameRecordRead TGameRecord::Read(std::string_view text, int sideWithoutFirstLine)
{
    using TKind = TRefusal::TKind;
    const std::vector<std::string_view> lines = Lines(text);
    TGameRecord record;
    std::size_t at = 0;
    bool headed = false;
    if (!lines.empty() && StartsWith(Trimmed(lines[0]), Heading)) {
        std::string named;
        record.size = HeadingSide(Trimmed(lines[0]), named);
        if (!SideOffered(record.size)) {
            return {std::nullopt, {TKind::BoardSize, 1, named}};
        }
        headed = true;
        at = 1;
    }
    const std::size_t firstMove = at;
    for (; at < lines.size(); ++at) {
        const std::optional<TMove> move = Move(lines[at]);
        if (!move) {
            break;
        }
        record.moves.push_back(*move);
    }
    if (!headed) {
        // Only a text without a heading is refused for having no moves; a heading alone gives an
        // empty game.
        if (record.moves.empty()) {
            return {std::nullopt, {TKind::NotARecord, 1, {}}};
        }
        int reach = 1;
        for (const TMove& move : record.moves) {
            reach = std::max({reach, move.x, move.y});
        }
        record.size = sideWithoutFirstLine;
        if (reach > sideWithoutFirstLine) {
            // Rounds up to the next multiple of five: a reach of 12 gives 16 / 5 * 5 = 15. Beyond
            // 25 the side stays 25, and the check below refuses the cell as off the board.
            record.size = std::min(LargestSide, (reach + 4) / 5 * 5);
        }
    }
    for (std::size_t i = 0; i < record.moves.size(); ++i) {
        const TMove& move = record.moves[i];
        const int line = static_cast<int>(firstMove + i) + 1;
        const std::string cell = std::to_string(move.x) + "," + std::to_string(move.y);
        if (move.x < 1 || move.y < 1 || move.x > record.size || move.y > record.size) {
            return {std::nullopt, {TKind::OffTheBoard, line, cell}};
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (record.moves[j].x == move.x && record.moves[j].y == move.y) {
                return {std::nullopt, {TKind::PlayedTwice, line, cell}};
            }
        }
        // Looks at the stones before this move, so a five made by the last move is accepted and
        // only a move after it is refused. Asking at every move is what lets EndsInFive look at
        // the last stone alone.
        if (i > 0 && record.EndsInFive(i)) {
            return {std::nullopt, {TKind::AfterFive, line, cell}};
        }
    }
    // Starts at the line that ended the moves, as that one may already name a player.
    ReadPlayers(lines, at, record);
    return {record, {}};
}

std::string TGameRecord::Write() const
{
    const std::string side = std::to_string(size);
    // Reading the side back needs the comma right after it, since HeadingSide takes the text
    // between cross and comma as a number.
    std::string text = "Piskvorky " + side + "x" + side + ", 11:11, 0\n";
    for (const TMove& move : moves) {
        text += std::to_string(move.x) + "," + std::to_string(move.y) + "," +
                std::to_string(move.milliseconds) + "\n";
    }
    const char* player = playerBlack ? "black" : "white";
    const char* computer = playerBlack ? "white" : "black";
    text += std::string("Quorrel player=") + player + "\n";
    text += std::string("Quorrel computer=") + computer + " level=" + std::to_string(level) +
            " rule=" + std::string(RuleName(rule)) + "\n";
    // Without a comma this is no move, so it would end the moves even if no players' lines came
    // before it.
    text += "-1\n";
    return text;
}
