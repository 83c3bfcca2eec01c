#pragma once

#include <cstdint>
#include <span>

// The polynomial every data file is checked with; with it Crc32 is CRC-32/BZIP2.
inline constexpr std::uint32_t fileCrcPolynomial = 0x04C11DB7U;

// A CRC-32 taken most significant bit first, without reflection: register started at all
// ones, result inverted. The lookup table is built on first use and again whenever another
// polynomial is asked for. Safe to call from any thread.
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t polynomial);
