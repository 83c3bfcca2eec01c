// Arbitrary bytes as the text of "state0.dat": the settings always end in range, and the
// text they are saved as reads back to the same settings.
#include "Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SkillLevel = 0;
    SoundOn = true;
    AutoSave = true;
    ApplySettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (SkillLevel < 0 || SkillLevel > 2)
        std::abort();

    const int level = SkillLevel;
    const bool sound = SoundOn;
    const bool autoSave = AutoSave;
    const std::string saved = SettingsText();
    SkillLevel = level == 0 ? 1 : 0;
    SoundOn = !sound;
    AutoSave = !autoSave;
    ApplySettingsText(saved);
    if (SkillLevel != level || SoundOn != sound || AutoSave != autoSave)
        std::abort();
    return 0;
}
