#pragma once

#include <cstdint>
#include <string_view>

// The number at the start of a text field, read the way the files have always been read
// (C's atol with a 32-bit long): optional leading white space and sign, then decimal digits
// up to the first other character; 0 when there are none. Values beyond the 32-bit range
// stop at its ends instead of overflowing.
std::int32_t TextToInt(std::string_view text);
