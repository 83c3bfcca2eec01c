// Arbitrary bytes as a request handed to the running game by another start. Reading them must
// never fail; what reads as fields reads the same once written again.
#include "TInstanceRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto fields = TInstanceRequest::Decode(bytes);
    if (fields && TInstanceRequest::Decode(TInstanceRequest::Encode(*fields)) != fields)
        std::abort();
    return 0;
}
