#pragma once

#include "FileKey.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

// CBC chaining of FileCipher with a zero initial block, and the padding of the sealed
// files. A text of n bytes becomes n - n % 8 + 8 bytes of ciphertext: a short last block
// carries its byte count in byte 7; a text that fills its blocks (the empty text too) gets
// one more block of seven pseudo-random bytes and a zero.

// Lengths are ints in the file format; longer inputs are refused with -1, nothing written.
inline constexpr std::size_t maxCbcInput = INT_MAX - 15;

// Returns the ciphertext length the input needs. The output is written only when it holds
// at least that many bytes.
int CbcEncrypt(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, const TFileKey& key);

// Deciphers the whole blocks of the input (a trailing part block is ignored) into the
// output, padding included, when the output holds them all. Returns 0 when there is no
// whole block, the number of whole-block bytes when the output is too small, and otherwise
// the text length the last byte announces, which may be out of range: callers check it.
int CbcDecrypt(std::span<const std::uint8_t> input, std::span<std::uint8_t> output, const TFileKey& key);
