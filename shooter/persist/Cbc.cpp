/*
 * Enciphers and deciphers byte strings in 8-byte blocks, each mixed with the ciphertext block
 * before it. Both functions carry that block along, so they must go through the data from the
 * front. CbcEncrypt marks the text length in the last byte it enciphers, and CbcDecrypt reads it
 * back from there.
 */
#include "Cbc.h"

#include "FileCipher.h"
#include "Rand.h"

#include <algorithm>
#include <array>

namespace {

using TBlock = std::array<std::uint8_t, 8>;

void XorInto(TBlock& block, const TBlock& other)
{
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] ^= other[i];
}

} // namespace

int CbcEncrypt(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, const TFileKey& key)
{
    if (input.size() > maxCbcInput)
        return -1;
    const std::size_t n = input.size();
    // The next multiple of eight above n: 5 bytes need 8, 8 need 16 and 13 need 16. The limit on n
    // keeps this within an int.
    const std::size_t needed = n - n % 8 + 8;
    if (output.size() < needed)
        return static_cast<int>(needed);

    FileCipher cipher;
    cipher.SetKey(key);
    TBlock previous{};
    // Bytes of a short last block beyond the text keep what this block held before: the
    // previous ciphertext block. Their value does not matter to the reader.
    TBlock working{};
    for (std::size_t offset = 0; offset < n; offset += 8) {
        const std::size_t count = std::min<std::size_t>(8, n - offset);
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(offset), count, working.begin());
        if (count < 8)
            working[7] = static_cast<std::uint8_t>(count);
        XorInto(working, previous);
        cipher.EncryptBlock(working);
        std::copy(working.begin(), working.end(), output.begin() + static_cast<std::ptrdiff_t>(offset));
        previous = working;
    }
    if (n % 8 == 0) {
        for (std::size_t i = 0; i < 7; ++i)
            working[i] = static_cast<std::uint8_t>(Rand::Draw15() & 0xFFU);
        // Zero tells CbcDecrypt that this block adds no text: for an 8-byte text it computes 16 -
        // 8 + 0.
        working[7] = 0;
        XorInto(working, previous);
        cipher.EncryptBlock(working);
        std::copy(working.begin(), working.end(), output.begin() + static_cast<std::ptrdiff_t>(needed - 8));
    }
    return static_cast<int>(needed);
}

int CbcDecrypt(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, const TFileKey& key)
{
    if (input.size() > maxCbcInput)
        return -1;
    const std::size_t whole = input.size() - input.size() % 8;
    if (whole < 8)
        return 0;
    if (output.size() < whole)
        return static_cast<int>(whole);

    FileCipher cipher;
    cipher.SetKey(key);
    TBlock previous{};
    TBlock block{};
    for (std::size_t offset = 0; offset < whole; offset += 8) {
        TBlock cipherBlock{};
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(offset), 8, cipherBlock.begin());
        // The ciphertext is kept apart because DecryptBlock works in place and the next block must
        // be mixed with it still enciphered.
        block = cipherBlock;
        cipher.DecryptBlock(block);
        XorInto(block, previous);
        std::copy(block.begin(), block.end(), output.begin() + static_cast<std::ptrdiff_t>(offset));
        previous = cipherBlock;
    }
    // After the loop, block holds the last plain block. Its byte is read as signed, so 200 counts
    // as -56 and the result can be negative, or larger than whole for a count above 8.
    const int count = static_cast<std::int8_t>(block[7]);
    return static_cast<int>(whole) - 8 + count;
}
