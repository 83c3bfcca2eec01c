#pragma once

#include "ResourcePath.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// A program folder of the test's own: the generated DAT, CLP and WAV folders of the game
// linked in, so that windows find their resources, and the data files the game writes
// ("state0.dat", "state.dat", "table.dat") kept apart from the build's program folder.
// It is the process's data folder while it lives.
class TTestDataFolder
{
public:
    explicit TTestDataFolder(const std::filesystem::path& resources)
    {
        static std::atomic<int> serial{0};
        path = std::filesystem::temp_directory_path() /
               ("drizzlewick-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(path);
        for (const char* folder : {"DAT", "CLP", "WAV", "boards"})
            std::filesystem::create_directory_symlink(resources / folder, path / folder);
        SetDataFolder(path);
    }
    ~TTestDataFolder()
    {
        SetDataFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TTestDataFolder(const TTestDataFolder&) = delete;
    TTestDataFolder& operator=(const TTestDataFolder&) = delete;

    std::filesystem::path path;
};
