/*
 * Carries out the changes and queries on the scores file. A change runs under the folder's lock
 * through ChangeLockedTable, which loads the table, copies a damaged file aside, applies a
 * callback and saves. RecordScore falls back to a pending file while the folder is busy, and
 * MergePendingScores later moves such records into the table. The top-ten lists only load and
 * filter, without taking the lock here. PlayerName is shared state that both RecordScore and
 * ProposePlayerName set.
 */
#include "HighScores.h"

#include "ResourcePath.h"
#include "SealedFile.h"
#include "SkillLevels.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>
#include <vector>

std::string PlayerName;

namespace {

// Characters, not bytes: a name is cut where the player sees a letter end.
constexpr int shownNameLength = 13;
constexpr std::size_t rowsShown = 10;

std::string_view LevelName(std::string_view level)
{
    for (const TSkillLevelName& entry : skillLevelNames)
        if (entry.number == level)
            return entry.name;
    return {};
}

bool IsLevelName(std::string_view name)
{
    return std::any_of(skillLevelNames.begin(), skillLevelNames.end(),
                       [name](const TSkillLevelName& entry) { return entry.name == name; });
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
    // tm_year counts from 1900 and tm_mon from 0: 107, 2 and 5 give 2007-3-5.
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
        // Records are ordered by rising score, so the first match from the back is the level's
        // best.
        const auto best = std::find_if(table.records.rbegin(), table.records.rend(),
                                       [level](const auto& entry) { return entry.second.level == level; });
        if (best != table.records.rend())
            name = best->second.name;
    }
    // A level's name counts as no name, so a proposal made for one level does not carry over to a
    // game on another.
    if (name.empty() || IsLevelName(name))
        name = LevelName(level);
    PlayerName = name;
    return name;
}

std::filesystem::path KeepDamagedTable(const std::filesystem::path& path, std::error_code& reason)
{
    for (int number = 1; number < 1000; ++number) {
        std::filesystem::path aside = path;
        aside += number == 1 ? ".damaged" : ".damaged." + std::to_string(number);
        std::error_code error;
        // symlink_status does not follow links, so a link whose target is gone also counts as a
        // taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
            continue;
        // A copy, not a move: should the new table not be written after all, the old
        // one is still where the game looks for it.
        std::filesystem::copy_file(path, aside, error);
        if (!error)
            return aside;
        reason = error;
        return {};
    }
    reason = std::make_error_code(std::errc::file_exists);
    return {};
}

std::filesystem::path PendingScoresPath(const std::filesystem::path& path)
{
    std::filesystem::path pending = path;
    pending += ".pending";
    return pending;
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    // A bare file name has an empty parent path; the folder to lock is then the current one.
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Reads the table for a change, lets change do it, and writes it back, as RecordScore
// says. The caller holds the folder's lock.
template <typename TChange> TTableChange ChangeLockedTable(const std::filesystem::path& path, TChange change)
{
    // A missing file goes on with an empty table, so the save creates it. An unreadable file, or a
    // damaged one that could not be copied, returns before change runs, since saving would replace
    // records that are still on disk.
    TTableChange outcome;
    if (LeadsToNullDevice(path)) {
        outcome.reason = TFileRefusal::notKept;
        return outcome;
    }
    TScoresTable table;
    const TTableRead read = table.LoadForChange(path, &outcome.reason);
    if (read == TTableRead::unreadable) {
        outcome.unreadable = true;
        return outcome;
    }
    if (read == TTableRead::damaged) {
        outcome.keptAside = KeepDamagedTable(path, outcome.reason);
        if (outcome.keptAside.empty())
            return outcome;
    }
    change(table);
    outcome.written = table.Save(path, &outcome.reason);
    return outcome;
}

template <typename TChange> TTableChange ChangeTable(const std::filesystem::path& path, TChange change)
{
    const TFolderLock lock(FolderOf(path));
    if (lock.Failure()) {
        TTableChange outcome;
        outcome.reason = lock.Failure();
        return outcome;
    }
    return ChangeLockedTable(path, change);
}

} // namespace

TTableChange RecordScore(std::string_view name, int score, std::string_view level,
                         const std::filesystem::path& path)
{
    std::string safeName(name);
    std::replace_if(
        safeName.begin(), safeName.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    // Set before any file work, so the name is offered again even when the record cannot be saved.
    PlayerName = safeName;
    const std::string line =
        TodayDate() + '\t' + safeName + '\t' + std::string(level) + '\t' + std::to_string(score);
    const TFolderLock lock(FolderOf(path));
    if (lock.Failure() != TFileRefusal::folderBusy)
        return ChangeTable(path, [&line](TScoresTable& table) { table.AddLine(line); });
    // Waiting on would hold up the player, and writing without the lock would lose this
    // record or the other copy's: it is kept beside the table until the next start.
    TTableChange outcome;
    if (LeadsToNullDevice(path)) {
        outcome.reason = TFileRefusal::notKept;
        return outcome;
    }
    // A table of this one record gives the pending file the same text form as the scores file, so
    // MergePendingScores can read it with AddText.
    TScoresTable table;
    table.AddLine(line);
    std::error_code failure;
    outcome.pending =
        AddFileBytes(PendingScoresPath(path), SealText(BuiltInFileKey(), table.Text()), failure);
    // Even when the pending file was written, the busy folder is reported as the reason, because
    // the record is not in the table yet.
    outcome.reason = outcome.pending.empty() ? failure : lock.Failure();
    return outcome;
}

TTableChange MergePendingScores(const std::filesystem::path& path)
{
    const std::filesystem::path first = PendingScoresPath(path);
    const TFolderLock lock(FolderOf(path));
    RemoveStaleAddedTemporaries(first);
    TTableChange outcome;
    if (lock.Failure()) {
        outcome.reason = lock.Failure();
        return outcome;
    }
    std::vector<std::filesystem::path> merged;
    std::vector<std::string> texts;
    for (const std::filesystem::path& file : AddedFiles(first)) {
        std::string text;
        if (UnsealFile(file, BuiltInFileKey(), text) != SealState::intact)
            continue;
        merged.push_back(file);
        texts.push_back(std::move(text));
    }
    if (merged.empty())
        return outcome;
    int added = 0;
    // ChangeLockedTable, not ChangeTable, because the lock is already held. AddText returns no
    // count, so the gain comes from Count(): going from 12 to 15 records adds 3. That is before
    // Text() applies its limit per name and level.
    outcome = ChangeLockedTable(path, [&texts, &added](TScoresTable& table) {
        for (const std::string& text : texts) {
            const int before = table.Count();
            table.AddText(TScoresTable::WholeRecords(text));
            added += table.Count() - before;
        }
    });
    if (!outcome.written)
        return outcome;
    outcome.merged = added;
    // The files go only after the save; removing them first would lose their records if the save
    // failed.
    for (const std::filesystem::path& file : merged) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    return outcome;
}

std::vector<TScoreRow> ReadTopTen(TScoresTable& table, std::string_view level,
                                  const std::filesystem::path& path)
{
    // Load does not empty the table first, so records it already holds are ranked as well.
    table.Load(path);
    return TopTen(table, level);
}

std::vector<TScoreRow> TopTen(const TScoresTable& table, std::string_view level)
{
    std::vector<TScoreRow> rows;
    // Only rows of this level count towards the ten, so the search goes on past better scores of
    // other levels.
    for (auto it = table.records.rbegin(); it != table.records.rend() && rows.size() < rowsShown; ++it)
        if (it->second.level == level)
            rows.push_back({std::string(Utf8Prefix(it->second.name, shownNameLength)), it->first});
    return rows;
}

TTableChange ClearLevel(std::string_view level, const std::filesystem::path& path)
{
    return ChangeTable(path, [level](TScoresTable& table) { table.RemoveLevel(level); });
}
