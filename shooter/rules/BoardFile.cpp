/*
 * Reads, checks and writes boards as text. ReadBoardFile loads a bounded amount of bytes and hands
 * them to ParseBoard, which goes line by line: key lines until board:, then rows of cells, and
 * last the checks that need the whole board. WriteBoardFile goes the other way, through
 * CheckBoardDesign and BoardText, and both directions share the same fault functions, so they
 * apply the same limits. The first fault found ends the work with a message, and a design is
 * handed out only when the whole text was good.
 */
#include "BoardFile.h"

#include "SealedFile.h"
#include "Utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <system_error>

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view blanks = " \t";
// The size is spelled out in this text, so it has to change together with BoardFile::maxBytes.
constexpr std::string_view tooLarge = "larger than 64 KiB, the most a board file may hold";
constexpr std::string_view keyList = "name:, par:, penalty:, drops: and board:";
// Numbers longer than this are beyond any limit; their digits are not summed further.
constexpr std::size_t numberDigits = 6;

struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileCloser>;

// Strips spaces and tabs only; a carriage return has to be removed by the caller. Text of nothing
// but blanks gives an empty view. For "  a b " the first kept position is 2 and the last 4, so
// three characters remain.
std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The tokens are views into text and stay valid only as long as the characters behind it.
std::vector<std::string_view> Tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    for (std::size_t at = text.find_first_not_of(blanks); at != std::string_view::npos;
         at = text.find_first_not_of(blanks, at)) {
        // The last token has no blank after it; the search then returns npos, which the minimum
        // turns into the end of the text.
        const std::size_t end = std::min(text.find_first_of(blanks, at), text.size());
        tokens.push_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// A token as a message quotes it: a few characters of a long one are enough to find it.
std::string Quoted(std::string_view token)
{
    constexpr int shown = 12;
    if (Utf8Length(token) <= shown)
        return "'" + std::string(token) + "'";
    return "'" + std::string(Utf8Prefix(token, shown)) + "...'";
}

std::string CellPlace(int cell)
{
    return "row " + std::to_string(cell / Board::columns) + ", column " +
           std::to_string(cell % Board::columns);
}

// The colour a file token stands for: -1 for ".", 0..5 for "1".."6"; false for anything else.
bool TokenColour(std::string_view token, int& colour)
{
    if (token == ".") {
        colour = -1;
        return true;
    }
    // The upper bound is exclusive: with six colours '1' + 6 is '7', so "6" is the last colour
    // taken. A longer token such as "11" is refused by its size.
    if (token.size() != 1 || token[0] < '1' || token[0] >= '1' + Board::colourTotal)
        return false;
    colour = token[0] - '1';
    return true;
}

char ColourDigit(int colour)
{
    return static_cast<char>('1' + colour);
}

// A whole number, with a sign for a negative one; a number of many digits reads as a
// large one of numberDigits digits, which every limit refuses.
bool ParseNumber(std::string_view text, int& value)
{
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    // Checked after the sign is gone, so a lone "-" counts as empty and is refused, as are "+5"
    // and "--5".
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = 0;
    // Stopping after six digits keeps the sum at 999999 or less, so a long run of digits cannot
    // overflow the int.
    for (std::size_t i = 0; i < text.size() && i < numberDigits; ++i)
        value = value * 10 + (text[i] - '0');
    if (text.size() > numberDigits)
        value = 1000000;
    if (negative)
        value = -value;
    return true;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const TUtf8Char c = Utf8CharAt(text, at);
        // UTF-8 needs two bytes or more for every code point from 0x80 up, so a single byte with
        // such a value cannot be proper text.
        if (c.length == 1 && c.codePoint >= 0x80)
            return false;
        at += c.length;
    }
    return true;
}

// What is wrong with a name, or nothing. The reading trims the name and ends it at a '#',
// so a name that begins or ends with a blank or holds a '#' would not read back.
std::string NameFault(std::string_view name)
{
    if (name.empty())
        return "the name is empty";
    // The encoding is judged before the length, because counting characters means little in text
    // that is not UTF-8.
    if (!IsUtf8(name))
        return "the name is not UTF-8 text";
    const std::size_t length = Utf8Length(name);
    if (length > BoardFile::maxNameLength)
        return "the name has " + std::to_string(length) + " characters; a name has at most " +
               std::to_string(BoardFile::maxNameLength);
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "the name holds a control character";
    if (name.find('#') != std::string_view::npos)
        return "the name holds a '#', which starts a comment";
    if (Trimmed(name).size() != name.size())
        return "the name begins or ends with a space";
    return {};
}

// Takes the number twice: par is what gets judged, written is what the message shows. The parser
// passes the author's own text, so a par of 1234567 is quoted as typed and not as the 1000000 it
// was read as.
std::string ParFault(int par, std::string_view written)
{
    if (par < 1)
        return "par is " + std::string(written) + "; a board needs at least 1 shot";
    if (par > BoardFile::maxPar)
        return "par is " + std::string(written) + "; a par is at most " + std::to_string(BoardFile::maxPar);
    return {};
}

std::string PenaltyFault(int penalty, std::string_view written)
{
    if (penalty < 0)
        return "penalty is " + std::string(written) +
               ", which is negative; 0 means the board is never pushed";
    if (penalty > BoardFile::maxPenalty)
        return "penalty is " + std::string(written) + "; a penalty is at most " +
               std::to_string(BoardFile::maxPenalty) + " (0 means the board is never pushed)";
    return {};
}

bool TopRowEmpty(const std::array<int, Board::cellCount>& cells)
{
    for (int cell = 0; cell < Board::columns; ++cell)
        if (cells[cell] >= 0)
            return false;
    return true;
}

// The lowest cell whose stain does not hang from the top row through touching stains; -1
// when every stain hangs. A loose stain would fall at the first shot, which no author means.
int FirstLooseStain(const std::array<int, Board::cellCount>& cells)
{
    // A flood fill from the top row: every stain there is a start, and each stain reached passes
    // the mark on to the stains it touches. What is left unmarked hangs from nothing.
    std::array<bool, Board::cellCount> hangs{};
    std::vector<int> reached;
    for (int cell = 0; cell < Board::columns; ++cell)
        if (cells[cell] >= 0) {
            // A cell is marked when it is put on the list, not when it is taken off, so none is
            // listed twice and the loop must end.
            hangs[cell] = true;
            reached.push_back(cell);
        }
    while (!reached.empty()) {
        const int cell = reached.back();
        reached.pop_back();
        std::array<int, 6> neighbours{};
        // Cells at the border have fewer than six neighbours; only the first count entries of the
        // array are meant.
        const int count = Board::Neighbours(cell, neighbours);
        for (int i = 0; i < count; ++i) {
            const int next = neighbours[i];
            if (cells[next] >= 0 && !hangs[next]) {
                hangs[next] = true;
                reached.push_back(next);
            }
        }
    }
    for (int cell = 0; cell < Board::cellCount; ++cell)
        if (cells[cell] >= 0 && !hangs[cell])
            return cell;
    return -1;
}

std::string LooseStainMessage(int cell)
{
    return CellPlace(cell) + ": this stain hangs from nothing; every stain must reach the top row through "
                             "touching stains";
}

constexpr std::string_view emptyTopRow =
    "the top row is empty; the board hangs from it, so it needs at least one stain";

// The keys before the board, by the line each was given on (0: not given).
struct TKeyLines
{
    int name = 0;
    int par = 0;
    int penalty = 0;
    int drops = 0;
    int board = 0;

    // Returns a pointer to the field itself, so that the parser can both look up an earlier line
    // and record the new one. The match is exact: "Name" is as unknown as "title" and gives null.
    int* Of(std::string_view key)
    {
        if (key == "name")
            return &name;
        if (key == "par")
            return &par;
        if (key == "penalty")
            return &penalty;
        if (key == "drops")
            return &drops;
        if (key == "board")
            return &board;
        return nullptr;
    }
};

// The value of one key line before the board, read into design; an empty string when it is good.
std::string ReadKey(std::string_view key, std::string_view value, TBoardDesign& design)
{
    if (key == "name") {
        design.name = value;
        return NameFault(value);
    }
    if (key == "par") {
        if (value.empty())
            return "par: has no number";
        if (!ParseNumber(value, design.par))
            return "par " + Quoted(value) + " is not a whole number";
        return ParFault(design.par, value);
    }
    if (key == "penalty") {
        if (value.empty())
            return "penalty: has no number; 0 means the board is never pushed";
        if (!ParseNumber(value, design.penalty))
            return "penalty " + Quoted(value) + " is not a whole number";
        return PenaltyFault(design.penalty, value);
    }
    if (key == "drops") {
        // No tokens at all is a good value and leaves the list of drops empty.
        const std::vector<std::string_view> tokens = Tokens(value);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            int colour = -1;
            // TokenColour also accepts ".", as -1, which is right for a cell but not for a drop;
            // hence the second test.
            if (!TokenColour(tokens[i], colour) || colour < 0)
                return "drop " + std::to_string(i + 1) + " is " + Quoted(tokens[i]) +
                       "; a drop is a colour 1-6";
            design.drops.push_back(colour);
        }
        return {};
    }
    // ParseBoard has already refused unknown keys, so what arrives here is board.
    if (!value.empty())
        return "board: takes nothing after it on its line; the rows follow on the lines below";
    return {};
}

} // namespace

std::string BoardErrorText(const std::filesystem::path& path, const TBoardError& error)
{
    if (error.line <= 0)
        return path.string() + ": " + error.message;
    return path.string() + ":" + std::to_string(error.line) + ": " + error.message;
}

// Fills design only at the very end, so a refused text leaves the caller's design as it was. On
// success error is not touched.
bool ParseBoard(std::string_view text, TBoardDesign& design, TBoardError& error)
{
    const auto refuse = [&error](int line, std::string message) {
        error = {line, std::move(message)};
        return false;
    };
    // The size comes first, so that the two passes below only run over text of bounded length.
    if (text.size() > BoardFile::maxBytes)
        return refuse(0, std::string(tooLarge));
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    // Bytes that are not text are refused before any token is judged, so that the message
    // says what is wrong rather than what a broken byte happens to look like.
    int line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const TUtf8Char c = Utf8CharAt(text, at);
        if (text[at] == '\n')
            ++line;
        else if (text[at] == '\0')
            return refuse(line, "a NUL byte; a board file is plain text");
        else if (c.length == 1 && c.codePoint >= 0x80)
            return refuse(line, "bytes that are not UTF-8 text; a board file is plain UTF-8 text");
        at += c.length;
    }

    TBoardDesign read;
    TKeyLines keys;
    std::vector<int> rowLines;
    line = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view content = text.substr(start, end - start);
        // Steps over the line break. After a last line without one, start ends up beyond the text
        // and the loop stops; a final line break adds no extra empty line.
        start = end + 1;
        ++line;
        if (content.ends_with('\r'))
            content.remove_suffix(1);
        // The comment is cut off before trimming, so that the blanks in front of a '#' go too.
        // Without a '#', find gives npos and the whole line stays.
        content = Trimmed(content.substr(0, content.find('#')));
        if (content.empty())
            continue;

        // keys.board doubles as the parser's state: 0 while keys are read, and the line of board:
        // from then on.
        if (keys.board == 0) {
            const std::size_t colon = content.find(':');
            if (colon == std::string_view::npos) {
                // A line made only of cell characters is most likely a misplaced row and gets its
                // own message. The characters repeat the colours 1 to 6, so they must follow
                // Board::colourTotal.
                if (content.find_first_not_of(". 123456\t") == std::string_view::npos)
                    return refuse(line, "a row before board:; the rows follow a line board:");
                return refuse(line, Quoted(content) + " is not a key; a line before the board is one of " +
                                        std::string(keyList));
            }
            const std::string_view key = Trimmed(content.substr(0, colon));
            const std::string_view value = Trimmed(content.substr(colon + 1));
            int* given = keys.Of(key);
            if (!given)
                return refuse(line, "unknown key " + Quoted(std::string(key) + ":") + "; the keys are " +
                                        std::string(keyList));
            // Refusing a repeated key also keeps ReadKey from appending a second list of drops to
            // the first.
            if (*given != 0)
                return refuse(line,
                              std::string(key) + ": given twice; first on line " + std::to_string(*given));
            *given = line;
            if (std::string fault = ReadKey(key, value, read); !fault.empty())
                return refuse(line, std::move(fault));
            // True only on the board: line itself, as the value was recorded just above. Later
            // lines can thus rely on a name and a par being there.
            if (keys.board != 0) {
                if (keys.name == 0)
                    return refuse(line, "no name: before board:; a board file needs a name");
                if (keys.par == 0)
                    return refuse(line, "no par: before board:; a board file needs a par, the shots a good "
                                        "player needs");
            }
            continue;
        }

        const int row = static_cast<int>(rowLines.size());
        // Looked for before the cells, since a late key would otherwise be reported as a bad cell.
        if (const std::size_t colon = content.find(':'); colon != std::string_view::npos)
            return refuse(line, Quoted(content.substr(0, colon + 1)) +
                                    " after the board; every key comes before board:");
        if (row == Board::rows)
            return refuse(line, "a row after row " + std::to_string(Board::rows - 1) +
                                    "; a board has at most " + std::to_string(Board::rows) + " rows");
        // A bad token is told before a wrong count, which it often explains ("11" for "1 1").
        const std::vector<std::string_view> tokens = Tokens(content);
        for (std::size_t column = 0; column < tokens.size(); ++column) {
            int colour = -1;
            if (!TokenColour(tokens[column], colour))
                return refuse(line, "row " + std::to_string(row) + ", column " + std::to_string(column) +
                                        ": " + Quoted(tokens[column]) +
                                        " is not a cell; a cell is . or a colour 1-6");
            // Tokens beyond the last column are still judged but not stored, as they would land in
            // the next row; the count below then refuses the line. Row 2, column 3 goes to cell 2
            // * 17 + 3 = 37.
            if (column < Board::columns)
                read.cells[row * Board::columns + column] = colour;
        }
        if (tokens.size() != Board::columns)
            return refuse(line, "row " + std::to_string(row) + " has " + std::to_string(tokens.size()) +
                                    (tokens.size() == 1 ? " cell" : " cells") + "; a row has " +
                                    std::to_string(Board::columns));
        // Keeps the file line of each row, because comments and empty lines make the two
        // numberings drift apart.
        rowLines.push_back(line);
    }

    const int lastLine = std::max(line, 1);
    if (keys.name == 0)
        return refuse(lastLine, "the file ends without name:; a board file needs a name");
    if (keys.par == 0)
        return refuse(lastLine, "the file ends without par:; a board file needs a par");
    if (keys.board == 0)
        return refuse(lastLine, "the file ends without board:; the rows of the board follow a line board:");
    if (rowLines.empty())
        return refuse(keys.board, "board: has no rows below it; the top row needs at least one stain");
    if (TopRowEmpty(read.cells))
        return refuse(rowLines.front(), std::string(emptyTopRow));
    // The cell leads back to its line: cell 37 is in row 37 / 17 = 2, and rowLines[2] is where
    // that row was written.
    if (const int loose = FirstLooseStain(read.cells); loose >= 0)
        return refuse(rowLines[loose / Board::columns], LooseStainMessage(loose));
    design = std::move(read);
    return true;
}

// Applies the parser's rules to a design made in memory and stops at the first fault; reason is
// written only then. Colours are numbers from 0 here, while the file and its messages count them
// from 1.
bool CheckBoardDesign(const TBoardDesign& design, std::string& reason)
{
    if (std::string fault = NameFault(design.name); !fault.empty()) {
        reason = std::move(fault);
        return false;
    }
    if (std::string fault = ParFault(design.par, std::to_string(design.par)); !fault.empty()) {
        reason = std::move(fault);
        return false;
    }
    if (std::string fault = PenaltyFault(design.penalty, std::to_string(design.penalty)); !fault.empty()) {
        reason = std::move(fault);
        return false;
    }
    for (std::size_t i = 0; i < design.drops.size(); ++i)
        if (design.drops[i] < 0 || design.drops[i] >= Board::colourTotal) {
            reason = "drop " + std::to_string(i + 1) + " is colour " + std::to_string(design.drops[i]) +
                     "; a drop is a colour 0-5";
            return false;
        }
    // The range of each cell is checked before the two tests of the whole board, which take every
    // value of 0 or more for a stain.
    for (int cell = 0; cell < Board::cellCount; ++cell)
        if (design.cells[cell] < -1 || design.cells[cell] >= Board::colourTotal) {
            reason = CellPlace(cell) + " holds " + std::to_string(design.cells[cell]) +
                     "; a cell is -1 (empty) or a colour 0-5";
            return false;
        }
    if (TopRowEmpty(design.cells)) {
        reason = emptyTopRow;
        return false;
    }
    if (const int loose = FirstLooseStain(design.cells); loose >= 0) {
        reason = LooseStainMessage(loose);
        return false;
    }
    return true;
}

// Does no checking itself: WriteBoardFile runs CheckBoardDesign first, which keeps out names that
// would not read back, such as one with a line break.
std::string BoardText(const TBoardDesign& design)
{
    std::string text = "name: " + design.name + "\npar: " + std::to_string(design.par) +
                       "\npenalty: " + std::to_string(design.penalty) + "\n";
    if (!design.drops.empty()) {
        text += "drops:";
        for (const int colour : design.drops) {
            text += ' ';
            text += ColourDigit(colour);
        }
        text += '\n';
    }
    text += "board:\n";
    // Rows below the lowest stain are left out. If the last stain is in cell 40, 40 / 17 + 1 gives
    // 3 rows; a board without stains still gets one row.
    int rows = 1;
    for (int cell = 0; cell < Board::cellCount; ++cell)
        if (design.cells[cell] >= 0)
            rows = cell / Board::columns + 1;
    for (int row = 0; row < rows; ++row) {
        // The extra blank shows the half-cell shift of odd rows to a reader; ParseBoard trims it
        // away.
        if (row % 2 == 1)
            text += ' ';
        for (int column = 0; column < Board::columns; ++column) {
            const int colour = design.cells[row * Board::columns + column];
            text += colour >= 0 && colour < Board::colourTotal ? ColourDigit(colour) : '.';
            text += column + 1 < Board::columns ? ' ' : '\n';
        }
    }
    return text;
}

bool ReadBoardFile(const std::filesystem::path& path, TBoardDesign& design, std::string& error)
{
    const auto refuse = [&path, &error](std::string message) {
        error = BoardErrorText(path, {0, std::move(message)});
        return false;
    };
    // A pipe or a device would never end, or end where no board is; only a plain file is read.
    std::error_code status;
    const std::filesystem::file_status kind = std::filesystem::status(path, status);
    if (std::filesystem::is_directory(kind))
        return refuse("a folder, not a board file");
    // Only a known kind is refused here. If the status could not be had or nothing exists at the
    // path, fopen below fails and supplies the reason.
    if (!status && std::filesystem::exists(kind) && !std::filesystem::is_regular_file(kind))
        return refuse("not a plain file");
    // Cleared so that an older error is not reported as the reason; if fopen fails without setting
    // errno, the message falls back to ENOENT.
    errno = 0;
    const TFileHandle file(std::fopen(path.string().c_str(), "rb"));
    if (!file)
        return refuse("cannot be read: " + std::generic_category().message(errno != 0 ? errno : ENOENT));
    std::string text;
    char chunk[4096];
    std::size_t count = 0;
    // Stops as soon as the text exceeds the limit, at most one chunk too far, and leaves it to
    // ParseBoard to refuse the size.
    while (text.size() <= BoardFile::maxBytes && (count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, count);
    // fread returns 0 both at the end of the file and on a failure; without this test a half-read
    // file would be parsed as if whole.
    if (std::ferror(file.get()) != 0)
        return refuse("cannot be read: " + std::generic_category().message(EIO));
    TBoardError parseError;
    if (!ParseBoard(text, design, parseError)) {
        error = BoardErrorText(path, parseError);
        return false;
    }
    return true;
}

bool WriteBoardFile(const std::filesystem::path& path, const TBoardDesign& design, std::string& error)
{
    std::string reason;
    // Checked before the path is touched, so a refused design leaves a file already there as it
    // was.
    if (!CheckBoardDesign(design, reason)) {
        error = BoardErrorText(path, {0, "not written: " + reason});
        return false;
    }
    const std::string text = BoardText(design);
    std::error_code failure;
    if (!ReplaceFileBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                          &failure)) {
        error = BoardErrorText(path, {0, "cannot be written: " + failure.message()});
        return false;
    }
    return true;
}
