/*
 * Turns the editor's draft of a board into a checked design and back, keeps its undo history and
 * stores unsaved work in a recovery file. A draft holds par, penalty and drops as typed text,
 * which DesignFromDraft parses and judges. In TBoardEdit, Paint, SetField and Replace call
 * BeginChange before they touch the draft, so the undo list holds whole earlier drafts.
 * RecoveryText writes the lines in the order ParseRecovery expects them, and WriteRecovery and
 * ReadRecovery carry that text to and from the disk.
 */
#include "BoardDraft.h"

#include "ResourcePath.h"
#include "SealedFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A whole number of the field, or the reason it is none.
bool FieldNumber(std::string_view key, std::string_view text, int& value, std::string& reason)
{
    const std::string written = Trimmed(text);
    if (written.empty()) {
        reason = std::string(key) + " has no number";
        return false;
    }
    const char* const end = written.data() + written.size();
    const auto [stop, failure] = std::from_chars(written.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by stop not being
    // the end. A number too large for an int sets failure and gets the same reason.
    if (failure != std::errc() || stop != end) {
        reason = std::string(key) + " \"" + written + "\" is not a whole number";
        return false;
    }
    return true;
}

// ParseRecovery compares the whole first line with this, so changing it makes recovery files
// already written unreadable.
constexpr std::string_view recoveryHeading = "# Drizzlewick board editor: unsaved work";

} // namespace

TBoardDraft DraftFromDesign(const TBoardDesign& design)
{
    TBoardDraft draft;
    draft.cells = design.cells;
    draft.name = design.name;
    draft.par = std::to_string(design.par);
    draft.penalty = std::to_string(design.penalty);
    draft.drops = DropsText(design.drops);
    return draft;
}

std::string DropsText(const std::vector<int>& drops)
{
    std::string text;
    for (const int colour : drops) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(colour + 1);
    }
    return text;
}

bool DesignFromDraft(const TBoardDraft& draft, TBoardDesign& design, std::string& reason)
{
    // The design is built aside, so the caller's design stays untouched when any check fails.
    TBoardDesign made;
    made.name = Trimmed(draft.name);
    made.cells = draft.cells;
    if (!FieldNumber("par", draft.par, made.par, reason) ||
        !FieldNumber("penalty", draft.penalty, made.penalty, reason))
        return false;
    std::istringstream drops(draft.drops);
    for (std::string token; drops >> token;) {
        // Drops must be separated by white space: "1 2 1" gives the colours 0, 1, 0, while "121"
        // is one token and is refused. The reason counts from one, so "1 7" complains of drop 2.
        if (token.size() != 1 || token[0] < '1' || token[0] > '6') {
            reason = "drop " + std::to_string(made.drops.size() + 1) + " is \"" + token +
                     "\"; a drop is a colour 1-6";
            return false;
        }
        made.drops.push_back(token[0] - '1');
    }
    if (!CheckBoardDesign(made, reason))
        return false;
    design = std::move(made);
    return true;
}

bool TBoardEdit::Paint(int cell, int colour, int step)
{
    // Returns before BeginChange, so a stroke over cells that already have the colour leaves no
    // empty undo step. The colour is not checked here; callers pass -1 to 5.
    if (cell < 0 || cell >= Board::cellCount || draft.cells[static_cast<std::size_t>(cell)] == colour)
        return false;
    BeginChange(step);
    draft.cells[static_cast<std::size_t>(cell)] = colour;
    return true;
}

namespace {

// A template so that one switch serves both the const draft of FieldText and the draft SetField
// writes to.
template <typename TDraft> auto& FieldOf(TDraft& draft, TDraftField field)
{
    switch (field) {
    case TDraftField::Name:
        return draft.name;
    case TDraftField::Par:
        return draft.par;
    case TDraftField::Penalty:
        return draft.penalty;
    case TDraftField::Drops:
        break;
    }
    return draft.drops;
}

} // namespace

const std::string& TBoardEdit::FieldText(const TBoardDraft& draft, TDraftField field)
{
    return FieldOf(draft, field);
}

// The step keys run from -1 for Name to -4 for Drops, so they never equal ownStep, and zero and
// the positive numbers are left to Paint's callers.
bool TBoardEdit::SetField(TDraftField field, std::string_view text)
{
    if (FieldText(draft, field) == text)
        return false;
    // The letters typed into one field come back out together.
    BeginChange(-1 - static_cast<int>(field));
    FieldOf(draft, field) = text;
    return true;
}

// Has to run before the draft is changed, since it stores the draft as it stands. Steps 7, 7, 8
// store two drafts, while ownStep given twice also stores two. Past undoDepth the oldest draft is
// dropped.
void TBoardEdit::BeginChange(int step)
{
    if (step == ownStep || step != lastStep) {
        undo.push_back(draft);
        if (undo.size() > undoDepth)
            undo.erase(undo.begin());
    }
    lastStep = step;
}

bool TBoardEdit::Undo()
{
    // Ends the current step. Otherwise more typing in the same field would seem to continue the
    // step just undone, and would store nothing to go back to.
    lastStep = ownStep;
    if (undo.empty())
        return false;
    draft = std::move(undo.back());
    undo.pop_back();
    return true;
}

// The saved draft is left alone, so the new one counts as unsaved wherever it differs from the
// file.
void TBoardEdit::Replace(const TBoardDraft& other)
{
    BeginChange(ownStep);
    draft = other;
}

void TBoardEdit::MoveCursor(int columns, int rows)
{
    // Column and row are clamped apart, so a move left from column 0 stays in its row instead of
    // reaching the end of the row above.
    const int column = std::clamp(cursor % Board::columns + columns, 0, Board::columns - 1);
    const int row = std::clamp(cursor / Board::columns + rows, 0, Board::rows - 1);
    cursor = row * Board::columns + column;
}

std::filesystem::path RecoveryPath(const std::filesystem::path& boardPath)
{
    return PlayerFilePath(boardPath.filename().string() + ".recovery");
}

std::string RecoveryText(const TBoardDraft& draft, const std::filesystem::path& boardPath)
{
    std::string text(recoveryHeading);
    text += "\nfile: " + std::filesystem::absolute(boardPath).lexically_normal().string() + "\n";
    text += "name: " + draft.name + "\npar: " + draft.par + "\npenalty: " + draft.penalty +
            "\ndrops: " + draft.drops + "\nboard:\n";
    for (int row = 0; row < Board::rows; ++row) {
        // Odd rows are indented to look like the honeycomb; ParseRecovery splits at white space
        // and ignores it.
        std::string line = row % 2 == 1 ? " " : "";
        for (int column = 0; column < Board::columns; ++column) {
            const int colour = draft.cells[static_cast<std::size_t>(row * Board::columns + column)];
            line += colour < 0 ? '.' : static_cast<char>('1' + colour);
            if (column + 1 < Board::columns)
                line += ' ';
        }
        text += line + "\n";
    }
    return text;
}

bool ParseRecovery(std::string_view text, const std::filesystem::path& boardPath, TBoardDraft& draft)
{
    std::istringstream lines{std::string(text)};
    std::string line;
    if (!std::getline(lines, line) || line != recoveryHeading)
        return false;
    TBoardDraft found;
    const std::string file = std::filesystem::absolute(boardPath).lexically_normal().string();
    // The fields are kept as they were typed, spaces and all: only the key's own space goes.
    const auto value = [&lines, &line](std::string_view key, std::string& into) {
        if (!std::getline(lines, line) || line.rfind(key, 0) != 0)
            return false;
        // Skips the key and one space: "par: 12" gives "12". The min keeps a bare "par:" from
        // starting past the end of the line, which would make substr throw; it gives an empty
        // field.
        into = line.substr(std::min(line.size(), key.size() + 1));
        return true;
    };
    std::string keptFile;
    // Each call of value reads the next line, so these conditions must keep the order in which
    // RecoveryText writes the fields.
    if (!value("file:", keptFile) || keptFile != file || !value("name:", found.name) ||
        !value("par:", found.par) || !value("penalty:", found.penalty) || !value("drops:", found.drops) ||
        !std::getline(lines, line) || line != "board:")
        return false;
    for (int row = 0; row < Board::rows; ++row) {
        if (!std::getline(lines, line))
            return false;
        std::istringstream cells(line);
        std::string token;
        for (int column = 0; column < Board::columns; ++column) {
            if (!(cells >> token) || token.size() != 1 ||
                (token[0] != '.' && (token[0] < '1' || token[0] > '6')))
                return false;
            found.cells[static_cast<std::size_t>(row * Board::columns + column)] =
                token[0] == '.' ? -1 : token[0] - '1';
        }
        // A row with more cells than the board has columns is refused, like one with too few.
        if (cells >> token)
            return false;
    }
    // Only a text that was read through to the last row replaces the caller's draft.
    draft = std::move(found);
    return true;
}

bool WriteRecovery(const TBoardDraft& draft, const std::filesystem::path& boardPath, std::string& reason)
{
    const std::string text = RecoveryText(draft, boardPath);
    std::error_code failure;
    if (!ReplaceFileBytes(RecoveryPath(boardPath),
                          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          &failure)) {
        reason = failure.message();
        return false;
    }
    return true;
}

bool ReadRecovery(const std::filesystem::path& boardPath, TBoardDraft& draft)
{
    std::ifstream file(RecoveryPath(boardPath), std::ios::binary);
    if (!file)
        return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return text.size() <= BoardFile::maxBytes && ParseRecovery(text, boardPath, draft);
}

void RemoveRecovery(const std::filesystem::path& boardPath)
{
    // The error code keeps remove from throwing; having no recovery file is the ordinary case, and
    // a failed removal goes unreported.
    std::error_code ignored;
    std::filesystem::remove(RecoveryPath(boardPath), ignored);
}
