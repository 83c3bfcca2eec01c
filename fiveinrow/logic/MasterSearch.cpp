// The Master's search: the moves worth trying, a principal-variation search over them with a
// transposition table, and the choice of a move deepened step by step within its budget.
#include "MasterState.h"

#include <algorithm>
#include <chrono>

using namespace MasterCore;

// Scored for the side to move, as the negated calls in Search need, with a quarter extra for
// having the move: totals of 400 each give 500 - 400 = 100.
int TMaster::TState::Evaluate(int side) const
{
    const int other = 3 - side;
    return total[side] * 5 / 4 - total[other];
}

// Settles the position by rule where it can, in order of urgency: own five, the opponent's fives,
// then an own open four or double four. Only what is left becomes a sorted list. The order
// matters, because each later test relies on the earlier threats being absent.
void TMaster::TState::Generate(int side, int ply, std::vector<TMove>& moves, int limit, bool& decided,
                               int& score, int& decisive)
{
    moves.clear();
    decided = false;
    decisive = 0;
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
        // The opponent's next stone here would make an open four, a double four or a four with an
        // open three.
        if (theirs == Open4 || (theirs == Four && Count(other, p, Four) + Count(other, p, Open3) >= 2))
            otherThreat = true;
    });
    if (ownFive) {
        decided = true;
        score = WinScore - ply;
        decisive = ownFive;
        return;
    }
    // One stone cannot block two fives, so the opponent wins on the next ply: at ply 3 the score
    // is -999996. A block is still offered as the decisive move if it is legal.
    if (otherFiveCount >= 2) {
        decided = true;
        score = -(WinScore - ply - 1);
        decisive = Legal(otherFives[0], side) ? otherFives[0] : 0;
        return;
    }
    // A single reply is left, and Search recognises it by the list's length of one.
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
        // Against such a threat, only points where either side would make a four or better are
        // kept.
        if (otherThreat && own < Four && Best(other, p) < Four)
            return;
        moves.push_back({p, value[side][p] * 6 / 5 + value[other][p] + near[p]});
    });
    std::sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) { return a.order > b.order; });
    // A move that makes an open four wins: no answer stops both of its points.
    for (const TMove& m : moves) {
        // PointValue gives an open four or double four at least 2500, which the 6/5 weight lifts
        // to 3000, so no such move can lie beyond this point in the sorted list.
        if (m.order < 2500)
            break;
        if ((Count(side, m.point, Open4) > 0 || Count(side, m.point, Four) >= 2) && Legal(m.point, side)) {
            decided = true;
            // The five falls two plies later: this stone, a reply, then the five.
            score = WinScore - ply - 2;
            decisive = m.point;
            moves.clear();
            return;
        }
    }
    std::vector<TMove> legal;
    for (const TMove& m : moves) {
        // Legality is tested after sorting and only until the limit is filled, which spares the
        // costly renju check on weak moves. Forbidden points don't use up the limit.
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

// Negamax with a principal variation: the score is for side, and a child's score is negated with
// its window swapped. Once aborted is set the returned 0 means nothing, so callers must test the
// flag before using it.
int TMaster::TState::Search(int side, int depth, int alpha, int beta, int ply)
{
    ++nodes;
    if (OutOfTime())
        return 0;
    std::vector<TMove> moves;
    bool decided = false;
    int score = 0;
    int decisive = 0;
    Generate(side, ply, moves, ply < 4 ? 14 : 10, decided, score, decisive);
    if (decided)
        return score;
    // A forced block costs no depth, so a line of fours is followed past the nominal horizon; the
    // ply limit below ends such a run.
    const bool forced = moves.size() == 1;
    if (depth <= 0 && !forced)
        return Evaluate(side);
    if (ply >= 60)
        return Evaluate(side);

    // The low bits of the hash pick the slot and the full key confirms it. Side to move isn't
    // hashed: from one root, the same stones imply the same side.
    TEntry& entry = transposition[hash & (transposition.size() - 1)];
    int hashMove = -1;
    if (entry.key == hash) {
        hashMove = entry.move;
        if (entry.depth >= depth) {
            int stored = entry.score;
            // Forced scores are stored as distance from this position, not from the root. A win
            // worth 999992 found at ply 5 is stored as 999997 and reads back at ply 5 as 999992.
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
                // Brings the remembered move to the front and keeps the others in order: with i =
                // 2, a b c d becomes c a b d.
                std::rotate(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(i),
                            moves.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                break;
            }

    // Kept because alpha rises in the loop, while the bound stored at the end depends on the
    // window as it was on entry.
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
            // Later moves only have to be shown no better than alpha, so a window one point wide
            // is enough. The full search is repeated only if the result lands strictly between
            // alpha and beta.
            value2 = -Search(3 - side, nextDepth, -alpha - 1, -alpha, ply + 1);
            if (value2 > alpha && value2 < beta)
                value2 = -Search(3 - side, nextDepth, -beta, -alpha, ply + 1);
        }
        // The stone comes off before the abort test, so the board is whole again however the
        // search ends.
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
    // At or below the original alpha the score is an upper bound, at or above beta a lower one,
    // and in between exact.
    entry.bound = best <= alphaBefore ? 3 : best >= beta ? 2 : 1;
    return best;
}

// Tries the cheapest answers first: the centre of an empty board, a position Generate decides, a
// win by threats, and only then the deepening search, whose choice is checked against a reply by
// fours.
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
        // On a board of 15 this is 15 / 2 + 1 = 8. ForEachEmpty would find nothing here, as it
        // visits only points near a stone.
        const int centre = s.size / 2 + 1;
        result.move = {centre, centre};
        return result;
    }

    std::vector<TMove> moves;
    bool decided = false;
    int score = 0;
    int decisive = 0;
    s.Generate(side, 0, moves, 40, decided, score, decisive);
    if (decided && decisive != 0) {
        result.move = {s.X(decisive), s.Y(decisive)};
        result.score = score;
        result.forcedWin = score > WinThreshold;
        result.nodes = s.nodes;
        return result;
    }
    if (decided) {
        // Nothing but a lost position, or no move to search: the likeliest move of the full list,
        // the opponent's five blocked first.
        std::vector<TMove> all;
        s.ForEachEmpty([&](int p) {
            if (s.Legal(p, side))
                all.push_back({p, s.Best(side, p) * 16 + s.value[side][p] + s.value[3 - side][p]});
        });
        // No legal point lies near a stone, so the whole board is scanned. If that fails too, the
        // move stays (0, 0).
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
        // The flag stays set once raised, and would stop whatever search runs next.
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
            // Just past WinThreshold, so it reads as forced without claiming a length.
            result.score = WinScore / 2 + 1;
            result.forcedWin = true;
            result.nodes = s.nodes;
            return result;
        }
    }

    // Ties among equally promising moves are broken by the seed.
    for (TMove& m : moves)
        m.order = m.order * 8 + static_cast<int>(SplitMix(s.random) % 8);
    // Multiplying by 8 leaves room for the random 0 to 7 without upsetting unequal moves: order
    // 100 becomes 800 to 807, and 101 becomes 808 to 815.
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
        // No root move was finished at this depth, so the previous depth's choice stands.
        if (s.aborted && iterationBest < 0)
            break;
        // The previous best is searched first, so even a cut-off iteration has rescored it. Its
        // result is taken only if it is no worse than before, and the depth isn't counted as
        // completed.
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
        // Searching the best move first gives a high alpha early, which lets the narrow windows
        // reject the rest.
        moves.insert(moves.begin(), chosen);
        scores.assign(moves.size(), -Infinity);
        // Under a node bound the clock is left out of this decision, to keep the search
        // repeatable.
        if (limits.maxNodes == 0 && s.timed) {
            // A deeper iteration costs several times the one before: start it only when it can
            // plausibly finish.
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // With 350 ms, no new depth starts after about 117 ms.
            if (elapsed * 3 > std::chrono::milliseconds(limits.milliseconds))
                break;
        }
    }
    // A move after which the opponent wins by fours alone is no move at all: the next ones in
    // the search's order are tried instead, in the time that is left.
    if (bestScore > -WinThreshold && bestScore < WinThreshold) {
        s.aborted = false;
        s.deadline = start + std::chrono::milliseconds(std::max(1, limits.milliseconds * 9 / 10));
        // The main search may have used up its nodes, so the check gets a further quarter;
        // otherwise it would abort at once.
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
            // An unfinished solver run proves nothing, so the current choice is kept. It also
            // stands if every move tried loses.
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
