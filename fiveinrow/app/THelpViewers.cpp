/*
 * Works out from environment variables and the desktop's own files whether something here can open
 * the help. FromEnvironment collects the folder lists once; the queries then read the file system
 * afresh on each call and keep no result. FirstStep asks them in order of preference, and
 * HasBrowser builds on HasApplicationFor and OnPath. Files and folders that are missing or
 * unreadable count as holding nothing, so the queries answer false for them instead of failing.
 */
#include "THelpViewers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An application registered for this type makes FirstStep choose the compiled help over the pages.
constexpr const char* CompiledHelpType = "application/vnd.ms-htmlhelp";

// The browsers xdg-open tries by name when nothing is registered, graphical and text ones.
constexpr const char* KnownBrowsers[] = {"x-www-browser",    "firefox",       "iceweasel",   "seamonkey",
                                         "mozilla",          "epiphany",      "konqueror",   "chromium",
                                         "chromium-browser", "google-chrome", "www-browser", "links2",
                                         "elinks",           "links",         "lynx",        "w3m"};

// An empty variable takes the fallback just as an unset one does. Empty parts are dropped, so
// "/a::/b" gives two folders, and an empty text gives none.
std::vector<fs::path> Folders(const char* variable, const std::string& fallback)
{
    const char* value = std::getenv(variable);
    std::string text = value != nullptr && value[0] != '\0' ? value : fallback;
    std::vector<fs::path> folders;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ':')) {
        if (!part.empty()) {
            folders.emplace_back(part);
        }
    }
    return folders;
}

// The null test is needed because a std::string must not be built from a null pointer.
std::string Home()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// A ";"-separated list of a desktop file or mimeapps.list holds the item.
bool ListHolds(const std::string& list, const std::string& item)
{
    std::istringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ';')) {
        if (part == item) {
            return true;
        }
    }
    return false;
}

// The value of the key in the desktop file's main group, or empty.
std::string DesktopValue(const fs::path& file, const std::string& key)
{
    // A file that cannot be opened yields no lines, so the answer is the same as for a missing
    // key.
    std::ifstream in(file);
    std::string line;
    bool mainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // Each group header sets this anew, so a key of the same name under an action's group
            // is not taken for the main one.
            mainGroup = line == "[Desktop Entry]";
        } else if (mainGroup && line.starts_with(key + "=")) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// A file without a Hidden key passes the first test, since its value reads as empty; a file
// without a Type key fails the second.
bool IsApplication(const fs::path& file)
{
    return DesktopValue(file, "Hidden") != "true" && DesktopValue(file, "Type") == "Application";
}

} // namespace

THelpViewers THelpViewers::FromEnvironment()
{
    THelpViewers viewers;
    const std::string home = Home();
    viewers.configDirs = Folders("XDG_CONFIG_HOME", home + "/.config");
    for (const fs::path& folder : Folders("XDG_CONFIG_DIRS", "/etc/xdg")) {
        viewers.configDirs.push_back(folder);
    }
    viewers.dataDirs = Folders("XDG_DATA_HOME", home + "/.local/share");
    for (const fs::path& folder : Folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
        viewers.dataDirs.push_back(folder);
    }
    viewers.path = Folders("PATH", "");
    const char* browser = std::getenv("BROWSER");
    viewers.browser = browser != nullptr ? browser : "";
    return viewers;
}

bool THelpViewers::OnPath(const std::string& program) const
{
    if (program.empty()) {
        return false;
    }
    // With an error code is_regular_file returns false where it would otherwise throw. It also
    // keeps folders out, which can pass the X_OK test as well.
    const auto executable = [](const fs::path& file) {
        std::error_code error;
        return fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
    };
    // A name with a slash is a path already and is not looked for in the folders of PATH, as in a
    // shell.
    if (program.find('/') != std::string::npos) {
        return executable(program);
    }
    for (const fs::path& folder : path) {
        if (executable(folder / program)) {
            return true;
        }
    }
    return false;
}

bool THelpViewers::HasApplicationFor(const std::string& mimeType) const
{
    std::vector<fs::path> applications;
    for (const fs::path& folder : dataDirs) {
        applications.push_back(folder / "applications");
    }
    // An association alone proves little, because it can outlive the program it names. The name
    // counts only if its desktop file exists in one of the applications folders and passes
    // IsApplication.
    const auto installed = [&](const std::string& desktopFile) {
        for (const fs::path& folder : applications) {
            std::error_code error;
            if (fs::is_regular_file(folder / desktopFile, error) && IsApplication(folder / desktopFile)) {
                return true;
            }
        }
        return false;
    };

    // Associations the user or the system made.
    std::vector<fs::path> lists;
    for (const fs::path& folder : configDirs) {
        lists.push_back(folder / "mimeapps.list");
    }
    for (const fs::path& folder : applications) {
        lists.push_back(folder / "mimeapps.list");
    }
    for (const fs::path& list : lists) {
        std::ifstream in(list);
        std::string line;
        bool naming = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.front() == '[') {
                // Other groups, such as the one for removed associations, switch this off, so
                // their lines do not count as a registration.
                naming = line == "[Default Applications]" || line == "[Added Associations]";
            } else if (naming && line.starts_with(mimeType + "=")) {
                std::istringstream names(line.substr(mimeType.size() + 1));
                std::string name;
                while (std::getline(names, name, ';')) {
                    // The names are tried in turn, so an entry whose application is gone does not
                    // hide a later one that is installed.
                    if (!name.empty() && installed(name)) {
                        return true;
                    }
                }
            }
        }
    }

    // Applications that say they open the type.
    for (const fs::path& folder : applications) {
        std::error_code error;
        // Both the constructor and increment report through the error code, so a missing folder
        // skips the loop and a failure midway ends the walk of this folder alone; the next folder
        // starts with a fresh code.
        for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            // The extension is tested first so that other files in the folder are not opened and
            // read.
            if (entry->path().extension() == ".desktop" &&
                ListHolds(DesktopValue(entry->path(), "MimeType"), mimeType) &&
                IsApplication(entry->path())) {
                return true;
            }
        }
    }
    return false;
}

bool THelpViewers::HasBrowser() const
{
    // Registered applications are asked for before BROWSER and the known names; the first hit
    // settles the answer.
    if (HasApplicationFor("text/html") || HasApplicationFor("x-scheme-handler/http")) {
        return true;
    }
    std::istringstream named(browser);
    std::string program;
    // The entry "firefox %s" is looked up as "firefox"; an entry without a space is taken whole,
    // since substr accepts npos as its length.
    while (std::getline(named, program, ':')) {
        // An entry may be a command line with %s for the address; its program is its first word.
        if (OnPath(program.substr(0, program.find(' ')))) {
            return true;
        }
    }
    for (const char* known : KnownBrowsers) {
        if (OnPath(known)) {
            return true;
        }
    }
    return false;
}

THelpViewers::TStep THelpViewers::FirstStep() const
{
    // Without the opener on PATH, neither registrations nor browsers are looked at, and the answer
    // is Message.
    if (!OnPath("xdg-open")) {
        return TStep::Message;
    }
    if (HasApplicationFor(CompiledHelpType)) {
        return TStep::CompiledHelp;
    }
    return HasBrowser() ? TStep::Pages : TStep::Message;
}
