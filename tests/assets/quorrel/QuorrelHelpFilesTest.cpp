// Quorrel's help in the program folder: every language with help of its own has the same
// pages as the English help, declared UTF-8 and linked among themselves, and a compiled help
// file that holds them, marked with the language whose code page its contents are written in.
#include "THelpFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Folder = QUORREL_DIR;

std::string Contents(const fs::path& file)
{
    // Binary mode keeps every byte, so offsets into a compiled help file hold. A file that cannot
    // be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Checks the form of each sequence: a lead byte, then as many continuation bytes as it announces.
// Empty text passes.
bool ValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow: 0xD0 >> 5 is 6, so one; 0xE2 >> 4
        // is 14, so two; 0xF0 >> 3 is 30, so three. A stray continuation byte such as 0x80 fits
        // none and gives -1.
        const int follow = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The test for -1 must come first, as i + follow is unsigned. That sum is the index of the
        // sequence's last byte, which has to lie inside the text.
        if (follow < 0 || i + follow >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += 1 + follow;
    }
    return true;
}

// Bare names of the files directly in folder; subfolders are left out. Being a set, the result
// compares equal whatever order the folder is listed in. A missing folder throws.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    return names;
}

// Reads a little-endian number by going from its last byte to its first: the bytes 09 04 give
// 0x409. The caller makes sure that at + width stays within bytes.
std::uint64_t Little(const std::string& bytes, std::size_t at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// What SystemOf found; a record that is absent leaves its field at 0 or empty, which then matches
// no row of Languages.
struct TSystem
{
    std::uint32_t language = 0;
    std::string title;
};

// The language and title a help file's #SYSTEM records give: its directory entry names where
// its uncompressed records lie.
std::optional<TSystem> SystemOf(const std::string& chm)
{
    // The content offset read next takes the 8 bytes from 0x58, so 0x60 bytes are the least that
    // will do.
    if (chm.size() < 0x60 || chm.compare(0, 4, "ITSF") != 0)
        return std::nullopt;
    const std::uint64_t content = Little(chm, 0x58, 8);
    // A directory entry starts with the length of its name, here 8, which keeps the search from
    // stopping at the bare name elsewhere.
    const std::string entry("\x08/#SYSTEM", 9);
    std::size_t at = chm.find(entry);
    if (at == std::string::npos)
        return std::nullopt;
    at += entry.size();
    std::uint64_t numbers[3] = {};
    for (std::uint64_t& number : numbers) {
        // Each number is stored seven bits to a byte, highest first, with the top bit set while
        // more follow: 0x81 0x00 gives 1, then 128. Nine bytes make 63 bits, which still fit the
        // value.
        for (int i = 0; i < 9 && at < chm.size(); ++i) {
            const auto b = static_cast<unsigned char>(chm[at++]);
            number = number << 7 | (b & 0x7f);
            if ((b & 0x80) == 0)
                break;
        }
    }
    const auto [section, offset, length] = numbers;
    // Only section 0 is stored uncompressed and can be read in place; the records must also end
    // within the file.
    if (section != 0 || content + offset + length > chm.size())
        return std::nullopt;
    TSystem system;
    // The first record comes after four leading bytes. The loop goes on only while a record's code
    // and size, two bytes each, fit before the end.
    for (std::size_t record = content + offset + 4; record + 4 <= content + offset + length;) {
        const auto code = Little(chm, record, 2);
        const auto size = static_cast<std::size_t>(Little(chm, record + 2, 2));
        if (code == 4 && size >= 4)
            system.language = static_cast<std::uint32_t>(Little(chm, record + 4, 4));
        else if (code == 3)
            system.title = std::string(chm.c_str() + record + 4); // up to its terminating zero
        // Size counts the data without the four header bytes, so even an empty record moves the
        // loop forward.
        record += 4 + size;
    }
    return system;
}

// What one language's help must show: code is looked for in the pages, lcid and title in the
// compiled file.
struct THelpLanguage
{
    std::string languageFile;
    std::string code; // the pages' lang attribute
    std::uint32_t lcid;
    std::string title; // in the language's ANSI code page
};

const THelpLanguage Languages[] = {
    {"English.lng", "en", 0x409, "Quorrel Help"},
    {"German.lng", "de", 0x407, "Quorrel-Hilfe"},
    {"Russian.lng", "ru", 0x419, "\xD1\xEF\xF0\xE0\xE2\xEA\xE0 Quorrel"}, // "Справка" in Windows-1251
};

// The files the page's href and src attributes name, without their #fragments.
std::vector<std::string> LinkTargets(const std::string& html)
{
    std::vector<std::string> targets;
    // The attribute includes its opening quote, so the name starts right after it and runs to the
    // closing quote or a #: href="index.html#top" gives index.html.
    for (const std::string attribute : {"href=\"", "src=\""}) {
        for (std::size_t at = html.find(attribute); at != std::string::npos;
             at = html.find(attribute, at + 1)) {
            const std::size_t start = at + attribute.size();
            const std::size_t end = html.find_first_of("\"#", start);
            if (end != std::string::npos)
                targets.push_back(html.substr(start, end - start));
        }
    }
    return targets;
}

TEST(QuorrelHelpFiles, EachLanguageHasTheEnglishPagesDeclaredUtf8AndLinkedAmongThemselves)
{
    const fs::path english = Folder / THelpFiles::For("languages\\English.lng").pages;
    const std::set<std::string> pages = FilesIn(english.parent_path());
    // Without this an empty English folder would leave the loop over the pages nothing to check.
    ASSERT_TRUE(pages.contains("index.html") && pages.contains("style.css"));
    for (const THelpLanguage& language : Languages) {
        SCOPED_TRACE(language.languageFile);
        const fs::path index = Folder / THelpFiles::For("languages\\" + language.languageFile).pages;
        // Has to stop the test here, since listing the folder of a missing index could throw.
        ASSERT_TRUE(fs::is_regular_file(index));
        // Equal sets, so a page too many fails as well as one too few.
        EXPECT_EQ(FilesIn(index.parent_path()), pages);
        for (const std::string& page : pages) {
            if (!page.ends_with(".html"))
                continue;
            SCOPED_TRACE(page);
            const std::string html = Contents(index.parent_path() / page);
            EXPECT_TRUE(ValidUtf8(html));
            // The form older help viewers read, as well as browsers.
            EXPECT_NE(html.find(R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)"),
                      std::string::npos);
            EXPECT_NE(html.find("<html lang=\"" + language.code + "\">"), std::string::npos);
            // Targets are compared with bare file names, so a link to a web address or into a
            // subfolder fails too.
            for (const std::string& target : LinkTargets(html))
                EXPECT_TRUE(pages.contains(target)) << "links to " << target;
        }
    }
}

TEST(QuorrelHelpFiles, EachLanguagesHelpFileHoldsItsPagesAndNamesItsLanguage)
{
    for (const THelpLanguage& language : Languages) {
        SCOPED_TRACE(language.languageFile);
        const THelpFiles help = THelpFiles::For("languages\\" + language.languageFile);
        const std::string chm = Contents(Folder / help.compiled);
        const std::optional<TSystem> system = SystemOf(chm);
        // A missing file reads as empty and ends up here as well; system must hold a value before
        // it is dereferenced below.
        ASSERT_TRUE(system) << "a help file at " << help.compiled;
        // Help viewers read the contents and the title in the code page of this language.
        EXPECT_EQ(system->language, language.lcid);
        EXPECT_EQ(system->title, language.title);
        // The directory of a compiled help file keeps its entry names uncompressed, each with a
        // leading slash, so a plain search of the bytes finds them.
        for (const std::string& page : FilesIn((Folder / help.pages).parent_path()))
            EXPECT_NE(chm.find("/" + page), std::string::npos) << page << " is in " << help.compiled;
        EXPECT_NE(chm.find("/toc.hhc"), std::string::npos);
    }
}

TEST(QuorrelHelpFiles, EveryLanguageFileFindsItsHelp)
{
    // Goes by the folder rather than the table, so a language without a row in Languages must also
    // be given help files that exist.
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder / "Languages")) {
        const THelpFiles help = THelpFiles::For("languages\\" + entry.path().filename().string());
        EXPECT_TRUE(fs::is_regular_file(Folder / help.compiled)) << help.compiled;
        EXPECT_TRUE(fs::is_regular_file(Folder / help.pages)) << help.pages;
    }
}

} // namespace
