/*
 * Keeps the fewest shots per board in a map and turns it into text and back. Results read by
 * AddText or found in the file by Save enter through RecordClear, which checks them and keeps the
 * lower number. TScoresTable serves here only for its sealed reading and writing, and damaged
 * files are copied aside by KeepDamagedTable.
 */
#include "JourneyProgress.h"

#include "HighScores.h"
#include "ResourcePath.h"
#include "ScoresTable.h"
#include "SealedFile.h"
#include "TextNumber.h"

#include <algorithm>

namespace {

// A key holds neither a tab nor a line end, which would break its line.
bool UsableKey(const std::string& key)
{
    return !key.empty() && key.find_first_of("\t\r\n") == std::string::npos;
}

} // namespace

std::filesystem::path TJourneyProgress::DefaultPath()
{
    return PlayerFilePath("journeys.dat");
}

std::string TJourneyProgress::Text() const
{
    std::string text;
    for (const auto& [key, shots] : best)
        text += key + '\t' + std::to_string(shots) + '\n';
    return text;
}

bool TJourneyProgress::AddText(std::string_view text)
{
    bool whole = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its end was cut short.
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t tab = line.find('\t');
        const std::string_view number =
            tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        // At most six digits keep the number within an int: 999999 passes, 1000000 does not. A
        // line without a tab has an empty number and fails here too.
        const bool digits =
            !number.empty() && number.size() <= 6 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        const std::string key(line.substr(0, tab == std::string_view::npos ? 0 : tab));
        if (!digits || !UsableKey(key) || TextToInt(number) < 1) {
            // A bad line is skipped and the later ones are still read.
            whole = false;
            continue;
        }
        RecordClear(key, TextToInt(number));
    }
    return whole;
}

std::optional<int> TJourneyProgress::BestShots(const std::string& key) const
{
    const auto found = best.find(key);
    return found == best.end() ? std::nullopt : std::optional<int>(found->second);
}

bool TJourneyProgress::RecordClear(const std::string& key, int shots)
{
    if (!UsableKey(key) || shots < 1)
        return false;
    // try_emplace leaves an existing entry alone: after 12 shots, 9 replaces it and returns true,
    // and a second 9 returns false.
    const auto [at, added] = best.try_emplace(key, shots);
    if (added)
        return true;
    if (shots >= at->second)
        return false;
    at->second = shots;
    return true;
}

TJourneyProgress::TLoad TJourneyProgress::Load(const std::filesystem::path& path)
{
    TLoad load;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return load;
    std::string text;
    const bool intact = TScoresTable().ReadText(path, text);
    // What deciphers of a damaged file is only trusted line by line.
    const bool whole = AddText(text);
    if (!intact || !whole) {
        load.damaged = true;
        std::error_code reason;
        load.keptAside = KeepDamagedTable(path, reason);
    }
    return load;
}

bool TJourneyProgress::Save(const std::filesystem::path& path, std::error_code* reason)
{
    // Covers both the reading and the writing, so that another copy cannot save in between and
    // have its results overwritten.
    const TFolderLock lock(path.parent_path());
    if (!lock.Held() && lock.Failure()) {
        if (reason)
            *reason = lock.Failure();
        return false;
    }
    TJourneyProgress stored;
    stored.Load(path);
    // The merge also changes this object: with 12 shots here and 9 in the file, both end up with
    // 9.
    for (const auto& [key, shots] : stored.best)
        RecordClear(key, shots);
    return TScoresTable().WriteText(path, Text(), reason);
}
