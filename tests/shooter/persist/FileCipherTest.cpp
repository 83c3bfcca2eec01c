#include "FileCipher.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace {

using TBlock = std::array<std::uint8_t, 8>;

struct TCipherCase
{
    TBlock key;
    TBlock plain;
    TBlock cipher;
};

// The first value is the published check value; the others were computed with an
// independent DES (OpenSSL) wrapped in the byte-order permutation of the halves. The last
// columns of each row give standard DES for comparison: 8C A6 4D E9 C1 B1 23 A7 for the
// zero key and block, 3F A4 0E 8A 98 4D 48 15 for the FIPS "Now is t" example.
const TCipherCase cipherCases[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0x32, 0x9A, 0x71, 0x6B, 0x43, 0x4E, 0xC8, 0xDA}},
    {{'P', 'a', 'l', 'e', 't', 't', 'e', 0},
     {'1', '2', '3', '4', '5', '6', '7', '8'},
     {0x6F, 0xE0, 0x32, 0x22, 0xFD, 0x40, 0xD5, 0x10}},
    {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
     {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'},
     {0x87, 0x98, 0xDA, 0x0D, 0x26, 0x56, 0xB5, 0x53}},
    {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
     {0, 0, 0, 0, 0, 0, 0, 1},
     {0x46, 0x06, 0xE8, 0x0D, 0x22, 0x25, 0xF3, 0x4D}},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     {0xCD, 0x65, 0x8E, 0x94, 0xBC, 0xB1, 0x37, 0x25}},
};

TEST(FileCipher, MeetsTheCheckValuesBothWays)
{
    for (const TCipherCase& c : cipherCases) {
        FileCipher cipher;
        cipher.SetKey(c.key);
        TBlock block = c.plain;
        cipher.EncryptBlock(block);
        EXPECT_EQ(block, c.cipher) << "key byte 0 " << int(c.key[0]) << ", plain byte 0 " << int(c.plain[0]);
        cipher.DecryptBlock(block);
        EXPECT_EQ(block, c.plain);
    }
}

TEST(FileCipher, IgnoresTheLowBitOfEachKeyByte)
{
    const TBlock key = {'P', 'a', 'l', 'e', 't', 't', 'e', 0};
    TBlock flipped = key;
    for (std::uint8_t& byte : flipped)
        byte ^= 1;
    FileCipher original;
    original.SetKey(key);
    FileCipher other;
    other.SetKey(flipped);
    TBlock a = {'D', 'r', 'i', 'z', 'z', 'l', 'e', 0};
    TBlock b = a;
    original.EncryptBlock(a);
    other.EncryptBlock(b);
    EXPECT_EQ(a, b);
}

TEST(FileCipher, DecryptUndoesEncryptForRandomKeysAndBlocks)
{
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        TBlock key{};
        TBlock plain{};
        for (std::size_t i = 0; i < 8; ++i) {
            key[i] = static_cast<std::uint8_t>(byte(generator));
            plain[i] = static_cast<std::uint8_t>(byte(generator));
        }
        FileCipher cipher;
        cipher.SetKey(key);
        TBlock block = plain;
        cipher.EncryptBlock(block);
        EXPECT_NE(block, plain);
        cipher.DecryptBlock(block);
        ASSERT_EQ(block, plain);
    }
}

} // namespace
