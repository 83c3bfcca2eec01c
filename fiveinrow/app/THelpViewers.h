#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What on this system could show the help, found the way the desktop's opener (xdg-open)
// looks, but without running it: the opener tries every browser it knows before it gives
// up on a file nothing is registered for, which can take many seconds.
struct THelpViewers
{
    std::vector<std::filesystem::path> configDirs; // XDG_CONFIG_HOME, then XDG_CONFIG_DIRS
    std::vector<std::filesystem::path> dataDirs;   // XDG_DATA_HOME, then XDG_DATA_DIRS
    std::vector<std::filesystem::path> path;       // PATH
    std::string browser;                           // BROWSER

    // From the process's environment, with the freedesktop defaults where it sets nothing.
    static THelpViewers FromEnvironment();

    // An executable file of that name in a folder of PATH, or at that path.
    bool OnPath(const std::string& program) const;

    // An application is registered for the MIME type: a desktop file of the applications
    // folders lists it, or a mimeapps.list names an application for it.
    bool HasApplicationFor(const std::string& mimeType) const;

    // Something the opener would show a web page with: an application for HTML or web
    // addresses, a browser named in BROWSER, or one of the browsers it tries by name.
    bool HasBrowser() const;

    // What F1 starts with.
    enum class TStep
    {
        CompiledHelp,
        Pages,
        Message
    };
    TStep FirstStep() const;
};
