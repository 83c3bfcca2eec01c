/*
 * Checks the table-driven Crc32 against known values and a slow bitwise sum, and that a change of
 * polynomial between calls takes effect.
 */
#include "Crc32.h"

#include "TempFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// Bit by bit, with no table: what the table-driven sum must agree with for any polynomial.
std::uint32_t BitwiseCrc(std::string_view text, std::uint32_t polynomial)
{
    // Starts from all ones and inverts at the end, so an empty text gives 0, as the first case
    // below expects.
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : text) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 24;
        // Works from the highest bit down: a 1 shifted out at the top brings in the polynomial.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ polynomial : crc << 1;
    }
    return ~crc;
}

TEST(Crc32, MeetsTheBzip2CheckValues)
{
    const struct
    {
        std::string_view text;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000U},
        {"123456789", 0xFC891918U},
        {"abc", 0x648CBB73U},
        {std::string_view("\0\xff\x80", 3), BitwiseCrc(std::string_view("\0\xff\x80", 3), fileCrcPolynomial)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crc32(AsBytes(c.text), fileCrcPolynomial), c.crc) << c.text;
}

TEST(Crc32, RebuildsItsTableWhenThePolynomialChanges)
{
    const std::string_view text = "123456789";
    const std::uint32_t castagnoli = 0x1EDC6F41U;
    EXPECT_EQ(Crc32(AsBytes(text), fileCrcPolynomial), 0xFC891918U);
    EXPECT_EQ(Crc32(AsBytes(text), castagnoli), BitwiseCrc(text, castagnoli));
    // Going back to the first polynomial shows that the table left by the second is not reused.
    EXPECT_EQ(Crc32(AsBytes(text), fileCrcPolynomial), 0xFC891918U);
}

} // namespace
