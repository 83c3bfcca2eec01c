#include "ShooterFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::filesystem::path ProgramFolder()
{
    return DRIZZLEWICK_DIR;
}

std::filesystem::path Resolve(const std::string& name)
{
    std::filesystem::path path = ProgramFolder();
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '\\')) {
        std::filesystem::path match;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            const std::string candidate = entry.path().filename().string();
            if (candidate == part || (match.empty() && SameIgnoringCase(candidate, part)))
                match = entry.path();
        }
        if (match.empty())
            return {};
        path = match;
    }
    return path;
}

TClipFile LoadClip(const std::string& name)
{
    const std::filesystem::path path = Resolve(name);
    std::optional<TClipFile> clip = TClipFile::Read(path);
    EXPECT_TRUE(clip) << name << " does not load";
    return clip ? *clip : TClipFile{};
}
