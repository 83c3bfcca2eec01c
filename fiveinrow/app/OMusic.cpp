#include "OMusic.h"

#include "DataFile.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <optional>
#include <string>

namespace {

constexpr const char* SystemSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Far above any tune or move sound the game ships; a larger file is not one of them.
constexpr std::size_t MaxMusicBytes = 8u << 20;
constexpr std::size_t MaxSoundBytes = 16u << 20;
constexpr std::size_t MaxSoundFontBytes = 32u << 20;

// ALSA writes every device it tried and failed to open to standard error; on a machine
// without a sound card the game plays silent and says nothing, as it does for a missing file.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace

OMusic::OMusic()
{
    // The mixer reports the end of the music on its own thread; polling from the interface
    // thread keeps every reaction to it there.
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (!playing) {
            return;
        }
        if (Mix_PlayingMusic() != 0) {
            heard = true;
            return;
        }
        playing = false;
        if (!heard) {
            FreeMusic();
            return;
        }
        if (onNotify) {
            onNotify();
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
    snd_lib_error_set_handler(QuietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioOpen = true;
    // The tune's own sound font, beside it under the same name, holds just the instruments it
    // plays: a fraction of the memory the whole General MIDI font takes. The mixer splits its
    // list of fonts at semicolons, so a path with one cannot be named to it.
    std::filesystem::path soundFont = musicFile;
    soundFont.replace_extension(".sf2");
    const std::optional<std::string> fontBytes = ReadDataFile(soundFont, MaxSoundFontBytes);
    const bool ownFont =
        fontBytes && IsSoundFontFile(*fontBytes) && soundFont.string().find(';') == std::string::npos;
    Mix_SetSoundFonts(ownFont ? soundFont.c_str() : SystemSoundFont);
    std::optional<std::string> bytes = ReadDataFile(musicFile, MaxMusicBytes);
    if (bytes && IsMidiFile(*bytes)) {
        musicBytes = std::move(*bytes);
        music = Mix_LoadMUSType_RW(SDL_RWFromConstMem(musicBytes.data(), static_cast<int>(musicBytes.size())),
                                   MUS_MID, 1);
    }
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
    FreeMusic();
    if (sound != nullptr) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(sound);
        sound = nullptr;
    }
    soundFile.clear();
    soundRead = false;
    if (audioOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioOpen = false;
    }
}

void OMusic::FreeMusic()
{
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
    musicBytes.clear();
}

void OMusic::Play()
{
    if (music != nullptr && Mix_PlayMusic(music, 1) == 0) {
        playing = true;
        heard = false;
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
    if (!soundRead || soundFile != waveFile) {
        if (sound != nullptr) {
            Mix_HaltChannel(-1);
            Mix_FreeChunk(sound);
            sound = nullptr;
        }
        // The mixer copies the samples out, so the bytes need not outlive the load.
        const std::optional<std::string> bytes = ReadDataFile(waveFile, MaxSoundBytes);
        if (bytes && IsWaveFile(*bytes)) {
            sound = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
        }
        soundFile = waveFile;
        soundRead = true;
    }
    if (sound != nullptr) {
        Mix_PlayChannel(-1, sound, 0);
    }
}
