#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Resource and data files are named the way the game has always named them: relative
// paths with backslashes and mixed case ("DAT\Obj\Tub.dat" and "DAT\obj\cursors.dat" live
// in one folder). These helpers turn such names into real paths.

// Where the game's resources (DAT, CLP, WAV) lie for a program in programFolder: beside it
// (the build tree, a portable copy), else in ../share/games/drizzlewick relative to it (an
// installed tree, wherever it was moved). With neither, the program's folder.
std::filesystem::path ResourceFolderFor(const std::filesystem::path& programFolder);

// Where the player's files ("state0.dat", "state.dat", "table.dat") go: beside the program
// when its resources are there too, else $XDG_DATA_HOME/drizzlewick, by default
// ~/.local/share/drizzlewick. An installed program never writes next to itself. Empty
// values of the variables count as unset.
std::filesystem::path PlayerFolderFor(const std::filesystem::path& programFolder,
                                      const std::filesystem::path& resourceFolder,
                                      std::string_view xdgDataHome, std::string_view home);

// The resource and player folders of this process. A tool or a test may choose one folder
// for both before the first window opens (an empty path chooses the program's own again).
std::filesystem::path DataFolder();
std::filesystem::path PlayerFolder();
void SetDataFolder(const std::filesystem::path& folder);

// Places a resource file in the data folder. A name shorter than two characters is no file
// name and gives an empty path. A name with two consecutive backslashes or a colon, or an
// absolute path, is taken as it stands; any other name goes below the data folder, a
// leading backslash dropped. Backslashes become the platform's separator, and each
// component is matched against what is on disk without regard to case (see
// ResolveCaseInsensitive).
std::filesystem::path DataFilePath(std::string_view name);

// A file of the player's in the player folder, which is made (with its parents) when it
// does not exist yet.
std::filesystem::path PlayerFilePath(std::string_view name);

// Matches each component of a relative name against the entries below base, ignoring
// case; an exact match wins. From the first component with no match on, the rest of the
// name is kept as written, so the result also names files that do not exist yet.
std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& base, std::string_view relative);

// The name with every backslash turned into the platform's separator.
std::string WithSlashes(std::string_view name);
