// The game's values read a line at a time from a file too large for the toolkit's reader: for
// every form of value, either what the toolkit itself reads from the same lines, or absent.
#include "TIniScan.h"

#include <QSettings>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Each text is scanned for Lang, and a value that is found must also be what QSettings reads from
// the same text. Where the scan cannot be sure, as with lists, typed values, unknown escapes or
// open quotes, it must leave the key out and not guess. The last good line wins, but a bad line
// after it takes the value away again: Lang=abc followed by Lang=a,b gives nothing.
TEST(TIniScanTest, ValuesReadAsTheToolkitReadsThemOrNotAtAll)
{
    const struct
    {
        const char* name;
        std::string text;
        std::optional<std::string> lang;
    } cases[] = {
        {"a plain value", "[General]\nLang=languages\\\\German.lng\n", "languages\\German.lng"},
        {"keys before any section", "Lang=abc\n[Other]\nLang=other\n", "abc"},
        {"the section named in lower case", "[general]\nLang=abc\n", "abc"},
        {"blanks around the name and the value", "[General]\n  Lang =  abc  \n", "abc"},
        {"a value in quotes", "[General]\nLang=\" a, b; \\\"c\\\" \"\n", " a, b; \"c\" "},
        {"an empty value", "[General]\nLang=\n", ""},
        {"Windows line ends", "[General]\r\nLang=abc\r\n", "abc"},
        {"a later line over an earlier", "[General]\nLang=first\nLang=second\n", "second"},
        {"a comment line", "[General]\n;Lang=commented\nLang=abc\n", "abc"},
        {"another section only", "[Other]\nLang=abc\n", std::nullopt},
        {"a key that only begins alike", "[General]\nLanguage=abc\n", std::nullopt},
        {"a list", "[General]\nLang=a, b\n", std::nullopt},
        {"a typed value", "[General]\nLang=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)\n", std::nullopt},
        {"an escape the game never writes", "[General]\nLang=a\\tb\n", std::nullopt},
        {"a comment after the value", "[General]\nLang=abc ; note\n", std::nullopt},
        {"a quote left open", "[General]\nLang=\"abc\n", std::nullopt},
        {"a bad line after a good one", "[General]\nLang=abc\nLang=a,b\n", std::nullopt},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        // No text contains Skill, so it must be missing from the result and not come back empty.
        const auto values = TIniScan::GeneralValues(in, {"Lang", "Skill"});
        const auto found = values.find("Lang");
        const std::optional<std::string> lang =
            found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
        EXPECT_EQ(lang, c.lang);
        EXPECT_EQ(values.count("Skill"), 0u);
        // An absent value is allowed whatever the toolkit would read, so there is nothing to
        // compare.
        if (!lang)
            continue;
        // The case's index in the array gives each case a file of its own.
        const QString path = folder.filePath(QString("case-%1.conf").arg(&c - cases));
        // Binary mode writes the line ends exactly as the case has them, \r\n included.
        std::ofstream(path.toStdString(), std::ios::binary) << c.text;
        const QSettings toolkit(path, QSettings::IniFormat);
        // A list would have another type, so this makes sure that the toolkit too sees one single
        // string.
        EXPECT_EQ(toolkit.value("Lang").typeId(), QMetaType::QString);
        EXPECT_EQ(toolkit.value("Lang").toString().toStdString(), *lang) << "as the toolkit reads it";
    }
}

} // namespace
