#pragma once

#include "BoardFile.h"

#include <filesystem>
#include <string>
#include <vector>

// The hand-made boards the game offers: its chapters, each a folder of board files with a
// "chapter.txt" that names it and says its idea, found through the game's resource folder;
// then the player's own boards, from "my-boards" in the player's folder.
struct TJourneyBoard
{
    // What the progress knows the board by: the chapter's folder and the file's name.
    std::string key;
    std::filesystem::path file;
    TBoardDesign design;
};

struct TJourneyChapter
{
    std::string name;
    std::string idea;
    std::vector<TJourneyBoard> boards;
    // Board files that could not be read, each with its reason.
    std::vector<std::string> problems;
};

// The chapters in the order of their folders' names, the player's own last (when there
// are any); boards in the order of their files' names.
std::vector<TJourneyChapter> LoadJourneys();
// The same from the folders given, for tests.
std::vector<TJourneyChapter> LoadJourneys(const std::filesystem::path& shipped,
                                          const std::filesystem::path& own);

// The folder of the player's own boards.
std::filesystem::path OwnBoardsFolder();
