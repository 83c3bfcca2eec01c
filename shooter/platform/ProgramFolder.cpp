/*
 * Finds the running executable's folder through /proc on the first call and keeps it; on failure,
 * the current directory then stands in.
 */
#include "ProgramFolder.h"

#include <system_error>

std::filesystem::path ProgramFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return std::filesystem::current_path(error);
        return self.parent_path();
    }();
    return folder;
}
