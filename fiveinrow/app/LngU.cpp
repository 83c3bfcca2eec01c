/*
 * Finds language files below a resource folder, loads one as lines of key=value text and answers
 * lookups from it. Paths go through Resolve, which matches names without regard to case, so
 * backslash paths in any spelling work on a case-sensitive file system. Value searches the loaded
 * lines first and then the copy set aside by KeepAsFallback, passing over text that is not clean
 * UTF-8. The spare language must therefore be loaded and kept before the chosen one is loaded.
 */
#include "LngU.h"

#include "DataFile.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

TLngU::TLngU(std::filesystem::path resourceFolder) : resourceFolder(std::move(resourceFolder)) {}

// The program folder wins over the shared one, and is also the answer when neither holds a
// language folder, so the result is no proof that the files exist.
std::filesystem::path TLngU::ResourceFolderFor(const std::filesystem::path& programFolder)
{
    std::error_code error;
    if (std::filesystem::is_directory(TLngU(programFolder).Resolve("Languages"), error))
        return programFolder;
    const std::filesystem::path shared = programFolder / ".." / "share" / "games" / "quorrel";
    if (std::filesystem::is_directory(TLngU(shared).Resolve("Languages"), error))
        return std::filesystem::weakly_canonical(shared, error);
    return programFolder;
}

bool TLngU::EqualNoCase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Walks the path part by part. An exact name is preferred, otherwise the first directory entry
// equal but for case is taken. A part with no match is kept as given, so the result may name a
// file that does not exist.
std::filesystem::path TLngU::Resolve(const std::string& relativePath) const
{
    std::filesystem::path path = resourceFolder;
    std::string part;
    const auto step = [&] {
        if (part.empty()) {
            // Doubled, leading and trailing separators yield empty parts, which are skipped.
            return;
        }
        std::error_code error;
        if (!std::filesystem::exists(path / part, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
                const std::string name = entry.path().filename().string();
                if (EqualNoCase(name, part)) {
                    part = name;
                    break;
                }
            }
        }
        path /= part;
        part.clear();
    };
    for (const char c : relativePath) {
        if (c == '\\' || c == '/') {
            step();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it, so it is still pending here.
    step();
    return path;
}

bool TLngU::Load(const std::string& relativePath)
{
    const std::optional<std::string> bytes = ReadDataFile(Resolve(relativePath), MaxFileBytes);
    if (!bytes) {
        return false;
    }
    std::istringstream file(*bytes);
    std::vector<std::string> read;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Nothing has been stored yet only at the first line, the one place where a byte order
        // mark belongs; left in, it would become part of the first key.
        if (read.empty() && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        }
        read.push_back(std::move(line));
    }
    // Replaced only after a successful read, so a failed load leaves the previous language in use.
    lines = std::move(read);
    return true;
}

namespace {

// The first line with the key wins, and the split is at the first equals sign: "a=b=c" gives "b=c"
// for the key "a". Spaces around the key are not trimmed.
std::optional<std::string> Lookup(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && TLngU::EqualNoCase(line.substr(0, equals), key)) {
            return line.substr(equals + 1);
        }
    }
    return std::nullopt;
}

} // namespace

// An unusable text counts as a missing one and falls through to the spare language. An empty
// result means that neither had a usable text.
std::string TLngU::Value(const std::string& key) const
{
    if (const std::optional<std::string> own = Lookup(lines, key); own && IsUsableText(*own)) {
        return *own;
    }
    if (const std::optional<std::string> spare = Lookup(fallback, key); spare && IsUsableText(*spare)) {
        return *spare;
    }
    return {};
}

void TLngU::KeepAsFallback()
{
    fallback = lines;
}

// Decodes the text as UTF-8 and refuses it at the first malformed sequence or control character,
// tabs included. The bytes C3 A9 start with point 3, and the second byte makes it (3 << 6) | 0x29
// = 0xE9.
bool TLngU::IsUsableText(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x20 || lead == 0x7F) {
            return false;
        }
        // The length of the sequence and the least code point it may encode (no overlong forms).
        std::size_t length = 1;
        char32_t point = lead;
        char32_t least = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
            least = 0x10000;
        } else if (lead >= 0xE0) {
            // Leads from F5 to FF also land here, and the length 0 marks them as invalid.
            length = lead <= 0xEF ? 3 : 0;
            point = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xC2) {
            length = 2;
            point = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0x80) {
            length = 0;
        }
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Surrogates and the C1 controls are no text either.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) ||
            (point >= 0x80 && point <= 0x9F)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Cuts the last four characters without looking at them, so the caller must pass a name with its
// extension: "GERMAN.LNG" becomes "German".
std::string TLngU::DisplayName(const std::string& fileName)
{
    std::string name = fileName;
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name;
}

// A missing folder gives an empty list, because the iterator reports its failure through the error
// code and has no entries.
std::vector<std::string> TLngU::LanguageNames() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Resolve("languages"), error)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 4 && EqualNoCase(file.substr(file.size() - 4), ".lng") &&
            !entry.is_directory(error)) {
            names.push_back(DisplayName(file));
        }
    }
    // Sorting puts equal names side by side, as std::unique needs, and makes the cut below keep
    // the alphabetically first names.
    std::sort(names.begin(), names.end());
    // Where file names differ only by case, one item stands for them all.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.size() > MaxLanguages) {
        names.resize(MaxLanguages);
    }
    return names;
}

std::string TLngU::PathOfName(const std::string& name)
{
    return "languages\\" + name + ".lng";
}

// Compares without case against the form PathOfName builds, and returns -1 when no name fits.
int TLngU::IndexOfPath(const std::vector<std::string>& names, const std::string& path)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualNoCase("Languages\\" + names[i] + ".lng", path)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Accepts just one file directly inside the language folder: "languages\german.lng" passes,
// "languages\..\x.lng" does not because of its second separator.
bool TLngU::IsLanguagePath(const std::string& path)
{
    const std::size_t separator = path.find_first_of("\\/");
    if (separator == std::string::npos || !EqualNoCase(path.substr(0, separator), "languages")) {
        return false;
    }
    const std::string file = path.substr(separator + 1);
    // The explicit length 3 keeps the NUL in the set of refused characters; without it the string
    // would end before the NUL.
    return file.size() > 4 && file.find_first_of(std::string("\\/\0", 3)) == std::string::npos &&
           EqualNoCase(file.substr(file.size() - 4), ".lng");
}
