// The Master's threat solver: wins forced by fours alone, or by threes and fours.
#include "MasterState.h"

#include <algorithm>

using namespace MasterCore;

// Depth-first search in which the attacker may play only fours, so the defender has at most one
// answer to each. Vct calls it first for the attacker, then for the defender to see whether a
// three leaves time for a counter-win, and ForcedWin starts either search. All of them play on the
// one shared board, so each Make is undone before a return. A false result means no win was found
// within the limits, and once aborted is set it says nothing about the position.
bool TMaster::TState::Vcf(int attacker, int depth, int* first)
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
    // An open four or a double four leaves two cells that complete a five, and one reply cannot
    // fill both, so no search is needed. This holds only while the defender has no five of their
    // own to play.
    if (defenderFives == 0)
        for (const int p : fours)
            if ((Count(attacker, p, Open4) > 0 || Count(attacker, p, Four) >= 2) && Legal(p, attacker)) {
                if (first)
                    *first = p;
                return true;
            }
    for (const int p : fours) {
        // With one defender five, the single candidate already passed Legal when it was listed.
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
                // The only blocking cell is forbidden to the defender, so the four cannot be
                // stopped.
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
        // Leaves before the store below, so an interrupted search is not recorded as a failure.
        if (aborted)
            return false;
    }
    // The mask picks a valid slot only if the table size is a power of two; a newer position
    // overwrites an older one there.
    vcfFailed[hash & (vcfFailed.size() - 1)] = hash;
    return false;
}

bool TMaster::TState::Vct(int attacker, int depth, int vcfDepth, int* first)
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
    // Only the ten highest-valued moves are tried, so a false result does not prove that no win
    // exists.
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
            // A three counts only if it threatens an open four next. The replies to try are the
            // cells where either side would make a four or better.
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
        // One surviving defence refutes p: with three replies, all three must lose. Illegal
        // replies are skipped and so cannot refute.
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

Cnst::Point TMaster::ForcedWin(int side, int depth, bool withThrees, std::int64_t maxNodes)
{
    TState& s = *state;
    s.nodes = 0;
    s.maxNodes = maxNodes;
    s.timed = false;
    s.aborted = false;
    int first = -1;
    // In the search with threes, depth limits the threats, while each search by fours inside it
    // gets its own limit of 12.
    const bool found = withThrees ? s.Vct(side, depth, 12, &first) : s.Vcf(side, depth, &first);
    if (!found || first < 0)
        return {};
    return {s.X(first), s.Y(first)};
}
