// Arbitrary bytes as the text of "table.dat": parsing takes what it can, and what a save
// writes parses back to the same records in the same order.
#include "ScoresTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> SortedLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            std::abort(); // a saved text ends every line
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TScoresTable table;
    table.AddText(text);
    const std::string saved = table.Text();

    TScoresTable reloaded;
    reloaded.AddText(saved);
    if (SortedLines(reloaded.Text()) != SortedLines(saved))
        std::abort();
    // Not only the same records: in the same order, equal scores included, so that saving
    // a table again never shuffles it.
    if (reloaded.Text() != saved)
        std::abort();

    // Any line of the input also goes in through AddLine, one record per line.
    TScoresTable lines;
    std::size_t count = 0;
    for (std::size_t start = 0; start <= text.size(); ++count) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.AddLine(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.Count() != static_cast<int>(count))
        std::abort();
    return 0;
}
