/*
 * Resolves a sound name to a file and hands it to the mixer, holding one lock across the playing
 * check, the lookup, the stop and the start, so that two threads cannot interleave them.
 */
#include "Osoundplayer.h"

#include "ResourcePath.h"

#include <system_error>

namespace {

bool IsFile(const std::filesystem::path& path)
{
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

OSoundPlayer::OSoundPlayer(std::unique_ptr<OMixer> mixer) : mixer(std::move(mixer)) {}

std::filesystem::path OSoundPlayer::FindSound(std::string_view name,
                                              const std::filesystem::path& currentDirectory,
                                              const std::filesystem::path& programFolder)
{
    if (name.empty())
        return {};
    if (name.front() == '/') {
        const std::filesystem::path asWritten(name);
        return IsFile(asWritten) ? asWritten : std::filesystem::path();
    }
    for (const auto& base : {currentDirectory, programFolder}) {
        if (base.empty())
            continue;
        std::filesystem::path found = ResolveCaseInsensitive(base, name);
        if (IsFile(found))
            return found;
    }
    return {};
}

void OSoundPlayer::Play(std::string_view name, TSoundMode mode)
{
    const std::lock_guard lock(mutex);
    if (!mixer)
        return;
    if (mode == TSoundMode::Once && mixer->IsPlaying())
        return;
    // If the current directory cannot be read, the path comes back empty and FindSound skips that
    // base, leaving the data folder to search.
    std::error_code error;
    const std::filesystem::path file = FindSound(name, std::filesystem::current_path(error), DataFolder());
    if (file.empty())
        return;
    if (mode == TSoundMode::Now)
        mixer->Stop();
    mixer->Play(file);
}
