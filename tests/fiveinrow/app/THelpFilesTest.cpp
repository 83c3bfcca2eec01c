#include "THelpFiles.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

void PrintTo(const THelpFiles& help, std::ostream* out)
{
    *out << help.compiled << " / " << help.pages;
}

namespace {

TEST(THelpFiles, EachLanguageGetsItsOwnHelpAndOtherLanguagesTheEnglishOne)
{
    const THelpFiles english{"quorrel.chm", "help/index.html"};
    const THelpFiles german{"quorrel-de.chm", "help/de/index.html"};
    const THelpFiles russian{"quorrel-ru.chm", "help/ru/index.html"};
    const struct
    {
        std::string languagePath;
        THelpFiles help;
    } cases[] = {
        {"Languages\\English.lng", english},
        {"languages\\German.lng", german},
        {"languages\\Russian.lng", russian},
        // Stored paths come in any case and with either slash.
        {"LANGUAGES\\GERMAN.LNG", german},
        {"languages/russian.Lng", russian},
        {"languages\\rUsSiAn.lng", russian},
        // A language without help of its own.
        {"languages\\French.lng", english},
        // Only the whole name counts, and only a language file's.
        {"languages\\Germany.lng", english},
        {"languages\\Swiss German.lng", english},
        {"languages\\German", english},
        {"languages\\German.lng.bak", english},
        {"German.lng", german},
        {"languages\\.lng", english},
        {"", english},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THelpFiles::For(c.languagePath), c.help) << c.languagePath;
    }
}

} // namespace
