#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The strings of the current language and the folder of the game's files (languages,
// music, sound, help). A language file holds lines "key=value"; other lines are ignored.
class TLngU
{
public:
    static constexpr int MaxLanguages = 100;

    explicit TLngU(std::filesystem::path resourceFolder);

    // Where the game's files lie for a program in programFolder: beside it (the build tree,
    // a portable copy), else in ../share/games/quorrel relative to it (an installed tree,
    // wherever it was moved). With neither, the program's folder.
    static std::filesystem::path ResourceFolderFor(const std::filesystem::path& programFolder);

    const std::filesystem::path& ResourceFolder() const { return resourceFolder; }

    // A path below the resource folder, written with backslashes or slashes in any case:
    // each part is matched to what is on disk without regard to case.
    std::filesystem::path Resolve(const std::string& relativePath) const;

    // Loads the file at the relative path; false, with the strings unchanged, when it cannot
    // be read or is not a plain file of at most MaxFileBytes bytes.
    bool Load(const std::string& relativePath);

    // A language file is a page of short lines; anything larger is not one.
    static constexpr std::size_t MaxFileBytes = 1 << 20;

    // True for "languages\NAME.lng" with the folder's name in any case, either slash, and a
    // NAME of at least one character without slashes: a stored path may only ever name a
    // file of the languages folder, never one above it or elsewhere on the disk.
    static bool IsLanguagePath(const std::string& path);

    // The text after the first "=" of the first line whose text before it equals key,
    // ignoring case. Where the current language has no usable text for the key (no line, an
    // empty text, or bytes that are not UTF-8 text), the fallback language's text; empty when
    // neither has one.
    std::string Value(const std::string& key) const;

    // Keeps the strings loaded now as the fallback for every language loaded later.
    void KeepAsFallback();

    // Whether a language file's text can be shown as a caption: UTF-8 without control
    // characters, and not empty.
    static bool IsUsableText(const std::string& text);

    // The items of the language menu: each "*.lng" file of the languages folder as a display
    // name (lower case, no extension, first letter upper case), sorted by character code.
    std::vector<std::string> LanguageNames() const;

    // "languages\" + name + ".lng", the path a menu choice stores.
    static std::string PathOfName(const std::string& name);

    // The first name whose "Languages\" + name + ".lng" equals the path ignoring case, or -1.
    static int IndexOfPath(const std::vector<std::string>& names, const std::string& path);

    static std::string DisplayName(const std::string& fileName);
    static bool EqualNoCase(const std::string& a, const std::string& b);

private:
    std::filesystem::path resourceFolder;
    std::vector<std::string> lines;
    std::vector<std::string> fallback;
};
