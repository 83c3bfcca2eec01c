#include "Resources.h"

#include "Oplatform.h"
#include "Settings.h"

namespace {

// Without a platform (tools and tests that draw off screen) there is nobody to hear.
void Play(std::string_view path, TSoundMode mode)
{
    if (!SoundOn)
        return;
    if (OPlatform* const platform = OPlatform::Current())
        platform->PlaySound(path, mode);
}

} // namespace

void PlaySoundOnce(std::string_view path)
{
    Play(path, TSoundMode::Once);
}

void PlaySoundNow(std::string_view path)
{
    Play(path, TSoundMode::Now);
}

void OpenDocument(std::string_view address)
{
    if (OPlatform* const platform = OPlatform::Current())
        platform->OpenDocument(address);
}
