// Arbitrary bytes as a sealed file: reading must never fail unsafely, a failed read leaves
// the text alone unless the file was deciphered, and any intact text seals and reads back.
#include "Cbc.h"
#include "SealedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The folder for the scratch file: memory-backed where there is one, since rewriting a
// file on disk tens of thousands of times would dominate the run.
std::filesystem::path ScratchFolder()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// One scratch file per fuzzing process, removed when the process ends.
class TScratchFile
{
public:
    TScratchFile() : path(ScratchFolder() / ("fuzz-shooter-sealed-file-" + std::to_string(getpid()) + ".dat"))
    {}
    ~TScratchFile()
    {
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    const std::filesystem::path path;
};

void Write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every mismatching input prints the checksum line; keep it out of the fuzzer's log.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    static const TScratchFile scratch;
    static const TFileKey key = BuiltInFileKey();
    (void)quiet;

    Write(scratch.path, data, size);
    std::string text = "untouched";
    const SealState state = UnsealFile(scratch.path, key, text);
    if (state == SealState::unreadable && text != "untouched")
        std::abort();
    if (state != SealState::unreadable && text.size() > size)
        std::abort();
    if (state == SealState::intact) {
        std::vector<std::uint8_t> sealed(text.size() + 8);
        const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                  text.size());
        const int sealedLength = CbcEncrypt(plain, sealed, key);
        std::vector<std::uint8_t> opened(sealed.size());
        const int length =
            CbcDecrypt(std::span(sealed).first(static_cast<std::size_t>(sealedLength)), opened, key);
        if (length != static_cast<int>(text.size()) || !std::equal(text.begin(), text.end(), opened.begin()))
            std::abort();
    }
    return 0;
}
