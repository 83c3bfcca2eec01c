/*
 * Builds the rules value a game starts with, from a skill level or from a hand-made board's
 * design, and works out how short the misfire interval may get. Both builders set pushLinesFrom
 * one above the full number of colours, so a push brings at least one line even with every colour
 * in play.
 */
#include "GameRules.h"

#include "BoardFile.h"
#include "SkillLevels.h"

#include <algorithm>
#include <numeric>
#include <set>

int TGameRules::IntervalFor(int colourCount) const
{
    return std::max(colourCount - intervalCut, 1);
}

TGameRules EndlessRules(int level)
{
    level = std::clamp(level, 0, skillLevelCount - 1);
    TGameRules rules;
    rules.colours.resize(Board::colourTotal);
    std::iota(rules.colours.begin(), rules.colours.end(), 0);
    rules.fillLines = 9;
    rules.firstInterval = Board::colourTotal - 2 * level;
    rules.tightens = true;
    rules.intervalCut = 2 * level;
    rules.pushLinesFrom = Board::colourTotal + 1;
    return rules;
}

TGameRules BoardRules(const TBoardDesign& design)
{
    TGameRules rules;
    // The set drops repeats and sorts, so the colour list comes out ascending; empty cells (-1)
    // are skipped.
    std::set<int> colours;
    for (const int colour : design.cells)
        if (colour >= 0 && colour < Board::colourTotal)
            colours.insert(colour);
    for (const int colour : design.drops)
        if (colour >= 0 && colour < Board::colourTotal)
            colours.insert(colour);
    rules.colours.assign(colours.begin(), colours.end());
    rules.board = design.cells;
    rules.drops = design.drops;
    rules.firstInterval = std::max(design.penalty, 0);
    rules.tightens = false;
    rules.pushLinesFrom = Board::colourTotal + 1;
    return rules;
}
