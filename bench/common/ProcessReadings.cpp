/*
 * Takes single readings from the text files under /proc for one process and keeps no state between
 * calls, so a caller wanting a rate takes two readings and subtracts. A process that is gone gives
 * none.
 */
#include "ProcessReadings.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace probe {

std::optional<long> CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The command name may hold spaces and parentheses; the fields after its closing one do not.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string skipped;
    // Fields 3 (state) to 13 come before utime (14) and stime (15).
    for (int field = 3; field <= 13; ++field)
        fields >> skipped;
    long user = 0;
    long system = 0;
    // Also catches a text cut short: the skipped reads then fail, and the stream stays failed.
    if (!(fields >> user >> system))
        return std::nullopt;
    return user + system;
}

std::optional<long> ResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        long kilobytes = 0;
        // From "VmRSS:   5120 kB" the stream skips the blanks, reads 5120 and stops before the
        // unit.
        if (line.starts_with("VmRSS:") && std::istringstream(line.substr(6)) >> kilobytes)
            return kilobytes;
    }
    return std::nullopt;
}

std::optional<int> LoadedLibraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    if (!maps)
        return std::nullopt;
    // A library is mapped in several pieces, each on its own line with the same path; the set
    // counts it once.
    std::set<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const auto path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            files.insert(line.substr(path));
    }
    return static_cast<int>(files.size());
}

} // namespace probe
