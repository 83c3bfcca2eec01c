// Arbitrary bytes as the General MIDI sound font the build takes the tune's instruments
// from, or, when they begin like one, as the tune: either is read or refused with a reason,
// never read out of bounds.
#include "QuorrelSoundFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    TPresetKeys keys;
    if (bytes.starts_with("MThd")) {
        if (TunePresetKeys(bytes, keys, error) == !error.empty())
            std::abort();
        return 0;
    }
    // What the seed font holds: a closed hi-hat and one vibraphone key.
    keys[{128, 0}].set(42);
    keys[{0, 11}].set(72);
    std::vector<std::uint8_t> out;
    const bool made = SubsetSoundFont(bytes, keys, out, error);
    if (made == !error.empty() || made == out.empty())
        std::abort();
    return 0;
}
