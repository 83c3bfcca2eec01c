#include "HighScores.h"

#include "ResourcePath.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <ctime>

std::string PlayerName;

namespace {

// Characters, not bytes: a name is cut where the player sees a letter end.
constexpr int shownNameLength = 13;
constexpr std::size_t rowsShown = 10;

struct TLevelName
{
    std::string_view level;
    std::string_view name;
};

constexpr std::array<TLevelName, 3> levelNames = {{{"1", "Amateur"}, {"2", "Artist"}, {"3", "Maestro"}}};

std::string_view LevelName(std::string_view level)
{
    for (const TLevelName& entry : levelNames)
        if (entry.level == level)
            return entry.name;
    return {};
}

bool IsLevelName(std::string_view name)
{
    return std::any_of(levelNames.begin(), levelNames.end(),
                       [name](const TLevelName& entry) { return entry.name == name; });
}

std::string TodayDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return ScoreDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace

std::filesystem::path TableFilePath()
{
    return PlayerFilePath("table.dat");
}

std::string ScoreDate(int year, int month, int day)
{
    return std::to_string(year) + '-' + std::to_string(month) + '-' + std::to_string(day);
}

std::string ProposePlayerName(std::string_view level, const std::filesystem::path& path)
{
    std::string name = PlayerName;
    if (name.empty()) {
        TScoresTable table;
        table.Load(path);
        const auto best = std::find_if(table.records.rbegin(), table.records.rend(),
                                       [level](const auto& entry) { return entry.second.level == level; });
        if (best != table.records.rend())
            name = best->second.name;
    }
    if (name.empty() || IsLevelName(name))
        name = LevelName(level);
    PlayerName = name;
    return name;
}

void RecordScore(std::string_view name, int score, std::string_view level, const std::filesystem::path& path)
{
    std::string safeName(name);
    std::replace_if(
        safeName.begin(), safeName.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    PlayerName = safeName;
    TScoresTable table;
    table.Load(path);
    table.AddLine(TodayDate() + '\t' + safeName + '\t' + std::string(level) + '\t' + std::to_string(score));
    table.Save(path);
}

std::vector<TScoreRow> ReadTopTen(TScoresTable& table, std::string_view level,
                                  const std::filesystem::path& path)
{
    table.Load(path);
    return TopTen(table, level);
}

std::vector<TScoreRow> TopTen(const TScoresTable& table, std::string_view level)
{
    std::vector<TScoreRow> rows;
    for (auto it = table.records.rbegin(); it != table.records.rend() && rows.size() < rowsShown; ++it)
        if (it->second.level == level)
            rows.push_back({std::string(Utf8Prefix(it->second.name, shownNameLength)), it->first});
    return rows;
}

void ClearLevel(std::string_view level, const std::filesystem::path& path)
{
    TScoresTable table;
    table.Load(path);
    table.RemoveLevel(level);
    table.Save(path);
}
