#include "TSavedGame.h"

#include "TSettings.h"

#include <charconv>
#include <sstream>

namespace {

// A whole decimal number of one to three digits, nothing else.
std::optional<int> Number(std::string_view text)
{
    int value = 0;
    if (text.empty() || text.size() > 3 || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string TSavedGame::StonesText() const
{
    std::string text;
    for (const TStone& stone : stones) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(stone.x) + ':' + std::to_string(stone.y);
    }
    return text;
}

std::optional<std::vector<TSavedGame::TStone>> TSavedGame::ParseStones(const std::string& text)
{
    std::vector<TStone> stones;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const std::size_t colon = word.find(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        const std::optional<int> x = Number(std::string_view(word).substr(0, colon));
        const std::optional<int> y = Number(std::string_view(word).substr(colon + 1));
        if (!x || !y) {
            return std::nullopt;
        }
        stones.push_back({*x, *y});
    }
    return stones;
}

bool TSavedGame::Consistent() const
{
    if (rule < 0 || rule > 2 || first < 0 || first > 2) {
        return false;
    }
    if (shown >= 0) {
        return TSettings::SizeItemTag(size) != 0 && skill >= 1 && skill <= 4 && turn == PlayersTurn &&
               moves == static_cast<int>((stones.size() + 1) / 2) &&
               shown <= static_cast<int>(stones.size()) &&
               stones.size() <= static_cast<std::size_t>(size * size);
    }
    // A game in play is kept with the player to move: after the computer's first stone, when
    // it began, a stone of each side for each of the player's moves.
    return TSettings::SizeItemTag(size) != 0 && skill >= 1 && skill <= 4 && turn == PlayersTurn &&
           moves >= 1 && stones.size() == 2 * static_cast<std::size_t>(moves) + (computerBegan ? 1 : 0);
}
