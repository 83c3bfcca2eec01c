/*
 * Turns a language file's path into the help that belongs to it: folder and extension are
 * stripped, the rest is lowered and looked up in a table, and a name that finds no match falls
 * through to the English help. "languages\German.LNG" becomes "german" and gives quorrel-de.chm.
 */
#include "THelpFiles.h"

#include <cctype>
#include <string_view>

namespace {

struct TTranslatedHelp
{
    std::string_view name; // the language file's name without ".lng", in lower case
    std::string_view code;
};

constexpr TTranslatedHelp Translated[] = {{"german", "de"}, {"russian", "ru"}};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

} // namespace

THelpFiles THelpFiles::For(const std::string& languagePath)
{
    const std::size_t slash = languagePath.find_last_of("\\/");
    std::string name = Lower(slash == std::string::npos ? languagePath : languagePath.substr(slash + 1));
    constexpr std::string_view Extension = ".lng";
    // The size must exceed the extension's, so a file called just ".lng" is not cut down to an
    // empty name.
    if (name.size() > Extension.size() && name.ends_with(Extension)) {
        name.resize(name.size() - Extension.size());
        for (const TTranslatedHelp& help : Translated) {
            if (name == help.name) {
                const std::string code(help.code);
                return {"quorrel-" + code + ".chm", "help/" + code + "/index.html"};
            }
        }
    }
    return {"quorrel.chm", "help/index.html"};
}
