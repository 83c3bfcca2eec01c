#include "GameRules.h"

#include "SkillLevels.h"

#include <algorithm>
#include <numeric>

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
