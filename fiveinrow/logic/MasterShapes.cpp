// The Master's pattern tables: what a stone makes along one line, from the ten cells around it,
// and what a point is worth from the shapes of its four lines.
#include "MasterState.h"

#include <algorithm>

namespace MasterCore {

// Classifies all the patterns up front, so that play needs only a lookup. Each key holds ten
// base-3 digits, nearest the low end for j = 0: 0 empty, 1 own, 2 blocked. Key 5 is 2 + 1 * 3, a
// block at j = 0 and an own stone at j = 1.
TShapeTable::TShapeTable(bool exactFive) : exact(exactFive)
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

// The inverse of the constructor's decoding. TState::ShapeKey must keep the same digit order, or
// its lookups would hit other patterns.
int TShapeTable::Encode(const std::array<std::uint8_t, 11>& line)
{
    int key = 0;
    for (int j = 10; j >= 0; --j)
        if (j != 5)
            key = key * 3 + line[j];
    return key;
}

bool TShapeTable::MakesFive(const std::array<std::uint8_t, 11>& line) const
{
    int run = 1;
    for (int j = 4; j >= 0 && line[j] == 1; --j)
        ++run;
    for (int j = 6; j <= 10 && line[j] == 1; ++j)
        ++run;
    return Cnst::RunWins(run, exact);
}

// Works by recursion on one more own stone, with memo holding the patterns already known. It ends
// because each step fills an empty cell. The line is scratch space, and each trial stone is
// removed again.
Shape TShapeTable::Classify(std::array<std::uint8_t, 11>& line)
{
    const int key = Encode(line);
    if (memo[key] != 0xff)
        return static_cast<Shape>(memo[key]);
    Shape result = None;
    if (MakesFive(line)) {
        result = Five;
    } else {
        int fivePoints = 0;
        // Cells 0 and 10 are skipped: a five through the middle spans at most 1 to 9. They still
        // count in MakesFive, where they can turn a run into six.
        for (int j = 1; j <= 9; ++j) {
            if (j == 5 || line[j] != 0)
                continue;
            line[j] = 1;
            fivePoints += MakesFive(line) ? 1 : 0;
            line[j] = 0;
        }
        // Own stones on 4 to 7 with 3 and 8 empty give two points, an Open4; with 3 blocked, only
        // a Four.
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
                // Relies on Shape being declared weakest first.
                result = std::max(result, weaker);
            }
        }
    }
    memo[key] = result;
    return result;
}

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

// Combinations that win outright get fixed values far above the sum of their parts: a Four with an
// Open3 is 1500, not 420. Generate relies on 2500 as the floor for an open four or double four.
// Otherwise the lines add up, so a Three and an Open2 give 85.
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

} // namespace MasterCore
