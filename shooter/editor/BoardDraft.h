#pragma once

#include "BoardFile.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A board as the editor holds it while the player works on it: the cells, and the four
// fields as they are typed. A draft may be anything on the way to a board (a name not yet
// given, a par half typed, stains not yet joined to the top row); only saving and trying
// ask it to be a board that the file format takes.
struct TBoardDraft
{
    std::array<int, Board::cellCount> cells = EmptyBoardCells(); // -1 empty, else colour 0..5
    std::string name;
    std::string par;
    std::string penalty = "0";
    std::string drops; // colours 1-6 separated by spaces, as the file writes them

    bool operator==(const TBoardDraft&) const = default;
};

// The fields of a draft, in the order the editor shows them.
enum class TDraftField
{
    Name,
    Par,
    Penalty,
    Drops
};

TBoardDraft DraftFromDesign(const TBoardDesign& design);
// The board the draft describes, when the file format takes it; otherwise reason says
// what stands in the way, in the words of the file format's own refusals.
bool DesignFromDraft(const TBoardDraft& draft, TBoardDesign& design, std::string& reason);
// "1 2 1" for the colours 0, 1, 0.
std::string DropsText(const std::vector<int>& drops);

// The editor's work on one draft: painting, the fields, undo and whether anything is
// unsaved. Changes that belong together (one stroke of the mouse, the letters typed into
// one field) are undone as one step.
class TBoardEdit
{
public:
    // The most steps that can be undone; older ones are forgotten.
    static constexpr std::size_t undoDepth = 200;
    // Changes given this key are each a step of their own.
    static constexpr int ownStep = 0;

    explicit TBoardEdit(const TBoardDraft& start = {}) : draft(start), saved(start) {}

    const TBoardDraft& Draft() const { return draft; }
    // Sets a cell to colour (-1 clears it); false when it already was.
    bool Paint(int cell, int colour, int step = ownStep);
    // Sets a field's text; false when it already was.
    bool SetField(TDraftField field, std::string_view text);
    static const std::string& FieldText(const TBoardDraft& draft, TDraftField field);
    // Takes the draft back to where it was before the last step; false when there is none.
    bool Undo();
    bool CanUndo() const { return !undo.empty(); }
    // Puts another draft in place as one step (a recovered draft), so that undo goes back.
    void Replace(const TBoardDraft& other);
    // Whether the draft differs from the one last saved (or opened).
    bool Unsaved() const { return draft != saved; }
    void MarkSaved() { saved = draft; }

    // The cell the keyboard paints, and its moves: rows wrap to none, columns stay inside.
    int cursor = 0;
    void MoveCursor(int columns, int rows);

private:
    // Remembers the draft before a change, unless the change continues the last step.
    void BeginChange(int step);

    TBoardDraft draft;
    TBoardDraft saved;
    std::vector<TBoardDraft> undo;
    int lastStep = ownStep;
};

// Unsaved work of the editor is kept in the player's folder under the board file's name
// and offered when that file is opened again. The text holds the board file's full path,
// so that two boards of one name in different folders never take each other's work.
std::filesystem::path RecoveryPath(const std::filesystem::path& boardPath);
std::string RecoveryText(const TBoardDraft& draft, const std::filesystem::path& boardPath);
// False when the text is not a recovery of the board at boardPath or is damaged.
bool ParseRecovery(std::string_view text, const std::filesystem::path& boardPath, TBoardDraft& draft);
// Writes the recovery file safely (new file, rename); reason says why it failed.
bool WriteRecovery(const TBoardDraft& draft, const std::filesystem::path& boardPath, std::string& reason);
bool ReadRecovery(const std::filesystem::path& boardPath, TBoardDraft& draft);
void RemoveRecovery(const std::filesystem::path& boardPath);
