/*
 * Holds score records ordered by score and turns them into the sealed file's text and back. Load
 * takes whatever text it gets, while LoadForChange tells apart a missing, unreadable, damaged and
 * whole file so that its caller can decide whether to write back. AddText and AddLine place equal
 * scores differently, and Text, which walks from the back, relies on both to list the newest
 * first.
 */
#include "ScoresTable.h"

#include "SealedFile.h"
#include "TextNumber.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr int recordsPerGroup = 10;

} // namespace

TScoresTable::TScoresTable() : key(BuiltInFileKey()) {}

bool TScoresTable::ReadText(const std::filesystem::path& path, std::string& text) const
{
    return ReadSealedFile(path, key, text);
}

bool TScoresTable::WriteText(const std::filesystem::path& path, std::string_view text,
                             std::error_code* reason) const
{
    return WriteSealedFile(path, key, text, reason);
}

TTableRead TScoresTable::LoadForChange(const std::filesystem::path& path, std::error_code* reason)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error)))
        return TTableRead::missing;
    // Read once, so that the check and the recovery work on the same bytes.
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, reason))
        return TTableRead::unreadable;
    std::string text;
    if (UnsealBytes(bytes, key, text) == SealState::intact) {
        AddText(text);
        return TTableRead::intact;
    }
    const std::string recovered = RecoverSealedText(bytes, key);
    AddText(WholeRecords(recovered));
    return TTableRead::damaged;
}

// Returns the front of text up to the first line that is cut short or malformed; later lines are
// dropped even if they are well formed. A first record of 19 characters, line feed included,
// followed by "2007-3-" gives a view of those 19.
std::string_view TScoresTable::WholeRecords(std::string_view text)
{
    const auto number = [](std::string_view field, bool sign) {
        if (sign && !field.empty() && field.front() == '-')
            field.remove_prefix(1);
        // Ten digits are as long as the largest 32-bit int, 2147483647; only the length is
        // checked, not the value.
        return !field.empty() && field.size() <= 10 &&
               std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto wholeRecord = [&number](std::string_view line) {
        std::string_view fields[4];
        for (int i = 0; i < 3; ++i) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos)
                return false;
            fields[i] = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        fields[3] = line;
        if (fields[3].find('\t') != std::string_view::npos)
            return false;
        std::string_view date = fields[0];
        // For 2007-3-5 the passes take 2007, 3 and 5. The last pass takes all that is left, so a
        // fourth part fails as a number, and min keeps remove_prefix from going past the end.
        for (int part = 0; part < 3; ++part) {
            const std::size_t dash = part < 2 ? date.find('-') : date.size();
            if (dash == std::string_view::npos || !number(date.substr(0, dash), false))
                return false;
            date.remove_prefix(std::min(dash + 1, date.size()));
        }
        const bool level = fields[2] == "1" || fields[2] == "2" || fields[2] == "3";
        // The cast keeps UTF-8 bytes from 128 up from counting as negative, and so being refused,
        // where char is signed.
        const bool printable = std::none_of(fields[1].begin(), fields[1].end(),
                                            [](char c) { return static_cast<unsigned char>(c) < 32; });
        return level && printable && number(fields[3], true);
    };
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t feed = text.find('\n', end);
        if (feed == std::string_view::npos)
            break;
        std::string_view line = text.substr(end, feed - end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!wholeRecord(line))
            break;
        end = feed + 1;
    }
    return text.substr(0, end);
}

// Adds to the records already held, and returns 1 whether or not the file could be read.
int TScoresTable::Load(const std::filesystem::path& path)
{
    std::string text;
    ReadText(path, text);
    AddText(text);
    return 1;
}

void TScoresTable::AddText(std::string_view text)
{
    // Reused for each line: a line counts only with exactly three tabs, and by then date, name and
    // level have all been set anew.
    TScoresTableRec record;
    std::string field;
    std::size_t tabs = 0;
    const auto endLine = [&] {
        // A text lists equal scores newest first, as Text() writes them: each line goes
        // before the equal scores already held, so that the next save keeps their order.
        if (tabs == 3) {
            const int score = TextToInt(field);
            // With Ann and then Bob at 100 in the text, Bob goes before Ann, and Text(), walking
            // backwards, gives Ann and then Bob again.
            records.emplace_hint(records.lower_bound(score), score, record);
        }
        field.clear();
        tabs = 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            endLine();
        } else if (i + 1 == text.size()) {
            field += c;
            endLine();
        } else if (c == '\t') {
            if (tabs == 0)
                record.date = field;
            else if (tabs == 1)
                record.name = field;
            else if (tabs == 2)
                record.level = field;
            field.clear();
            ++tabs;
        } else if (c != '\r') {
            field += c;
        }
    }
}

void TScoresTable::AddLine(std::string_view line)
{
    TScoresTableRec record;
    std::string field;
    std::size_t tabs = 0;
    for (const char c : line) {
        if (c != '\t') {
            field += c;
            continue;
        }
        if (tabs == 0)
            record.date = field;
        else if (tabs == 1)
            record.name = field;
        else if (tabs == 2)
            record.level = field;
        field.clear();
        ++tabs;
    }
    // emplace puts a new record after equal scores, so it is listed before them. Whatever follows
    // the last tab is taken as the score; the tabs are not checked here, so the caller must pass a
    // line with three.
    records.emplace(TextToInt(field), record);
}

void TScoresTable::RemoveLevel(std::string_view level)
{
    std::erase_if(records, [level](const auto& entry) { return entry.second.level == level; });
}

std::string TScoresTable::Text()
{
    // The counts outlive a call; without the reset a second call would leave out records the first
    // one kept.
    for (auto& entry : groupCounts)
        entry.second = 0;
    std::string text;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const TScoresTableRec& record = it->second;
        // Scores come highest first, so the eleventh and later records of a name and level are its
        // lowest. They are left out of the text but stay in records.
        if (++groupCounts[record.name + record.level] > recordsPerGroup)
            continue;
        text += record.date;
        text += '\t';
        text += record.name;
        text += '\t';
        text += record.level;
        text += '\t';
        text += std::to_string(it->first);
        text += '\n';
    }
    return text;
}

bool TScoresTable::Save(const std::filesystem::path& path, std::error_code* reason)
{
    return WriteText(path, Text(), reason);
}

int TScoresTable::Count() const
{
    return static_cast<int>(records.size());
}
