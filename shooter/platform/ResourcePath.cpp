/*
 * Places game files in real folders and finds them on a case-sensitive disk. DataFolder and
 * PlayerFolder both ask first for a folder set through SetDataFolder and fall back to a pair
 * worked out once per process from the program's folder, $XDG_DATA_HOME and the user's home.
 * DataFilePath puts a resource name below the first and hands it to ResolveCaseInsensitive, which
 * walks the name one component at a time. PlayerFilePath uses the second and creates it, but keeps
 * the case of the name as written.
 */
#include "ResourcePath.h"

#include "ProgramFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes must agree first, since std::equal reads as many characters of b as a has. Without
    // the unsigned char casts, a byte above 127 could reach tolower as a negative value, which is
    // undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of folder whose name equals component ignoring case, or component itself.
std::string MatchEntry(const std::filesystem::path& folder, const std::string& component, bool& found)
{
    std::error_code error;
    if (std::filesystem::exists(folder / component, error)) {
        found = true;
        return component;
    }
    // A folder that is missing or cannot be read sets error, which ends the search as a plain miss
    // instead of throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (EqualIgnoringCase(name, component)) {
            found = true;
            return name;
        }
    }
    found = false;
    return component;
}

// An empty path here means that no folder was chosen. Nothing guards it against a change while
// another thread reads it.
std::filesystem::path& ChosenDataFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// An entry of that name in any mix of cases will do; whether it is a folder is not checked.
bool HoldsResources(const std::filesystem::path& folder)
{
    bool found = false;
    MatchEntry(folder, "DAT", found);
    return found;
}

const char* Variable(const char* name)
{
    const char* const value = std::getenv(name);
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // text.
    return value ? value : "";
}

// The running user's home: $HOME, else the account's entry.
std::string Home()
{
    if (const std::string home = Variable("HOME"); !home.empty())
        return home;
    const passwd* const account = getpwuid(getuid());
    return account && account->pw_dir ? account->pw_dir : "";
}

// Where this program's resources and its player's files are, found once.
struct TOwnFolders
{
    std::filesystem::path resources;
    std::filesystem::path player;
};

const TOwnFolders& OwnFolders()
{
    // Runs at the first call only, so later changes to the environment have no effect. The
    // resources come first because the player's folder depends on them.
    static const TOwnFolders folders = [] {
        TOwnFolders found;
        found.resources = ResourceFolderFor(ProgramFolder());
        found.player = PlayerFolderFor(ProgramFolder(), found.resources, Variable("XDG_DATA_HOME"), Home());
        return found;
    }();
    return folders;
}

} // namespace

std::filesystem::path ResourceFolderFor(const std::filesystem::path& programFolder)
{
    if (HoldsResources(programFolder))
        return programFolder;
    const std::filesystem::path shared = programFolder / ".." / "share" / "games" / "drizzlewick";
    std::error_code error;
    if (HoldsResources(shared))
        return std::filesystem::weakly_canonical(shared, error);
    return programFolder;
}

std::filesystem::path PlayerFolderFor(const std::filesystem::path& programFolder,
                                      const std::filesystem::path& resourceFolder,
                                      std::string_view xdgDataHome, std::string_view home)
{
    // ResourceFolderFor also returns programFolder when it finds no resources at all, so the
    // player's files go beside the program in that case too.
    if (resourceFolder == programFolder)
        return programFolder;
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/')
        return std::filesystem::path(xdgDataHome) / "drizzlewick";
    return std::filesystem::path(home) / ".local" / "share" / "drizzlewick";
}

std::filesystem::path DataFolder()
{
    const std::filesystem::path& chosen = ChosenDataFolder();
    return chosen.empty() ? OwnFolders().resources : chosen;
}

std::filesystem::path PlayerFolder()
{
    const std::filesystem::path& chosen = ChosenDataFolder();
    return chosen.empty() ? OwnFolders().player : chosen;
}

void SetDataFolder(const std::filesystem::path& folder)
{
    ChosenDataFolder() = folder;
}

std::string WithSlashes(std::string_view name)
{
    std::string result(name);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::filesystem::path ResolveCaseInsensitive(const std::filesystem::path& base, std::string_view relative)
{
    std::filesystem::path result = base;
    bool matching = true;
    const std::string text = WithSlashes(relative);
    std::size_t start = 0;
    // The last component sets start to one past the size, which ends the loop. Empty components,
    // from doubled or trailing slashes, are skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string component = text.substr(start, end - start);
        if (!component.empty()) {
            // The first miss clears matching, and nothing sets it again, so the disk is not
            // searched below a folder that was not found. With dat/OBJ on disk but no tub.dat in
            // it, "DAT\Obj\Tub.dat" becomes dat/OBJ/Tub.dat.
            if (matching && component != "." && component != "..")
                result /= MatchEntry(result, component, matching);
            else
                result /= component;
        }
        start = end + 1;
    }
    return result;
}

std::filesystem::path DataFilePath(std::string_view name)
{
    if (name.size() < 2)
        return {};
    // A full path names its file already: a drive or UNC form, or an absolute path here.
    if (name.find("\\\\") != std::string_view::npos || name.find(':') != std::string_view::npos ||
        name.front() == '/')
        return std::filesystem::path(WithSlashes(name));
    if (name.front() == '\\')
        name.remove_prefix(1);
    return ResolveCaseInsensitive(DataFolder(), name);
}

std::filesystem::path PlayerFilePath(std::string_view name)
{
    const std::filesystem::path folder = PlayerFolder();
    // An installed game's player has no folder of the game's yet; the files it will hold
    // must be writable from the first run on.
    std::error_code error;
    // A failure is not reported here: the path is returned all the same, and the caller meets the
    // error on opening the file.
    std::filesystem::create_directories(folder, error);
    return folder / std::filesystem::path(WithSlashes(name));
}
