#pragma once

// The Master's insides, shared by the files that make up the class: its pattern tables, its
// board with the shapes kept up to date stone by stone, the threat solver and the search.
#include "Master.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace MasterCore {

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
    explicit TShapeTable(bool exactFive);

    Shape operator[](int key) const { return shapes[key]; }

private:
    static int Encode(const std::array<std::uint8_t, 11>& line);
    bool MakesFive(const std::array<std::uint8_t, 11>& line) const;
    Shape Classify(std::array<std::uint8_t, 11>& line);

    bool exact;
    std::array<std::uint8_t, PatternKeys> memo;
    std::array<Shape, PatternKeys> shapes;
};

// The table of the sides that win with five or more, and of those that need exactly five.
const TShapeTable& FreeTable();
const TShapeTable& ExactTable();

// What a point is worth to a side, from the shapes a stone there makes in its four lines.
int PointValue(const std::uint8_t* shapes);

struct TEntry
{
    std::uint64_t key = 0;
    std::int32_t score = 0;
    std::int16_t move = 0;
    std::int8_t depth = -1;
    std::uint8_t bound = 0; // 1 exact, 2 lower, 3 upper
};

constexpr int TableBits = 20;

// The next number of a small, fast generator: Zobrist keys and the seed's tie-breaks.
std::uint64_t SplitMix(std::uint64_t& state);

struct TMove
{
    int point;
    int order;
};

} // namespace MasterCore

struct TMaster::TState
{
    int size = 15;
    int stride = 15 + 2 * MasterCore::Pad;
    Cnst::RuleSet rules = Cnst::RuleSet::Freestyle;
    int black = Cnst::PlayerStone;
    int offset[4] = {};
    const MasterCore::TShapeTable* table[3] = {};
    std::uint8_t cell[MasterCore::MaxCells];
    Cnst::Grid grid; // the same stones in the game's layout, for the exact renju checks
    std::uint8_t shape[3][MasterCore::MaxCells][4];
    int value[3][MasterCore::MaxCells];
    int total[3] = {};
    std::uint8_t near[MasterCore::MaxCells];
    std::uint64_t zobrist[3][MasterCore::MaxCells];
    std::uint64_t hash = 0;
    int stones = 0;
    std::vector<MasterCore::TEntry> transposition;
    std::vector<std::uint64_t> vcfFailed;

    std::int64_t nodes = 0;
    std::int64_t maxNodes = 0;
    std::chrono::steady_clock::time_point deadline;
    bool timed = false;
    bool aborted = false;
    std::uint64_t random = 1;

    int Point(int x, int y) const { return (x + MasterCore::Pad - 1) * stride + (y + MasterCore::Pad - 1); }
    int X(int p) const { return p / stride - MasterCore::Pad + 1; }
    int Y(int p) const { return p % stride - MasterCore::Pad + 1; }

    void Reset(int boardSize, Cnst::RuleSet ruleSet, int blackStone);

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

    void Refresh(int p);

    // The shapes of the points whose lines pass through p, after p changed.
    void UpdateAround(int p);

    void Mark(int p, int delta);

    void Make(int p, int side);

    void Unmake(int p);

    MasterCore::Shape Best(int side, int p) const
    {
        const std::uint8_t* s = shape[side][p];
        return static_cast<MasterCore::Shape>(std::max({s[0], s[1], s[2], s[3]}));
    }

    int Count(int side, int p, MasterCore::Shape wanted) const
    {
        int n = 0;
        for (int d = 0; d < 4; ++d)
            n += shape[side][p][d] == wanted ? 1 : 0;
        return n;
    }

    // A stone of side on p is allowed: only black under renju has forbidden points, and an
    // exact five is never one of them.
    bool Legal(int p, int side);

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
    int FivePoints(int side, int* points, int most);

    // --- the threat solver -------------------------------------------------------------------

    bool VcfFailedBefore() const { return vcfFailed[hash & (vcfFailed.size() - 1)] == hash; }

    // Fours one after the other, each forcing the only reply, until a five or an open four.
    bool Vcf(int attacker, int depth, int* first);

    // Threes as well as fours: every defence of each threat must still lose to a further one.
    bool Vct(int attacker, int depth, int vcfDepth, int* first);

    // --- the search ----------------------------------------------------------------------------

    int Evaluate(int side) const;

    // The moves worth searching for side, best first; empty when the position is decided, and
    // then `score` holds its value and `decisive` the move that decides it (0 when none does).
    void Generate(int side, int ply, std::vector<MasterCore::TMove>& moves, int limit, bool& decided,
                  int& score, int& decisive);

    int Search(int side, int depth, int alpha, int beta, int ply);
};
