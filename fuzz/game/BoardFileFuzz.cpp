// Arbitrary bytes as a board file: a board that reads is one the writer accepts, its text
// reads back as the same board and writes the same text again; a refusal names a line of
// the text and a reason, and leaves the board it was given alone.
#include "BoardFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TBoardDesign given;
    given.name = "untouched";
    TBoardDesign design = given;
    TBoardError error;
    if (!ParseBoard(text, design, error)) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        Check(error.line >= 0 && error.line <= lines + 1);
        Check(!error.message.empty());
        Check(design == given);
        return 0;
    }
    std::string reason;
    Check(CheckBoardDesign(design, reason));
    const std::string written = BoardText(design);
    TBoardDesign again;
    Check(ParseBoard(written, again, error));
    Check(again == design);
    Check(BoardText(again) == written);
    return 0;
}
