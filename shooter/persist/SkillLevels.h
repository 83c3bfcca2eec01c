#pragma once

#include <array>

// The endless game's skill levels as players see them: the number the score tables and the
// level sign go by, and the level's name. The rules of each level are the rules model's.
struct TSkillLevelName
{
    const char* number;
    const char* name;
};

inline constexpr std::array<TSkillLevelName, 3> skillLevelNames{
    {{"1", "Amateur"}, {"2", "Artist"}, {"3", "Maestro"}}};
inline constexpr int skillLevelCount = static_cast<int>(skillLevelNames.size());
