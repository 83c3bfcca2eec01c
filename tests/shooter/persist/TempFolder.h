/*
 * Gives the persistence tests a private folder on disk and helpers to read and write raw file
 * bytes there. A test holds a TTempFolder, builds paths with its slash operator, and can change a
 * file's bytes behind the back of the code under test.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends. Tests run in parallel processes, so each gets its own.
class TTempFolder
{
public:
    TTempFolder()
    {
        std::random_device source;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        // create_directory returns false when the name already exists, so another is drawn; other
        // failures throw.
        do
            path = base / ("persist-test-" + std::to_string(source()) + std::to_string(source()));
        while (!std::filesystem::create_directory(path));
    }
    ~TTempFolder()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // A copy would remove the folder while the other object still uses it.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return path / name; }

    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path path;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The span owns nothing, so text must outlive it.
inline std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
