// The language files the game ships: every caption in every one of them, and access letters
// that never repeat within a menu.
#include "LngU.h"
#include "TMenuKeys.h"
#include "TSaveFailure.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives bare file names such as "English.lng", not paths, so each can go straight to Load of a
// TLngU built on the same folder. The extension is compared with its case, and the order is
// whatever the file system yields, so no test may lean on it.
std::vector<std::string> ShippedLanguages()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(QUORREL_LANGUAGES_DIR))
        if (entry.path().extension() == ".lng")
            files.push_back(entry.path().filename().string());
    return files;
}

TEST(LanguageFilesTest, AccessLetterIsTheCharacterAfterTheFirstSingleAmpersand)
{
    // A doubled ampersand stands for a literal one and is stepped over as a pair: in "Salt &&
    // &pepper" the pair is skipped and the next single mark gives "p". The letter comes back as a
    // whole UTF-8 character, two bytes for "Ü", and keeps its case. A mark with nothing after it
    // gives an empty string.
    const std::map<std::string, std::string> cases = {
        {"&New game", "N"}, {"E&xit", "x"},       {"Spiels&tärke", "t"},    {"Ü&ber", "b"},
        {"&Über", "Ü"},     {"В&ыход", "ы"},      {"Salt && &pepper", "p"}, {"No letter", ""},
        {"Ends in &", ""},  {"Only && here", ""},
    };
    for (const auto& [caption, letter] : cases)
        EXPECT_EQ(TMenuKeys::AccessLetter(caption), letter) << caption;
}

TEST(LanguageFilesTest, EveryMenuMarksEachAccessLetterOnceInEveryLanguage)
{
    const std::vector<std::string> files = ShippedLanguages();
    // Without this floor a folder with no language files would let the loop below pass without
    // checking anything.
    ASSERT_GE(files.size(), 3u);
    // KeepAsFallback is not called here, so a caption missing from a file comes back empty instead
    // of being covered by the English one.
    TLngU lng(QUORREL_LANGUAGES_DIR);
    for (const std::string& file : files) {
        ASSERT_TRUE(lng.Load(file)) << file;
        for (const TMenuKeys::TMenu& menu : TMenuKeys::Menus()) {
            // Fresh for each menu: the same letter may serve in two different menus, but not twice
            // in one.
            std::map<QString, std::string> taken;
            for (const std::string_view key : menu.keys) {
                const std::string caption = lng.Value(std::string(key));
                const std::string letter = TMenuKeys::AccessLetter(caption);
                EXPECT_FALSE(letter.empty()) << file << ", " << key << " marks no access letter";
                // Letters are matched without regard to case, as the menus do.
                const QString folded = QString::fromStdString(letter).toCaseFolded();
                // On a clash emplace leaves the earlier entry in place, so at->second is the
                // caption that took the letter first and the message can name both.
                const auto [at, fresh] = taken.emplace(folded, caption);
                EXPECT_TRUE(fresh) << file << ", " << menu.name << " menu: \"" << caption << "\" and \""
                                   << at->second << "\" both mark " << letter;
            }
        }
    }
}

TEST(LanguageFilesTest, EveryHeadingMarksALetterNoneOfTheWindowsAltKeysTakesInEveryLanguage)
{
    const std::vector<std::string> files = ShippedLanguages();
    ASSERT_GE(files.size(), 3u);
    TLngU lng(QUORREL_LANGUAGES_DIR);
    for (const std::string& file : files) {
        ASSERT_TRUE(lng.Load(file)) << file;
        // Headings are held against the window's own Alt letters only, not against one another.
        for (const std::string_view key : TMenuKeys::HeadingKeys()) {
            const std::string caption = lng.Value(std::string(key));
            const std::string letter = TMenuKeys::AccessLetter(caption);
            EXPECT_FALSE(letter.empty()) << file << ", " << key << " \"" << caption << "\" marks no letter";
            for (const std::string_view taken : TMenuKeys::WindowAltLetters())
                EXPECT_NE(letter, taken) << file << ", " << key << " \"" << caption
                                         << "\" marks a letter of the window's own Alt keys";
        }
    }
}

TEST(LanguageFilesTest, AHeadingIsShownWithoutTheMarkOfItsLetter)
{
    // The single mark goes and a doubled ampersand shrinks to one, so "Salt && &pepper" is shown
    // as "Salt & pepper". A caption without a mark stays as it is.
    const std::map<std::string, std::string> cases = {
        {"S&piel", "Spiel"}, {"&Игра", "Игра"}, {"Salt && &pepper", "Salt & pepper"}, {"Help", "Help"}};
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(TMenuKeys::WithoutMark(caption), shown) << caption;
}

TEST(LanguageFilesTest, EveryLanguageHasEveryCaptionOfTheEnglishFile)
{
    TLngU english(QUORREL_LANGUAGES_DIR);
    ASSERT_TRUE(english.Load("English.lng"));
    std::vector<std::string> keys;
    // Keys are counted up from s1 until the first empty value. A gap in the English file would
    // therefore end the list early, and the minimum below catches a gap among the first 29.
    for (int i = 1; !english.Value("s" + std::to_string(i)).empty(); ++i)
        keys.push_back("s" + std::to_string(i));
    ASSERT_GE(keys.size(), 29u) << "through the captions of undo, hint and the results";
    for (const std::string& file : ShippedLanguages()) {
        TLngU lng(QUORREL_LANGUAGES_DIR);
        ASSERT_TRUE(lng.Load(file));
        // With no fallback kept, a caption the file lacks reads as empty, which IsUsableText
        // refuses along with damaged text.
        for (const std::string& key : keys)
            EXPECT_TRUE(TLngU::IsUsableText(lng.Value(key))) << file << " lacks " << key;
    }
}

// Settings that could not be saved are told in the player's language: each kind of refusal in
// words of its own, and a reason no language names in the system's words.
TEST(LanguageFilesTest, EveryLanguageTellsEachReasonASaveFailedApart)
{
    // Errors with the same kind must give the same text, and different kinds different texts. The
    // kind is only a label for grouping and for messages, and is not compared with the text
    // itself.
    const struct
    {
        int error;
        const char* kind;
    } cases[] = {
        {EACCES, "permission"},
        {EPERM, "permission"},
        {EROFS, "read-only"},
        {ENOSPC, "full"},
        {EDQUOT, "full"},
        {EFBIG, "full"},
        {EISDIR, "not a file"},
        {TSaveOutcome::NotAFile, "not a file"},
        {EIO, "the system's words"},
    };
    for (const std::string& file : ShippedLanguages()) {
        SCOPED_TRACE(file);
        TLngU lng(QUORREL_LANGUAGES_DIR);
        ASSERT_TRUE(lng.Load(file));
        // Holds lng by reference, so it looks captions up in the language loaded just above and
        // must not outlive this pass of the loop.
        const auto text = [&lng](const std::string& key) { return lng.Value(key); };
        std::map<std::string, std::string> byKind;
        std::set<std::string> texts;
        for (const auto& c : cases) {
            const std::string reason = TSaveFailure::Reason(c.error, text);
            EXPECT_TRUE(TLngU::IsUsableText(reason)) << c.kind;
            // The first error of a kind sets its text and later ones are compared with it: EACCES
            // stores the text for "permission", then EPERM must match it. Only a first text goes
            // into the set, since a repeat within a kind is expected.
            const auto [at, fresh] = byKind.emplace(c.kind, reason);
            EXPECT_EQ(at->second, reason) << "one kind, one text: " << c.kind;
            if (fresh) {
                EXPECT_TRUE(texts.insert(reason).second) << c.kind << " reads like another kind";
            }
        }
        EXPECT_EQ(byKind["the system's words"], std::strerror(EIO));

        // Both files fail for the same reason, yet each path must be listed with the reason on the
        // line after it.
        const std::string message =
            TSaveFailure::Message({{"/home/a/.config/Orbelin/Quorrel.conf", EROFS},
                                   {"/home/a/.config/Orbelin/Quorrel-game.conf", EROFS}},
                                  text);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the heading.
        EXPECT_EQ(message.rfind(lng.Value("s30"), 0), 0u) << "the heading first";
        EXPECT_NE(message.find("/home/a/.config/Orbelin/Quorrel.conf\n" + byKind["read-only"]),
                  std::string::npos);
        EXPECT_NE(message.find("/home/a/.config/Orbelin/Quorrel-game.conf\n" + byKind["read-only"]),
                  std::string::npos);
    }
}

} // namespace
