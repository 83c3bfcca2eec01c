#pragma once

#include <filesystem>

// The folder that holds the running program's own file. Resources and data files are
// placed relative to it, so the game works whatever the current directory is.
std::filesystem::path ProgramFolder();
