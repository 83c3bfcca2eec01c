/*
 * Computes a checksum a byte at a time with a 256-entry table shared by the whole program. The
 * table belongs to one polynomial, so Crc32 checks it under the lock and calls Build when it is
 * missing or made for another.
 */
#include "Crc32.h"

#include <array>
#include <mutex>

namespace {

struct TCrcTable
{
    std::mutex lock;
    bool built = false;
    std::uint32_t polynomial = 0;
    std::array<std::uint32_t, 256> entries{};
};

TCrcTable& SharedTable()
{
    static TCrcTable table;
    return table;
}

void Build(TCrcTable& table, std::uint32_t polynomial)
{
    for (std::uint32_t i = 0; i < table.entries.size(); ++i) {
        // Each entry is what eight single-bit steps make of a register whose top byte is i: for i
        // = 1, seven shifts bring the bit to the top and the eighth leaves the polynomial itself.
        std::uint32_t entry = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 0x80000000U) != 0 ? (entry << 1) ^ polynomial : entry << 1;
        table.entries[i] = entry;
    }
    table.polynomial = polynomial;
    table.built = true;
}

} // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t polynomial)
{
    TCrcTable& table = SharedTable();
    // Held for the whole sum: a caller with another polynomial must not rebuild the table
    // under a running computation.
    const std::lock_guard guard(table.lock);
    if (!table.built || table.polynomial != polynomial)
        Build(table, polynomial);
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : data)
        crc = (crc << 8) ^ table.entries[(crc >> 24) ^ byte];
    return crc ^ 0xFFFFFFFFU;
}
