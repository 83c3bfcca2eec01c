// Arbitrary bytes as a game record, read as a file's text and as the clipboard hands it over
// (through the toolkit's string, so bytes that are no UTF-8 arrive replaced). The first byte
// picks the board the window has when the record does not name one. A record read writes
// back as text that reads as the same game; a record refused names a line the text has.
#include "ORecordFile.h"
#include "TGameRecord.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

void Check(std::string_view text, int side)
{
    const TGameRecordRead read = TGameRecord::Read(text, side);
    if (!read.record) {
        if (read.refusal.line < 1 || read.refusal.line > LineCount(text))
            std::abort();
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
