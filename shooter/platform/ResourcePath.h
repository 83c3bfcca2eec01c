#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Resource and data files are named the way the game has always named them: relative
// paths with backslashes and mixed case ("DAT\Obj\Tub.dat" and "DAT\obj\cursors.dat" live
// in one folder). These helpers turn such names into real paths.

// The folder that DataFilePath places names in: the program's folder, unless a tool or a
// test has chosen another one before the first window opens (an empty path chooses the
// program's folder again).
std::filesystem::path DataFolder();
void SetDataFolder(const std::filesystem::path& folder);

// Places a file in the data folder (the program's folder unless chosen otherwise). A name shorter than two
// characters is no file name and gives an empty path. A name with two consecutive backslashes or a colon, or
// an absolute path, is taken as it stands; any other name goes below the data folder, a leading backslash
// dropped. Backslashes become the platform's separator, and each component is matched against what is on disk
// without regard to case (see ResolveCaseInsensitive).
std::filesystem::path DataFilePath(std::string_view name);

// Matches each component of a relative name against the entries below base, ignoring
// case; an exact match wins. From the first component with no match on, the rest of the
// name is kept as written, so the result also names files that do not exist yet.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& base, std::string_view relative);

// The name with every backslash turned into the platform's separator.
std::string WithSlashes(std::string_view name);
