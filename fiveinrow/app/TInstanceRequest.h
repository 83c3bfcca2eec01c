#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a start of the game hands to the copy already running on its display: a list of
// fields, each "name=value" or "name" and ended by a zero byte, so that a value may hold any
// file name. "raise" asks for the window; the launcher's tokens go along with it.
struct TInstanceRequest
{
    using TFields = std::vector<std::pair<std::string, std::string>>;

    // A request larger than this is no request of the game's.
    static constexpr std::size_t MaxBytes = 64 * 1024;

    static std::string Encode(const TFields& fields);
    // The fields of a request as sent; none of a malformed one (not ended by a zero byte, or
    // with a field without a name).
    static std::optional<TFields> Decode(const std::string& bytes);
};
