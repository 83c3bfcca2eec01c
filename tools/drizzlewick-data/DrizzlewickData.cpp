// drizzlewick-data: opens the shooter's sealed data files ("state0.dat", "table.dat",
// "state.dat") with the game's own code.
//
//   drizzlewick-data unseal FILE OUT   deciphered text to OUT; exit 0 when the checksum
//                                      matches, 3 when it does not (OUT still written), 2
//                                      when FILE cannot be read or deciphered (OUT untouched)
//   drizzlewick-data seal FILE         seals standard input into FILE
//   drizzlewick-data scores FILE LEVEL the level's top ten as "name TAB score" lines, as
//                                      the high-score window lists them; exit codes as
//                                      for unseal
//
// Exit 1 means a usage error or an output that could not be written. Standard output
// carries only data; every diagnostic, the game's "CRC error!" line included, goes to
// standard error. OUT is replaced whole or not at all. The key is the game's: the one built
// in, or DRIZZLEWICK_FILE_KEY from the environment.
#include "HighScores.h"
#include "ScoresTable.h"
#include "SealedFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int exitUsage = 1;
constexpr int exitUnreadable = 2;
constexpr int exitDamaged = 3;

int Usage()
{
    std::fputs("usage: drizzlewick-data unseal FILE OUT\n"
               "       drizzlewick-data seal FILE < TEXT\n"
               "       drizzlewick-data scores FILE LEVEL\n",
               stderr);
    return exitUsage;
}

bool ReadStandardInput(std::string& text)
{
    char chunk[4096];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
        text.append(chunk, count);
    return std::ferror(stdin) == 0;
}

int Unseal(const char* sealedPath, const char* outPath)
{
    std::string text;
    const SealState state = UnsealFile(sealedPath, BuiltInFileKey(), text, stderr);
    if (state == SealState::unreadable) {
        std::fprintf(stderr, "drizzlewick-data: cannot read or decipher %s\n", sealedPath);
        return exitUnreadable;
    }
    if (!WriteOutputFile(outPath, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) {
        std::fprintf(stderr, "drizzlewick-data: cannot write %s\n", outPath);
        return exitUsage;
    }
    return state == SealState::intact ? 0 : exitDamaged;
}

int Seal(const char* sealedPath)
{
    std::string text;
    if (!ReadStandardInput(text)) {
        std::fputs("drizzlewick-data: cannot read standard input\n", stderr);
        return exitUsage;
    }
    if (!WriteSealedFile(sealedPath, BuiltInFileKey(), text)) {
        std::fprintf(stderr, "drizzlewick-data: cannot write %s\n", sealedPath);
        return exitUsage;
    }
    return 0;
}

int Scores(const char* tablePath, std::string_view level)
{
    if (level != "1" && level != "2" && level != "3") {
        std::fprintf(stderr, "drizzlewick-data: LEVEL must be 1, 2 or 3, not \"%.*s\"\n",
                     static_cast<int>(level.size()), level.data());
        return exitUsage;
    }
    std::string text;
    const SealState state = UnsealFile(tablePath, BuiltInFileKey(), text, stderr);
    if (state == SealState::unreadable) {
        std::fprintf(stderr, "drizzlewick-data: cannot read or decipher %s\n", tablePath);
        return exitUnreadable;
    }
    // A damaged table is still listed as far as its text goes, as the game would show it.
    TScoresTable table;
    table.AddText(text);
    for (const TScoreRow& row : TopTen(table, level)) {
        std::fwrite(row.name.data(), 1, row.name.size(), stdout);
        std::printf("\t%d\n", row.score);
    }
    if (state == SealState::damaged)
        std::fprintf(stderr, "drizzlewick-data: %s is damaged\n", tablePath);
    return state == SealState::intact ? 0 : exitDamaged;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "unseal" && argc == 4)
        return Unseal(argv[2], argv[3]);
    if (command == "seal" && argc == 3)
        return Seal(argv[2]);
    if (command == "scores" && argc == 4)
        return Scores(argv[2], argv[3]);
    return Usage();
}
