/*
 * Checks the encryption of byte strings in chained blocks of 8, and the padding that lets the
 * exact length be read back. CbcEncrypt adds a last block holding the left-over bytes and their
 * count, and CbcDecrypt derives the length from that count. Both return a length, and when the
 * output is too small they return the size needed and write nothing, so a caller has to compare
 * the result with its buffer.
 */
#include "Cbc.h"

#include "FileCipher.h"
#include "TempFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const TFileKey key = {'P', 'a', 'l', 'e', 't', 't', 'e', 0};

std::string Sample(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(Cbc, PadsEveryLengthAndReadsItBack)
{
    // needed = n - n % 8 + 8; byte 7 of the last plain block holds n % 8.
    const struct
    {
        std::size_t length;
        int cipherLength;
    } cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {15, 16}, {16, 24}, {17, 24}};
    for (const auto& c : cases) {
        const std::string text = Sample(c.length);
        // Padding adds at most 8 bytes, so this is enough for every length; 17 needs 24 of the 25.
        std::vector<std::uint8_t> sealed(c.length + 8);
        ASSERT_EQ(CbcEncrypt(AsBytes(text), sealed, key), c.cipherLength) << c.length;

        std::vector<std::uint8_t> plain(static_cast<std::size_t>(c.cipherLength));
        // The count sits in the last block, so the input has to end exactly at cipherLength. For
        // 17 bytes that gives 24 - 8 + 1 = 17.
        const int length = CbcDecrypt(std::span(sealed).first(plain.size()), plain, key);
        EXPECT_EQ(length, static_cast<int>(c.length));
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + length), text);
        EXPECT_EQ(plain.back(), c.length % 8);
    }
}

TEST(Cbc, FullBlocksGetARandomLastBlock)
{
    const std::string text = Sample(8);
    std::vector<std::uint8_t> first(16);
    std::vector<std::uint8_t> second(16);
    ASSERT_EQ(CbcEncrypt(AsBytes(text), first, key), 16);
    ASSERT_EQ(CbcEncrypt(AsBytes(text), second, key), 16);
    // Nothing random enters the first block, so equal text under the same key gives equal bytes
    // there. The second holds no text, just filler and a count of 0.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 8, second.begin()));
    EXPECT_FALSE(std::equal(first.begin() + 8, first.end(), second.begin() + 8));

    for (const auto& sealed : {first, second}) {
        std::vector<std::uint8_t> plain(16);
        ASSERT_EQ(CbcDecrypt(sealed, plain, key), 8);
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + 8), text);
    }
}

TEST(Cbc, WritesNothingWhenTheOutputIsTooSmall)
{
    const std::string text = Sample(9);
    std::vector<std::uint8_t> output(15, 0xEE);
    EXPECT_EQ(CbcEncrypt(AsBytes(text), output, key), 16);
    EXPECT_EQ(output, std::vector<std::uint8_t>(15, 0xEE));

    std::vector<std::uint8_t> sealed(16);
    ASSERT_EQ(CbcEncrypt(AsBytes(text), sealed, key), 16);
    // Decrypting needs room for the whole 16 bytes, although the text has 9.
    EXPECT_EQ(CbcDecrypt(sealed, output, key), 16);
    EXPECT_EQ(output, std::vector<std::uint8_t>(15, 0xEE));
}

TEST(Cbc, DecryptTakesOnlyWholeBlocks)
{
    std::vector<std::uint8_t> plain(32, 0xEE);
    const std::vector<std::uint8_t> seven(7, 0x11);
    EXPECT_EQ(CbcDecrypt(seven, plain, key), 0);
    EXPECT_EQ(plain, std::vector<std::uint8_t>(32, 0xEE));

    const std::string text = Sample(12);
    std::vector<std::uint8_t> sealed(20, 0x5A);
    ASSERT_EQ(CbcEncrypt(AsBytes(text), sealed, key), 16);
    // The first call wrote nothing, so plain is still filled with 0xEE and byte 16 shows whether
    // this call went past the second block.
    ASSERT_EQ(CbcDecrypt(sealed, plain, key), 12);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 12), text);
    EXPECT_EQ(plain[16], 0xEE) << "the four bytes after the last block are not deciphered";
}

TEST(Cbc, DecryptReportsTheLengthByteAsSigned)
{
    // A single block whose plain byte 7 is 0x80 announces -128 bytes; 0x7F announces 127.
    for (const auto& [lengthByte, expected] : {std::pair{0x80, -128}, std::pair{0x7F, 127}}) {
        // CbcEncrypt stores counts from 0 to 7, so the block is built by hand and enciphered
        // directly. With one block the length is 8 - 8 plus the signed byte.
        std::array<std::uint8_t, 8> block = {1, 2, 3, 4, 5, 6, 7, static_cast<std::uint8_t>(lengthByte)};
        FileCipher cipher;
        cipher.SetKey(key);
        cipher.EncryptBlock(block);
        std::vector<std::uint8_t> plain(8);
        EXPECT_EQ(CbcDecrypt(block, plain, key), expected);
    }
}

} // namespace
