/*
 * Keeps the player's settings in three globals and turns them to and from one tab-separated line
 * of text. Loading sets the defaults, reads the file and hands its text to ApplySettingsText,
 * which walks the fields with NextField; saving writes what SettingsText builds from the globals.
 */
#include "Settings.h"

#include "ResourcePath.h"
#include "ScoresTable.h"
#include "TextNumber.h"

#include <cstddef>

int SkillLevel = 0;
bool SoundOn = true;
bool AutoSave = true;

namespace {

// The field starting at at, up to the next tab or the end; at moves past that tab.
std::string_view NextField(std::string_view text, std::size_t& at)
{
    // A text that has run out gives empty fields, so a short file leaves the later settings alone.
    if (at >= text.size())
        return {};
    const std::size_t tab = text.find('\t', at);
    const std::size_t end = tab == std::string_view::npos ? text.size() : tab;
    const std::string_view field = text.substr(at, end - at);
    // For "2\t\t0\t" at goes 0, 2, 3, 5: the fields are "2", an empty one and "0".
    at = tab == std::string_view::npos ? text.size() : tab + 1;
    return field;
}

} // namespace

std::filesystem::path SettingsFilePath()
{
    return PlayerFilePath("state0.dat");
}

void ApplySettingsText(std::string_view text)
{
    std::size_t at = 0;
    if (const std::string_view level = NextField(text, at); !level.empty()) {
        SkillLevel = TextToInt(level);
        if (SkillLevel < 0 || SkillLevel > 2)
            SkillLevel = 0;
    }
    if (const std::string_view sound = NextField(text, at); !sound.empty())
        SoundOn = TextToInt(sound) != 0;
    if (const std::string_view autoSave = NextField(text, at); !autoSave.empty())
        AutoSave = TextToInt(autoSave) != 0;
}

std::string SettingsText()
{
    return std::to_string(SkillLevel) + '\t' + (SoundOn ? '1' : '0') + '\t' + (AutoSave ? '1' : '0') + '\t';
}

void LoadSettings(const std::filesystem::path& path)
{
    // The defaults must come first, since an empty field, or an empty text, changes nothing.
    SkillLevel = 0;
    SoundOn = true;
    AutoSave = true;
    std::string text;
    TScoresTable().ReadText(path, text);
    ApplySettingsText(text);
}

bool SaveSettings(const std::filesystem::path& path, std::error_code* reason)
{
    return TScoresTable().WriteText(path, SettingsText(), reason);
}
