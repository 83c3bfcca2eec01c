#include "ResourcePath.h"

#include "ProgramFolder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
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

} // namespace

namespace {

std::filesystem::path& ChosenDataFolder()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

std::filesystem::path DataFolder()
{
    const std::filesystem::path& chosen = ChosenDataFolder();
    return chosen.empty() ? ProgramFolder() : chosen;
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
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string component = text.substr(start, end - start);
        if (!component.empty()) {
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
