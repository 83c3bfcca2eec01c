/*
 * Counts game results by level and rule, and converts them to and from named text values. Values
 * writes names built by Name, and Take splits such a name again and parses its three numbers, so
 * these must change together. Add and Take fill the same map that Of and Values read.
 */
#include "TTally.h"

#include <charconv>
#include <sstream>

namespace {

constexpr const char* Prefix = "Tally-";

std::optional<int> Count(const std::string& word)
{
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops after the digits, so 12x leaves end short of the word's end and is refused.
    if (error != std::errc() || end != word.data() + word.size() || value < 0 || word.empty() ||
        word[0] == '+') {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool TTally::Counts(TEnd end, bool fromRecord, bool countedAlready)
{
    return end != TEnd::None && !fromRecord && !countedAlready;
}

void TTally::Add(int level, const std::string& rule, TEnd end)
{
    TCount& count = counts[{level, rule}];
    switch (end) {
    case TEnd::PlayerFive:
        ++count.won;
        break;
    case TEnd::ComputerFive:
        ++count.lost;
        break;
    case TEnd::Draw:
    case TEnd::FullBoard:
        ++count.drawn;
        break;
    case TEnd::None:
        break;
    }
}

TTally::TCount TTally::Of(int level, const std::string& rule) const
{
    // Unlike the indexing in Add, find creates no entry for a pair that has no count yet.
    const auto found = counts.find({level, rule});
    return found == counts.end() ? TCount{} : found->second;
}

std::string TTally::Name(int level, const std::string& rule)
{
    return Prefix + std::to_string(level) + "-" + rule;
}

std::vector<std::pair<std::string, std::string>> TTally::Values(const std::vector<int>& levels) const
{
    std::map<std::string, std::string> values;
    const auto text = [](const TCount& c) {
        return std::to_string(c.won) + " " + std::to_string(c.lost) + " " + std::to_string(c.drawn);
    };
    for (const int level : levels) {
        values[Name(level, Freestyle)] = text(Of(level, Freestyle));
    }
    // Counts held come second and may overwrite a name set above with the same text; the map keeps
    // each name once, in sorted order.
    for (const auto& [key, count] : counts) {
        values[Name(key.first, key.second)] = text(count);
    }
    return {values.begin(), values.end()};
}

std::vector<std::string> TTally::Names(const std::vector<int>& levels, const std::vector<std::string>& rules)
{
    std::vector<std::string> names;
    for (const int level : levels) {
        for (const std::string& rule : rules) {
            names.push_back(Name(level, rule));
        }
    }
    return names;
}

void TTally::Take(const std::string& name, const std::string& text)
{
    const std::string prefix = Prefix;
    if (name.rfind(prefix, 0) != 0) {
        return;
    }
    // The search starts past the prefix, which has a dash of its own. In Tally-2-renju it finds
    // the dash at index 7, giving level 2 and rule renju.
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash + 1 == name.size()) {
        return;
    }
    const std::optional<int> level = Count(name.substr(prefix.size(), dash - prefix.size()));
    std::istringstream words(text);
    std::string won, lost, drawn, more;
    words >> won >> lost >> drawn;
    const std::optional<int> w = Count(won);
    const std::optional<int> l = Count(lost);
    const std::optional<int> d = Count(drawn);
    if (!level || !w || !l || !d || (words >> more)) {
        return;
    }
    // Replaces a count already held for the pair rather than adding to it.
    counts[{*level, name.substr(dash + 1)}] = {*w, *l, *d};
}
