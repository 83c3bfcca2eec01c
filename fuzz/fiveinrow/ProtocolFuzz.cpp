// Arbitrary bytes as protocol lines for the brain: nothing may crash, and the board must
// stay a valid position (frame intact, stone count in step with the board).
#include "Brain.h"
#include "Cnst.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckBoard()
{
    const int n = Cnst::BoardSize;
    int stones = 0;
    for (int x = 0; x <= n + 1; ++x)
        for (int y = 0; y <= n + 1; ++y) {
            const bool frame = x == 0 || y == 0 || x == n + 1 || y == n + 1;
            const std::uint8_t cell = Cnst::Board[x][y];
            if (frame ? cell != Cnst::FrameCell : cell > Cnst::ComputerStone)
                std::abort();
            stones += !frame && cell != Cnst::Empty;
        }
    if (stones != Cnst::StoneCount)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Cnst::BoardSize = 10;
    Cnst::NewGame();
    Cnst::Randomize(1);
    Brain brain(3, "fuzz");
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && !brain.Finished()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        brain.Handle(line);
        CheckBoard();
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return 0;
}
