/*
 * Picks a few named settings out of an INI stream in a single pass. GeneralValues follows the
 * section headers, skips blank lines and comments, and hands the text after "=" to PlainValue,
 * which either unescapes it or refuses it. Memory use follows the longest line and the names asked
 * for, not the size of the file.
 */
#include "TIniScan.h"

#include <algorithm>

namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. Only
// ASCII letters are folded, whatever the locale.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

std::optional<std::string> TIniScan::PlainValue(std::string_view stored)
{
    stored = Trimmed(stored);
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    const bool quoted = stored.size() >= 2 && stored.front() == '"' && stored.back() == '"';
    if (quoted) {
        stored = stored.substr(1, stored.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\\') {
            // A backslash at the end is refused too. That covers a text whose closing quote is
            // itself escaped, since cutting the outer quotes leaves its backslash last.
            if (i + 1 == stored.size() || (stored[i + 1] != '\\' && stored[i + 1] != '"')) {
                return std::nullopt;
            }
            value += stored[++i];
        } else if (c == '"' || (!quoted && (c == ',' || c == ';'))) {
            return std::nullopt;
        } else {
            value += c;
        }
    }
    // A leading "@" marks a typed value, which the toolkit decodes into something else.
    if (!quoted && !value.empty() && value.front() == '@') {
        return std::nullopt;
    }
    return value;
}

std::map<std::string, std::string> TIniScan::GeneralValues(std::istream& in,
                                                           const std::vector<std::string>& names)
{
    std::map<std::string, std::string> values;
    // Starts true because lines before any header belong to the general section.
    bool general = true;
    for (std::string line; std::getline(in, line);) {
        const std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == ';') {
            continue;
        }
        if (text.front() == '[') {
            const std::size_t end = text.find(']');
            general =
                end != std::string_view::npos && EqualNoCase(Trimmed(text.substr(1, end - 1)), "general");
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!general || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trimmed(text.substr(0, equals));
        if (std::find(names.begin(), names.end(), key) == names.end()) {
            continue;
        }
        if (const std::optional<std::string> value = PlainValue(text.substr(equals + 1))) {
            values[std::string(key)] = *value;
        } else {
            // A later line overrides an earlier one even when its value is not plain, so the
            // earlier value must go rather than survive.
            values.erase(std::string(key));
        }
    }
    return values;
}
