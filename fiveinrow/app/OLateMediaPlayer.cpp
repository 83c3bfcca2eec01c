#include "OLateMediaPlayer.h"

#include <QCoreApplication>
#include <dlfcn.h>

std::vector<std::filesystem::path> OLateMediaPlayer::DefaultPlaces()
{
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    return {program / ModuleName, program / ".." / "lib" / "games" / "quorrel" / ModuleName};
}

OLateMediaPlayer::~OLateMediaPlayer()
{
    // The module stays loaded: its libraries' threads and exit handlers outlive the player.
    player.reset();
}

bool OLateMediaPlayer::Load()
{
    if (tried) {
        return player != nullptr;
    }
    tried = true;
    for (const std::filesystem::path& place : modulePlaces) {
        // Its libraries' symbols stay its own, out of the way of the toolkit's.
        void* const module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            continue;
        }
        const auto create = reinterpret_cast<TNewMediaPlayer>(dlsym(module, NewMediaPlayerName));
        if (create == nullptr) {
            dlclose(module);
            continue;
        }
        // FluidSynth loads a sound font's samples in OpenMP threads, as many as the processor
        // has cores, which the game's one small font never gains from and which then idle beside
        // it for good. With no level of parallel regions active each runs on the thread that
        // meets it. The limit is the library's own, kept for the process; the count of threads
        // it reads from the environment is not, as it reads that once, when it is loaded, and the
        // toolkit may have loaded it long before.
        using TSetMaxActiveLevels = void (*)(int);
        if (const auto setLevels =
                reinterpret_cast<TSetMaxActiveLevels>(dlsym(module, "omp_set_max_active_levels"))) {
            setLevels(0);
        }
        player.reset(create());
        player->onNotify = [this] {
            if (onNotify) {
                onNotify();
            }
        };
        return true;
    }
    return false;
}

bool OLateMediaPlayer::Open(const std::filesystem::path& musicFile)
{
    return Load() && player->Open(musicFile);
}

void OLateMediaPlayer::Close()
{
    if (player) {
        player->Close();
    }
}

void OLateMediaPlayer::Play()
{
    if (player) {
        player->Play();
    }
}

void OLateMediaPlayer::Stop()
{
    if (player) {
        player->Stop();
    }
}

bool OLateMediaPlayer::Playing() const
{
    return player && player->Playing();
}

void OLateMediaPlayer::PlaySound(const std::filesystem::path& waveFile)
{
    if (player) {
        player->PlaySound(waveFile);
    }
}
