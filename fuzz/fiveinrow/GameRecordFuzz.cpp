// Arbitrary bytes as a game record, read as a file's text and as the clipboard hands it over
// (through the toolkit's string, so bytes that are no UTF-8 arrive replaced). The first byte
// picks the board the window has when the record does not name one. A record read writes
// back as text that reads as the same game; a record refused names a line the text has, and
// the cell on it.
#include "ORecordFile.h"
#include "TGameRecord.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Lines as an editor counts them: a last line without its line break is one, and an empty
// text still has its first.
int LineCount(std::string_view text)
{
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return std::max(1, breaks + (!text.empty() && text.back() != '\n' ? 1 : 0));
}

// The line (from 1) without its spaces, so that its numbers read plainly.
std::string Line(std::string_view text, int line)
{
    for (int i = 1; i < line; ++i)
        text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
    std::string squeezed;
    for (const char c : text.substr(0, text.find('\n')))
        if (std::isspace(static_cast<unsigned char>(c)) == 0)
            squeezed += c;
    return squeezed;
}

// A refusal names a line of the text, and a cell it names is the one on that line.
void CheckRefusal(std::string_view text, const TGameRecord::TRefusal& refusal)
{
    using TKind = TGameRecord::TRefusal::TKind;
    if (refusal.line < 1 || refusal.line > LineCount(text))
        std::abort();
    if (refusal.kind == TKind::OffTheBoard || refusal.kind == TKind::PlayedTwice ||
        refusal.kind == TKind::AfterFive) {
        int x = 0;
        int y = 0;
        if (std::sscanf(Line(text, refusal.line).c_str(), "%d,%d", &x, &y) != 2 ||
            refusal.detail != std::to_string(x) + "," + std::to_string(y))
            std::abort();
    }
}

void Check(std::string_view text, int side)
{
    const TGameRecordRead read = TGameRecord::Read(text, side);
    if (!read.record) {
        CheckRefusal(text, read.refusal);
        return;
    }
    const TGameRecord& record = *read.record;
    // No move may follow a five: only the last may make one.
    if (!TGameRecord::SideOffered(record.size) ||
        (!record.moves.empty() && record.EndsInFive(record.moves.size() - 1)))
        std::abort();
    // The text is read on a board of another side, as it would be by a window set otherwise.
    const std::string written = record.Write();
    for (const int other : {side, 5, 25}) {
        const TGameRecordRead again = TGameRecord::Read(written, other);
        if (!again.record || *again.record != record || again.record->Write() != written)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int side = 5 * (1 + data[0] % 5);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    Check(text, side);

    const QString pasted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (pasted.size() <= ORecordFile::MaxBytes)
        Check(pasted.toStdString(), side);
    return 0;
}
