/*
 * Converts a request between its list of fields and the bytes sent, keeping order and duplicates.
 * A field with an empty value is written without "=", and both "name" and "name=" decode to an
 * empty value.
 */
#include "TInstanceRequest.h"

#include <string_view>

std::string TInstanceRequest::Encode(const TFields& fields)
{
    std::string bytes;
    for (const auto& [name, value] : fields) {
        bytes += name;
        if (!value.empty())
            bytes += '=' + value;
        bytes += '\0';
    }
    return bytes;
}

std::optional<TInstanceRequest::TFields> TInstanceRequest::Decode(const std::string& bytes)
{
    // The closing zero lets each find below succeed, so end is never npos.
    if (bytes.empty() || bytes.back() != '\0')
        return std::nullopt;
    TFields fields;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\0', start);
        const std::string_view field(bytes.data() + start, end - start);
        // Only the first "=" separates, so "file=a=b" gives the value "a=b".
        const std::size_t equals = field.find('=');
        const std::string_view name = field.substr(0, equals);
        if (name.empty())
            return std::nullopt;
        fields.emplace_back(name,
                            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}
