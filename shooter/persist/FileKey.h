#pragma once

#include <array>
#include <cstdint>

// The 8-byte key of the sealed data files: seven printable ASCII characters and a zero byte.
using TFileKey = std::array<std::uint8_t, 8>;

// The key every data file is sealed under. It is chosen when the program is built; the
// environment variable DRIZZLEWICK_FILE_KEY, when it holds exactly seven printable ASCII
// characters, replaces it for this run (any other value is ignored), so files of a build
// with another key can still be opened.
TFileKey BuiltInFileKey();
