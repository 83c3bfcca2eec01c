#pragma once

// What /proc tells of a running process.

#include <optional>
#include <sys/types.h>

namespace probe {

// The processor time the process has taken, user and system, in clock ticks.
std::optional<long> CpuTicks(pid_t pid);

// The process's resident memory in kilobytes.
std::optional<long> ResidentKb(pid_t pid);

// How many shared libraries the process has loaded (the program's own file and the dynamic
// loader included).
std::optional<int> LoadedLibraries(pid_t pid);

} // namespace probe
