#include "Master.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// What one stone makes along one line, for the side that plays it, weakest first.
enum Shape : std::uint8_t
{
    None,
    Two,   // one more stone makes a three
    Open2, // one more stone makes an open three
    Three, // one more stone makes a four
    Open3, // one more stone makes an open four
    Four,  // one more stone makes five
    Open4, // two different points make five: no single stone stops it
    Five
};

constexpr int Pad = 5; // a line's pattern reaches five cells each side
constexpr int MaxStride = Cnst::MaxBoardSize + 2 * Pad;
constexpr int MaxCells = MaxStride * MaxStride;
constexpr std::uint8_t Wall = 3;
constexpr int PatternKeys = 59049; // 3^10: the ten cells around a point, each own, empty or not
constexpr int Infinity = 2 * TMaster::WinScore;
constexpr int WinThreshold = TMaster::WinScore / 2;

// The shape every pattern of ten neighbours gives the middle stone, worked out once from the
// definitions: a five; a four (one point makes five), an open four (two points); a three
// (one stone makes a four), an open three (one stone makes an open four); and so on down.
class TShapeTable
{
public:
    explicit TShapeTable(bool exactFive) : exact(exactFive)
    {
        memo.fill(0xff);
        for (int key = 0; key < PatternKeys; ++key) {
            std::array<std::uint8_t, 11> line{};
            int rest = key;
            for (int j = 0; j < 11; ++j) {
                if (j == 5) {
                    line[j] = 1;
                    continue;
                }
                line[j] = static_cast<std::uint8_t>(rest % 3);
                rest /= 3;
            }
            shapes[key] = Classify(line);
        }
    }

    Shape operator[](int key) const { return shapes[key]; }

private:
    static int Encode(const std::array<std::uint8_t, 11>& line)
    {
        int key = 0;
        for (int j = 10; j >= 0; --j)
            if (j != 5)
                key = key * 3 + line[j];
        return key;
    }

    bool MakesFive(const std::array<std::uint8_t, 11>& line) const
    {
        int run = 1;
        for (int j = 4; j >= 0 && line[j] == 1; --j)
            ++run;
        for (int j = 6; j <= 10 && line[j] == 1; ++j)
            ++run;
        return Cnst::RunWins(run, exact);
    }

    Shape Classify(std::array<std::uint8_t, 11>& line)
    {
        const int key = Encode(line);
        if (memo[key] != 0xff)
            return static_cast<Shape>(memo[key]);
        Shape result = None;
        if (MakesFive(line)) {
            result = Five;
        } else {
            int fivePoints = 0;
            for (int j = 1; j <= 9; ++j) {
                if (j == 5 || line[j] != 0)
                    continue;
                line[j] = 1;
                fivePoints += MakesFive(line) ? 1 : 0;
                line[j] = 0;
            }
            if (fivePoints >= 2) {
                result = Open4;
            } else if (fivePoints == 1) {
                result = Four;
            } else {
                for (int j = 1; j <= 9; ++j) {
                    if (j == 5 || line[j] != 0)
                        continue;
                    line[j] = 1;
                    const Shape next = Classify(line);
                    line[j] = 0;
                    const Shape weaker = next == Open4   ? Open3
                                         : next == Four  ? Three
                                         : next == Open3 ? Open2
                                         : next == Three ? Two
                                                         : None;
                    result = std::max(result, weaker);
                }
            }
        }
        memo[key] = result;
        return result;
    }

    bool exact;
    std::array<std::uint8_t, PatternKeys> memo;
    std::array<Shape, PatternKeys> shapes;
};

const TShapeTable& FreeTable()
{
    static const TShapeTable table(false);
    return table;
}

const TShapeTable& ExactTable()
{
    static const TShapeTable table(true);
    return table;
}

// What a point is worth to a side, from the shapes a stone there makes in its four lines.
int PointValue(const std::uint8_t* shapes)
{
    int count[8] = {};
    for (int d = 0; d < 4; ++d)
        ++count[shapes[d]];
    if (count[Five] > 0)
        return 5000;
    if (count[Open4] > 0 || count[Four] >= 2)
        return 2500;
    if (count[Four] > 0 && count[Open3] > 0)
        return 1500;
    if (count[Open3] >= 2)
        return 900;
    return count[Four] * 220 + count[Open3] * 200 + count[Three] * 45 + count[Open2] * 40 + count[Two] * 8;
}

struct TEntry
{
    std::uint64_t key = 0;
    std::int32_t score = 0;
    std::int16_t move = 0;
    std::int8_t depth = -1;
    std::uint8_t bound = 0; // 1 exact, 2 lower, 3 upper
};

constexpr int TableBits = 20;

struct TMove
{
    int point;
    int order;
};

std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

struct TMaster::TState
{
    int size = 15;
    int stride = 15 + 2 * Pad;
    Cnst::RuleSet rules = Cnst::RuleSet::Freestyle;
    int black = Cnst::PlayerStone;
    int offset[4] = {};
    const TShapeTable* table[3] = {};
    std::uint8_t cell[MaxCells];
    Cnst::Grid grid; // the same stones in the game's layout, for the exact renju checks
    std::uint8_t shape[3][MaxCells][4];
    int value[3][MaxCells];
    int total[3] = {};
    std::uint8_t near[MaxCells];
    std::uint64_t zobrist[3][MaxCells];
    std::uint64_t hash = 0;
    int stones = 0;
    std::vector<TEntry> transposition;
    std::vector<std::uint64_t> vcfFailed;

    std::int64_t nodes = 0;
    std::int64_t maxNodes = 0;
    std::chrono::steady_clock::time_point deadline;
    bool timed = false;
    bool aborted = false;
    std::uint64_t random = 1;

    int Point(int x, int y) const { return (x + Pad - 1) * stride + (y + Pad - 1); }
    int X(int p) const { return p / stride - Pad + 1; }
    int Y(int p) const { return p % stride - Pad + 1; }

    void Reset(int boardSize, Cnst::RuleSet ruleSet, int blackStone)
    {
        size = boardSize;
        stride = size + 2 * Pad;
        rules = ruleSet;
        black = blackStone;
        offset[0] = stride;
        offset[1] = 1;
        offset[2] = stride + 1;
        offset[3] = stride - 1;
        for (int side = 1; side <= 2; ++side) {
            const bool exact =
                rules == Cnst::RuleSet::Standard || (rules == Cnst::RuleSet::Renju && side == black);
            table[side] = exact ? &ExactTable() : &FreeTable();
        }
        std::fill_n(cell, MaxCells, Wall);
        std::memset(grid, 0, sizeof grid);
        for (int x = 1; x <= size; ++x)
            for (int y = 1; y <= size; ++y)
                cell[Point(x, y)] = Cnst::Empty;
        for (int i = 0; i <= size + 1; ++i) {
            grid[0][i] = Cnst::FrameCell;
            grid[size + 1][i] = Cnst::FrameCell;
            grid[i][0] = Cnst::FrameCell;
            grid[i][size + 1] = Cnst::FrameCell;
        }
        std::memset(shape, 0, sizeof shape);
        std::memset(value, 0, sizeof value);
        std::memset(near, 0, sizeof near);
        total[1] = total[2] = 0;
        hash = 0;
        stones = 0;
    }

    int ShapeKey(int p, int d, int side) const
    {
        int key = 0;
        const int step = offset[d];
        for (int j = 10; j >= 0; --j) {
            if (j == 5)
                continue;
            const std::uint8_t c = cell[p + (j - 5) * step];
            key = key * 3 + (c == Cnst::Empty ? 0 : c == side ? 1 : 2);
        }
        return key;
    }

    void Refresh(int p)
    {
        for (int side = 1; side <= 2; ++side) {
            total[side] -= value[side][p];
            value[side][p] = cell[p] == Cnst::Empty ? PointValue(shape[side][p]) : 0;
            total[side] += value[side][p];
        }
    }

    // The shapes of the points whose lines pass through p, after p changed.
    void UpdateAround(int p)
    {
        for (int d = 0; d < 4; ++d) {
            const int step = offset[d];
            for (int k = -5; k <= 5; ++k) {
                const int q = p + k * step;
                if (cell[q] == Wall)
                    continue;
                for (int side = 1; side <= 2; ++side)
                    shape[side][q][d] = cell[q] == Cnst::Empty
                                            ? static_cast<std::uint8_t>((*table[side])[ShapeKey(q, d, side)])
                                            : std::uint8_t{None};
                Refresh(q);
            }
        }
    }

    void Mark(int p, int delta)
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                near[p + dx * stride + dy] = static_cast<std::uint8_t>(near[p + dx * stride + dy] + delta);
    }

    void Make(int p, int side)
    {
        cell[p] = static_cast<std::uint8_t>(side);
        grid[X(p)][Y(p)] = static_cast<std::uint8_t>(side);
        hash ^= zobrist[side][p];
        ++stones;
        Mark(p, 1);
        UpdateAround(p);
    }

    void Unmake(int p)
    {
        const int side = cell[p];
        cell[p] = Cnst::Empty;
        grid[X(p)][Y(p)] = Cnst::Empty;
        hash ^= zobrist[side][p];
        --stones;
        Mark(p, -1);
        UpdateAround(p);
    }

    Shape Best(int side, int p) const
    {
        const std::uint8_t* s = shape[side][p];
        return static_cast<Shape>(std::max({s[0], s[1], s[2], s[3]}));
    }

    int Count(int side, int p, Shape wanted) const
    {
        int n = 0;
        for (int d = 0; d < 4; ++d)
            n += shape[side][p][d] == wanted ? 1 : 0;
        return n;
    }

    // A stone of side on p is allowed: only black under renju has forbidden points, and an
    // exact five is never one of them.
    bool Legal(int p, int side)
    {
        if (rules != Cnst::RuleSet::Renju || side != black)
            return true;
        const std::uint8_t* s = shape[side][p];
        int strong = 0;
        bool suspect = false;
        for (int d = 0; d < 4; ++d) {
            if (s[d] == Five)
                return true;
            strong += s[d] >= Open3 ? 1 : 0;
            suspect = suspect || s[d] == Open4;
            if (!suspect) {
                // Six or more in a row: the exact table calls such a stone nothing at all.
                int run = 1;
                for (int q = p + offset[d]; cell[q] == side; q += offset[d])
                    ++run;
                for (int q = p - offset[d]; cell[q] == side; q -= offset[d])
                    ++run;
                suspect = run > 5;
            }
        }
        if (!suspect && strong < 2)
            return true;
        return !Cnst::ForbiddenForBlack(grid, X(p), Y(p), side);
    }

    bool OutOfTime()
    {
        if (aborted)
            return true;
        if (maxNodes > 0 && nodes >= maxNodes)
            aborted = true;
        else if (timed && (nodes & 511) == 0 && std::chrono::steady_clock::now() >= deadline)
            aborted = true;
        return aborted;
    }

    template <typename Visit> void ForEachEmpty(Visit&& visit) const
    {
        for (int x = 1; x <= size; ++x) {
            const int column = Point(x, 1);
            for (int y = 0; y < size; ++y)
                if (cell[column + y] == Cnst::Empty && near[column + y] > 0)
                    visit(column + y);
        }
    }

    // Points where side would make five.
    int FivePoints(int side, int* points, int most)
    {
        int n = 0;
        ForEachEmpty([&](int p) {
            if (n < most && Best(side, p) == Five)
                points[n++] = p;
        });
        return n;
    }

    // --- the threat solver -------------------------------------------------------------------

    bool VcfFailedBefore() const { return vcfFailed[hash & (vcfFailed.size() - 1)] == hash; }

    // Fours one after the other, each forcing the only reply, until a five or an open four.
    bool Vcf(int attacker, int depth, int* first)
    {
        ++nodes;
        if (OutOfTime())
            return false;
        const int defender = 3 - attacker;
        int points[4];
        if (FivePoints(attacker, points, 1) > 0) {
            if (first)
                *first = points[0];
            return true;
        }
        if (depth <= 0 || VcfFailedBefore())
            return false;
        // The defender's four must be met first; only a block that is itself a four goes on.
        const int defenderFives = FivePoints(defender, points, 2);
        if (defenderFives >= 2)
            return false;
        std::vector<int> fours;
        if (defenderFives == 1) {
            if (Best(attacker, points[0]) >= Four && Legal(points[0], attacker))
                fours.push_back(points[0]);
        } else {
            ForEachEmpty([&](int p) {
                if (Best(attacker, p) >= Four)
                    fours.push_back(p);
            });
        }
        if (defenderFives == 0)
            for (const int p : fours)
                if ((Count(attacker, p, Open4) > 0 || Count(attacker, p, Four) >= 2) && Legal(p, attacker)) {
                    if (first)
                        *first = p;
                    return true;
                }
        for (const int p : fours) {
            if (defenderFives == 0 && !Legal(p, attacker))
                continue;
            Make(p, attacker);
            int reply[2];
            const int threats = FivePoints(attacker, reply, 2);
            bool win = false;
            if (threats >= 2) {
                win = true;
            } else if (threats == 1) {
                const int block = reply[0];
                if (Best(defender, block) == Five) {
                    win = false; // the block is the defender's own five
                } else if (!Legal(block, defender)) {
                    win = true;
                } else {
                    Make(block, defender);
                    win = Vcf(attacker, depth - 1, nullptr);
                    Unmake(block);
                }
            }
            Unmake(p);
            if (win) {
                if (first)
                    *first = p;
                return true;
            }
            if (aborted)
                return false;
        }
        vcfFailed[hash & (vcfFailed.size() - 1)] = hash;
        return false;
    }

    // Threes as well as fours: every defence of each threat must still lose to a further one.
    bool Vct(int attacker, int depth, int vcfDepth, int* first)
    {
        if (Vcf(attacker, vcfDepth, first))
            return true;
        if (depth <= 0 || aborted)
            return false;
        const int defender = 3 - attacker;
        int points[2];
        if (FivePoints(defender, points, 1) > 0)
            return false;
        std::vector<int> threats;
        ForEachEmpty([&](int p) {
            if (Best(attacker, p) == Open3 || (Best(attacker, p) >= Four))
                threats.push_back(p);
        });
        std::sort(threats.begin(), threats.end(),
                  [&](int a, int b) { return value[attacker][a] > value[attacker][b]; });
        if (threats.size() > 10)
            threats.resize(10);
        for (const int p : threats) {
            if (!Legal(p, attacker))
                continue;
            Make(p, attacker);
            std::vector<int> defences;
            int fives[2];
            const int made = FivePoints(attacker, fives, 2);
            bool refuted = false;
            if (made >= 1) {
                defences.push_back(fives[0]);
            } else if (Vcf(defender, vcfDepth, nullptr)) {
                refuted = true;
            } else {
                bool threat = false;
                ForEachEmpty([&](int q) {
                    const Shape own = Best(attacker, q);
                    threat = threat || own == Open4;
                    if (own >= Four || Best(defender, q) >= Four)
                        defences.push_back(q);
                });
                refuted = !threat;
            }
            for (std::size_t i = 0; i < defences.size() && !refuted && !aborted; ++i) {
                const int q = defences[i];
                if (Best(defender, q) == Five) {
                    refuted = true;
                    break;
                }
                if (!Legal(q, defender))
                    continue;
                Make(q, defender);
                refuted = !Vct(attacker, depth - 1, vcfDepth, nullptr);
                Unmake(q);
            }
            Unmake(p);
            if (!refuted && !aborted && !defences.empty()) {
                if (first)
                    *first = p;
                return true;
            }
            if (aborted)
                return false;
        }
        return false;
    }

    // --- the search ----------------------------------------------------------------------------

    int Evaluate(int side) const
    {
        const int other = 3 - side;
        return total[side] * 5 / 4 - total[other];
    }

    // The moves worth searching for side, best first; empty when the position is decided, and
    // then `decided` holds its score.
    void Generate(int side, int ply, std::vector<TMove>& moves, int limit, bool& decided, int& score)
    {
        moves.clear();
        decided = false;
        const int other = 3 - side;
        int ownFive = 0;
        int otherFives[2];
        int otherFiveCount = 0;
        bool otherThreat = false;
        ForEachEmpty([&](int p) {
            const Shape own = Best(side, p);
            const Shape theirs = Best(other, p);
            if (own == Five)
                ownFive = p;
            if (theirs == Five && otherFiveCount < 2)
                otherFives[otherFiveCount++] = p;
            if (theirs == Open4 || (theirs == Four && Count(other, p, Four) + Count(other, p, Open3) >= 2))
                otherThreat = true;
        });
        if (ownFive) {
            decided = true;
            score = WinScore - ply;
            return;
        }
        if (otherFiveCount >= 2) {
            decided = true;
            score = -(WinScore - ply - 1);
            return;
        }
        if (otherFiveCount == 1) {
            if (Legal(otherFives[0], side))
                moves.push_back({otherFives[0], 0});
            else {
                decided = true;
                score = -(WinScore - ply - 1);
            }
            return;
        }
        ForEachEmpty([&](int p) {
            const Shape own = Best(side, p);
            if (otherThreat && own < Four && Best(other, p) < Four)
                return;
            moves.push_back({p, value[side][p] * 6 / 5 + value[other][p] + near[p]});
        });
        std::sort(moves.begin(), moves.end(),
                  [](const TMove& a, const TMove& b) { return a.order > b.order; });
        // A move that makes an open four wins: no answer stops both of its points.
        for (const TMove& m : moves) {
            if (m.order < 2500)
                break;
            if ((Count(side, m.point, Open4) > 0 || Count(side, m.point, Four) >= 2) &&
                Legal(m.point, side)) {
                decided = true;
                score = WinScore - ply - 2;
                moves.clear();
                return;
            }
        }
        std::vector<TMove> legal;
        for (const TMove& m : moves) {
            if (static_cast<int>(legal.size()) >= limit)
                break;
            if (Legal(m.point, side))
                legal.push_back(m);
        }
        moves.swap(legal);
        if (moves.empty()) {
            decided = true;
            score = 0;
        }
    }

    int Search(int side, int depth, int alpha, int beta, int ply)
    {
        ++nodes;
        if (OutOfTime())
            return 0;
        std::vector<TMove> moves;
        bool decided = false;
        int score = 0;
        Generate(side, ply, moves, ply < 4 ? 14 : 10, decided, score);
        if (decided)
            return score;
        const bool forced = moves.size() == 1;
        if (depth <= 0 && !forced)
            return Evaluate(side);
        if (ply >= 60)
            return Evaluate(side);

        TEntry& entry = transposition[hash & (transposition.size() - 1)];
        int hashMove = -1;
        if (entry.key == hash) {
            hashMove = entry.move;
            if (entry.depth >= depth) {
                int stored = entry.score;
                if (stored > WinThreshold)
                    stored -= ply;
                else if (stored < -WinThreshold)
                    stored += ply;
                if (entry.bound == 1 || (entry.bound == 2 && stored >= beta) ||
                    (entry.bound == 3 && stored <= alpha))
                    return stored;
            }
        }
        if (hashMove >= 0)
            for (std::size_t i = 1; i < moves.size(); ++i)
                if (moves[i].point == hashMove) {
                    std::rotate(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(i),
                                moves.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    break;
                }

        const int alphaBefore = alpha;
        const int nextDepth = forced ? depth : depth - 1;
        int best = -Infinity;
        int bestMove = moves.front().point;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const int p = moves[i].point;
            Make(p, side);
            int value2;
            if (i == 0) {
                value2 = -Search(3 - side, nextDepth, -beta, -alpha, ply + 1);
            } else {
                value2 = -Search(3 - side, nextDepth, -alpha - 1, -alpha, ply + 1);
                if (value2 > alpha && value2 < beta)
                    value2 = -Search(3 - side, nextDepth, -beta, -alpha, ply + 1);
            }
            Unmake(p);
            if (aborted)
                return 0;
            if (value2 > best) {
                best = value2;
                bestMove = p;
                if (value2 > alpha) {
                    alpha = value2;
                    if (alpha >= beta)
                        break;
                }
            }
        }
        int stored = best;
        if (stored > WinThreshold)
            stored += ply;
        else if (stored < -WinThreshold)
            stored -= ply;
        entry.key = hash;
        entry.score = stored;
        entry.move = static_cast<std::int16_t>(bestMove);
        entry.depth = static_cast<std::int8_t>(std::min(depth, 127));
        entry.bound = best <= alphaBefore ? 3 : best >= beta ? 2 : 1;
        return best;
    }
};

TMaster::TMaster() : state(std::make_unique<TState>())
{
    std::uint64_t seed = 0x5157u;
    for (int side = 0; side < 3; ++side)
        for (int p = 0; p < MaxCells; ++p)
            state->zobrist[side][p] = SplitMix(seed);
    state->transposition.resize(std::size_t{1} << TableBits);
    state->vcfFailed.assign(std::size_t{1} << 16, 0);
    state->Reset(15, Cnst::RuleSet::Freestyle, Cnst::PlayerStone);
}

TMaster::~TMaster() = default;

void TMaster::SetPosition(int size, const Cnst::Grid& board, Cnst::RuleSet rules, int black)
{
    TState& s = *state;
    s.Reset(std::clamp(size, Cnst::MinBoardSize, Cnst::MaxBoardSize), rules, black);
    for (int x = 1; x <= s.size; ++x)
        for (int y = 1; y <= s.size; ++y)
            if (board[x][y] == Cnst::PlayerStone || board[x][y] == Cnst::ComputerStone)
                s.Make(s.Point(x, y), board[x][y]);
    // Nothing carries over from the position before, so the same position and seed always
    // give the same move.
    std::fill(s.vcfFailed.begin(), s.vcfFailed.end(), 0);
    std::fill(s.transposition.begin(), s.transposition.end(), TEntry{});
}

std::int64_t TMaster::Nodes() const
{
    return state->nodes;
}

Cnst::Point TMaster::ForcedWin(int side, int depth, bool withThrees, std::int64_t maxNodes)
{
    TState& s = *state;
    s.nodes = 0;
    s.maxNodes = maxNodes;
    s.timed = false;
    s.aborted = false;
    int first = -1;
    const bool found = withThrees ? s.Vct(side, depth, 12, &first) : s.Vcf(side, depth, &first);
    if (!found || first < 0)
        return {};
    return {s.X(first), s.Y(first)};
}

TMaster::TResult TMaster::Choose(int side, const TLimits& limits, std::uint64_t seed)
{
    TState& s = *state;
    TResult result;
    s.nodes = 0;
    s.maxNodes = limits.maxNodes;
    s.aborted = false;
    s.random = seed | 1;
    const auto start = std::chrono::steady_clock::now();
    s.timed = limits.milliseconds > 0;
    s.deadline = start + std::chrono::milliseconds(std::max(1, limits.milliseconds));

    if (s.stones == 0) {
        const int centre = s.size / 2 + 1;
        result.move = {centre, centre};
        return result;
    }

    std::vector<TMove> moves;
    bool decided = false;
    int score = 0;
    s.Generate(side, 0, moves, 40, decided, score);
    if (decided) {
        // Either a five or an open four to play, or nothing but a lost position: the first
        // pass of the full list finds the move.
        std::vector<TMove> all;
        s.ForEachEmpty([&](int p) {
            if (s.Legal(p, side))
                all.push_back({p, s.Best(side, p) * 16 + s.value[side][p] + s.value[3 - side][p]});
        });
        if (all.empty()) {
            for (int x = 1; x <= s.size && all.empty(); ++x)
                for (int y = 1; y <= s.size && all.empty(); ++y)
                    if (s.cell[s.Point(x, y)] == Cnst::Empty && s.Legal(s.Point(x, y), side))
                        all.push_back({s.Point(x, y), 0});
            if (all.empty())
                return result;
        }
        std::sort(all.begin(), all.end(), [](const TMove& a, const TMove& b) { return a.order > b.order; });
        // The opponent's five must be blocked even when nothing saves the game.
        int fives[1];
        if (score < 0 && s.FivePoints(3 - side, fives, 1) > 0 && s.Legal(fives[0], side))
            all.front().point = fives[0];
        result.move = {s.X(all.front().point), s.Y(all.front().point)};
        result.score = score;
        result.forcedWin = score > WinThreshold;
        result.nodes = s.nodes;
        return result;
    }

    // A forced win by threats ends the game soonest; look for one within part of the budget.
    {
        const std::int64_t budget = limits.maxNodes > 0 ? limits.maxNodes / 4 : 0;
        const auto solverDeadline = start + std::chrono::milliseconds(std::max(1, limits.milliseconds / 4));
        const auto fullDeadline = s.deadline;
        s.deadline = solverDeadline;
        s.maxNodes = budget;
        int first = -1;
        bool found = s.Vcf(side, 16, &first);
        s.aborted = false;
        if (!found) {
            first = -1;
            found = s.Vct(side, 3, 10, &first);
            s.aborted = false;
        }
        s.deadline = fullDeadline;
        s.maxNodes = limits.maxNodes;
        if (found && first >= 0 && s.Legal(first, side)) {
            result.move = {s.X(first), s.Y(first)};
            result.score = WinScore / 2 + 1;
            result.forcedWin = true;
            result.nodes = s.nodes;
            return result;
        }
    }

    // Ties among equally promising moves are broken by the seed.
    for (TMove& m : moves)
        m.order = m.order * 8 + static_cast<int>(SplitMix(s.random) % 8);
    std::stable_sort(moves.begin(), moves.end(),
                     [](const TMove& a, const TMove& b) { return a.order > b.order; });
    if (moves.size() > 24)
        moves.resize(24);

    int bestMove = moves.front().point;
    int bestScore = -Infinity;
    std::vector<int> scores(moves.size(), -Infinity);
    for (int depth = 1; depth <= limits.maxDepth; ++depth) {
        int alpha = -Infinity;
        const int beta = Infinity;
        int iterationBest = -1;
        int iterationScore = -Infinity;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const int p = moves[i].point;
            s.Make(p, side);
            int value;
            if (i == 0) {
                value = -s.Search(3 - side, depth - 1, -beta, -alpha, 1);
            } else {
                value = -s.Search(3 - side, depth - 1, -alpha - 1, -alpha, 1);
                if (value > alpha && !s.aborted)
                    value = -s.Search(3 - side, depth - 1, -beta, -alpha, 1);
            }
            s.Unmake(p);
            if (s.aborted)
                break;
            scores[i] = value;
            if (value > iterationScore) {
                iterationScore = value;
                iterationBest = static_cast<int>(i);
                alpha = std::max(alpha, value);
            }
        }
        if (s.aborted && iterationBest < 0)
            break;
        if (iterationBest >= 0 && (!s.aborted || iterationScore >= bestScore)) {
            bestMove = moves[static_cast<std::size_t>(iterationBest)].point;
            bestScore = iterationScore;
            if (!s.aborted)
                result.depth = depth;
        }
        if (s.aborted || iterationScore > WinThreshold || iterationScore < -WinThreshold)
            break;
        // The next iteration starts from the best move of this one.
        const TMove chosen = moves[static_cast<std::size_t>(iterationBest)];
        moves.erase(moves.begin() + iterationBest);
        moves.insert(moves.begin(), chosen);
        scores.assign(moves.size(), -Infinity);
        if (limits.maxNodes == 0 && s.timed) {
            // A deeper iteration costs several times the one before: start it only when it can
            // plausibly finish.
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (elapsed * 3 > std::chrono::milliseconds(limits.milliseconds))
                break;
        }
    }
    // A move after which the opponent wins by fours alone is no move at all: the next ones in
    // the search's order are tried instead, in the time that is left.
    if (bestScore > -WinThreshold && bestScore < WinThreshold) {
        s.aborted = false;
        s.deadline = start + std::chrono::milliseconds(std::max(1, limits.milliseconds * 9 / 10));
        if (limits.maxNodes > 0)
            s.maxNodes = s.nodes + limits.maxNodes / 4;
        std::vector<int> tried{bestMove};
        for (const TMove& m : moves)
            if (m.point != bestMove && tried.size() < 8)
                tried.push_back(m.point);
        for (const int p : tried) {
            s.Make(p, side);
            const bool lost = s.Vcf(3 - side, 12, nullptr);
            s.Unmake(p);
            if (s.aborted)
                break;
            if (!lost) {
                bestMove = p;
                break;
            }
        }
    }
    result.move = {s.X(bestMove), s.Y(bestMove)};
    result.score = bestScore;
    result.nodes = s.nodes;
    return result;
}

namespace Cnst {

Point MasterMove(int side, int milliseconds)
{
    static TMaster master;
    master.SetPosition(BoardSize, Board, Rules, BlackStone());
    TMaster::TLimits limits;
    limits.milliseconds = milliseconds;
    const std::uint64_t seed = static_cast<std::uint64_t>(RandomBelow(1 << 30));
    return master.Choose(side, limits, seed).move;
}

} // namespace Cnst
