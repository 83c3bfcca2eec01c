#pragma once

#include <array>
#include <cstdint>
#include <span>

// The 64-bit block cipher of the sealed data files. It is DES (FIPS 46-3) with one twist
// kept for compatibility with existing files: inside the rounds each 32-bit half has its
// bytes in reverse order, as a table-driven DES computes when it loads each half of the
// permuted block as a little-endian word. Only 56 key bits count; the lowest bit of each
// key byte is ignored.
class FileCipher
{
public:
    // Builds the sixteen 48-bit round keys from an 8-byte key.
    void SetKey(std::span<const std::uint8_t, 8> key);

    // Enciphers or deciphers one 8-byte block in place under the last key set.
    void EncryptBlock(std::span<std::uint8_t, 8> block) const;
    void DecryptBlock(std::span<std::uint8_t, 8> block) const;

private:
    void Crypt(std::span<std::uint8_t, 8> block, bool decrypt) const;

    std::array<std::uint64_t, 16> subkeys{};
};
