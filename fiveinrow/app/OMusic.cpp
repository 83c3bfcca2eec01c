#include "OMusic.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {

constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

} // namespace

OMusic::OMusic()
{
    // The mixer reports the end of the music on its own thread; polling from the interface
    // thread keeps every reaction to it there.
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (playing && Mix_PlayingMusic() == 0) {
            playing = false;
            if (onNotify) {
                onNotify();
            }
        }
    });
}

OMusic::~OMusic()
{
    Close();
}

bool OMusic::Open(const std::filesystem::path& musicFile)
{
    Close();
    // Qt owns the process's signals; SDL must not take SIGINT and SIGTERM from it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioOpen = true;
    Mix_SetSoundFonts(SoundFont);
    music = Mix_LoadMUS(musicFile.string().c_str());
    if (music == nullptr) {
        Close();
        return false;
    }
    watch.start();
    return true;
}

void OMusic::Close()
{
    watch.stop();
    playing = false;
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
    if (sound != nullptr) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(sound);
        sound = nullptr;
    }
    soundFile.clear();
    if (audioOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioOpen = false;
    }
}

void OMusic::Play()
{
    if (music != nullptr && Mix_PlayMusic(music, 1) == 0) {
        playing = true;
    }
}

void OMusic::Stop()
{
    playing = false;
    if (music != nullptr) {
        Mix_HaltMusic();
    }
}

bool OMusic::Playing() const
{
    return playing;
}

void OMusic::PlaySound(const std::filesystem::path& waveFile)
{
    if (!audioOpen) {
        return;
    }
    if (sound == nullptr || soundFile != waveFile) {
        if (sound != nullptr) {
            Mix_HaltChannel(-1);
            Mix_FreeChunk(sound);
        }
        sound = Mix_LoadWAV(waveFile.string().c_str());
        soundFile = waveFile;
    }
    if (sound != nullptr) {
        Mix_PlayChannel(-1, sound, 0);
    }
}
