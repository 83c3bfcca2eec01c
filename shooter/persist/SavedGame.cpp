/*
 * Writes and reads one game text through a temporary TScoresTable, used only for its file key;
 * with AutoSave off the file is not touched.
 */
#include "SavedGame.h"

#include "ResourcePath.h"
#include "ScoresTable.h"
#include "Settings.h"

namespace {

constexpr std::string_view fileName = "state.dat";

} // namespace

bool SaveGameFile(std::string_view text, std::error_code* reason)
{
    if (!AutoSave)
        return true;
    return TScoresTable().WriteText(PlayerFilePath(fileName), text, reason);
}

std::string SavedGameFileText()
{
    std::string text;
    if (!AutoSave)
        return text;
    TScoresTable().ReadText(PlayerFilePath(fileName), text);
    return text;
}
