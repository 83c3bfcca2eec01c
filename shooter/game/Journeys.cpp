/*
 * Builds the list of chapters by walking folders: each shipped folder is read for its text and
 * then for its board files, and the player's own folder follows as one more chapter. A board that
 * fails to read leaves its reason in the chapter and the walk goes on. Nothing is kept between
 * calls, so each call reads the disk anew.
 */
#include "Journeys.h"

#include "ResourcePath.h"

#include <algorithm>
#include <fstream>

namespace {

// The folders or board files directly in folder, in the order of their names.
std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder, bool folders)
{
    std::vector<std::filesystem::path> found;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and what was found so far is returned.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (folders ? it->is_directory(kind)
                    : it->is_regular_file(kind) && it->path().extension() == ".board")
            found.push_back(it->path());
    }
    // Directory iteration has no set order, so this sort is what keeps chapters and boards in the
    // same order from run to run.
    std::sort(found.begin(), found.end());
    return found;
}

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text must leave here, since substr would throw when given npos as its start.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The chapter's name and idea from its "chapter.txt": "name:" and "idea:" lines, comments
// from '#'. Without one the folder's name stands for the chapter's.
void ReadChapterText(const std::filesystem::path& folder, TJourneyChapter& chapter)
{
    chapter.name = folder.filename().string();
    std::ifstream in(folder / "chapter.txt");
    for (std::string line; std::getline(in, line);) {
        // A '#' cuts the line wherever it stands, and the first colon splits what is left: "idea:
        // Aim: high # hint" gives "Aim: high".
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, colon));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (key == "name" && !value.empty())
            chapter.name = value;
        else if (key == "idea")
            chapter.idea = value;
    }
}

void AddBoards(const std::filesystem::path& folder, const std::string& keyPrefix, TJourneyChapter& chapter)
{
    for (const std::filesystem::path& file : Entries(folder, false)) {
        TJourneyBoard board;
        std::string error;
        if (!ReadBoardFile(file, board.design, error)) {
            chapter.problems.push_back(error);
            continue;
        }
        // The extension is part of the key, as in "my-boards/first.board", so renaming a file
        // gives its board a new key.
        board.key = keyPrefix + file.filename().string();
        board.file = file;
        chapter.boards.push_back(std::move(board));
    }
}

} // namespace

std::filesystem::path OwnBoardsFolder()
{
    return PlayerFolder() / "my-boards";
}

std::vector<TJourneyChapter> LoadJourneys(const std::filesystem::path& shipped,
                                          const std::filesystem::path& own)
{
    std::vector<TJourneyChapter> chapters;
    for (const std::filesystem::path& folder : Entries(shipped, true)) {
        TJourneyChapter chapter;
        ReadChapterText(folder, chapter);
        AddBoards(folder, folder.filename().string() + "/", chapter);
        // A chapter whose files all failed is kept so that its problems can be shown; one with
        // neither boards nor problems is dropped.
        if (!chapter.boards.empty() || !chapter.problems.empty())
            chapters.push_back(std::move(chapter));
    }
    TJourneyChapter mine;
    mine.name = "My boards";
    mine.idea = "Your own boards, from " + own.string();
    AddBoards(own, "my-boards/", mine);
    if (!mine.boards.empty() || !mine.problems.empty())
        chapters.push_back(std::move(mine));
    return chapters;
}

std::vector<TJourneyChapter> LoadJourneys()
{
    return LoadJourneys(DataFilePath("boards"), OwnBoardsFolder());
}
