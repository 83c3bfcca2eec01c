#include "ScoresTable.h"

#include "SealedFile.h"
#include "TextNumber.h"

#include <cstddef>

namespace {

constexpr int recordsPerGroup = 10;

} // namespace

TScoresTable::TScoresTable() : key(BuiltInFileKey()) {}

bool TScoresTable::ReadText(const std::filesystem::path& path, std::string& text) const
{
    return ReadSealedFile(path, key, text);
}

void TScoresTable::WriteText(const std::filesystem::path& path, std::string_view text) const
{
    WriteSealedFile(path, key, text);
}

int TScoresTable::Load(const std::filesystem::path& path)
{
    std::string text;
    ReadText(path, text);
    AddText(text);
    return 1;
}

void TScoresTable::AddText(std::string_view text)
{
    TScoresTableRec record;
    std::string field;
    std::size_t tabs = 0;
    const auto endLine = [&] {
        if (tabs == 3)
            records.emplace(TextToInt(field), record);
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
    records.emplace(TextToInt(field), record);
}

void TScoresTable::RemoveLevel(std::string_view level)
{
    std::erase_if(records, [level](const auto& entry) { return entry.second.level == level; });
}

std::string TScoresTable::Text()
{
    for (auto& entry : groupCounts)
        entry.second = 0;
    std::string text;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const TScoresTableRec& record = it->second;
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

void TScoresTable::Save(const std::filesystem::path& path)
{
    WriteText(path, Text());
}

int TScoresTable::Count() const
{
    return static_cast<int>(records.size());
}
