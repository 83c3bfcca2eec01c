#include "OMusic.h"

#include "DataFile.h"
#include "TTuneRender.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* SystemSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Far above any tune or move sound the game ships; a larger file is not one of them.
constexpr std::size_t MaxMusicBytes = 8u << 20;
constexpr std::size_t MaxSoundBytes = 16u << 20;
constexpr std::size_t MaxSoundFontBytes = 32u << 20;

// The packed tune as a read-only stream for the mixer, which reads it on its audio thread and
// closes it when it frees the music.
struct TPackedReader
{
    TPackedWave* wave;
    std::size_t position;
};

TPackedReader& ReaderOf(SDL_RWops* stream)
{
    return *static_cast<TPackedReader*>(stream->hidden.unknown.data1);
}

SDL_RWops* PackedStream(TPackedWave& wave)
{
    SDL_RWops* const stream = SDL_AllocRW();
    if (stream == nullptr) {
        return nullptr;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = new TPackedReader{&wave, 0};
    stream->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(ReaderOf(self).wave->Size()); };
    stream->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        TPackedReader& reader = ReaderOf(self);
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? static_cast<Sint64>(reader.position)
                                                    : static_cast<Sint64>(reader.wave->Size());
        if (base + offset < 0) {
            return SDL_SetError("seek before the start of the tune");
        }
        reader.position = static_cast<std::size_t>(base + offset);
        return base + offset;
    };
    stream->read = [](SDL_RWops* self, void* out, std::size_t size, std::size_t count) -> std::size_t {
        TPackedReader& reader = ReaderOf(self);
        const std::size_t total = reader.wave->Size();
        if (size == 0 || reader.position >= total) {
            return 0;
        }
        // Whole objects only, as SDL's own memory streams give them.
        const std::size_t whole = std::min(count, (total - reader.position) / size);
        const std::size_t copied = reader.wave->Read(reader.position, static_cast<char*>(out), whole * size);
        reader.position += copied;
        return copied / size;
    };
    stream->write = [](SDL_RWops*, const void*, std::size_t, std::size_t) -> std::size_t {
        SDL_SetError("the tune is read-only");
        return 0;
    };
    stream->close = [](SDL_RWops* self) -> int {
        delete &ReaderOf(self);
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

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
        if (rendering) {
            if (!renderDone.load(std::memory_order_acquire)) {
                return;
            }
            TakeRendering();
        }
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

_Mix_Music* OMusic::SynthesizedTune()
{
    return Mix_LoadMUSType_RW(SDL_RWFromConstMem(musicBytes.data(), static_cast<int>(musicBytes.size())),
                              MUS_MID, 1);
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
    const std::string fontPath = ownFont ? soundFont.string() : std::string(SystemSoundFont);
    Mix_SetSoundFonts(fontPath.c_str());
    std::optional<std::string> bytes = ReadDataFile(musicFile, MaxMusicBytes);
    if (!bytes || !IsMidiFile(*bytes)) {
        Close();
        return false;
    }
    musicBytes = std::move(*bytes);
    // Rendered in the device's own format only; on any other the mixer's synthesizer plays
    // the tune, converting as it goes.
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels != 2) {
        music = SynthesizedTune();
        if (music == nullptr) {
            Close();
            return false;
        }
    } else {
        // The mixer's own synthesizer is made only should the rendering fail: two at once
        // would hold the sound font and their voices twice, while the window is new.
        rendering = true;
        renderDone = false;
        renderCancel = false;
        render = std::thread([this, midi = musicBytes, fontPath, rate] {
            renderedTune = TTuneRender::Packed(midi, fontPath, rate, MaxRenderedSeconds, renderCancel);
            renderDone.store(true, std::memory_order_release);
        });
    }
    watch.start();
    return true;
}

void OMusic::TakeRendering()
{
    render.join();
    rendering = false;
    Mix_Music* rendered = nullptr;
    if (renderedTune) {
        playedTune = std::make_unique<TPackedWave>(std::move(*renderedTune));
        renderedTune.reset();
        // The mixer closes the stream when it cannot take it as well as when it frees it.
        if (SDL_RWops* const stream = PackedStream(*playedTune)) {
            rendered = Mix_LoadMUSType_RW(stream, MUS_WAV, 1);
        }
    }
    if (rendered != nullptr) {
        // Nothing plays yet: Play waited for the rendering.
        music = rendered;
        musicBytes.clear();
        musicBytes.shrink_to_fit();
    } else {
        // The mixer's synthesizer plays it as it always did; a tune it cannot take either is
        // silent.
        playedTune.reset();
        music = SynthesizedTune();
    }
#if defined(__GLIBC__)
    // The synthesizers the rendering and the mixer built are gone; the allocator would keep
    // their megabytes for the process without being asked to give them back.
    malloc_trim(0);
#endif
    if (wanted) {
        wanted = false;
        Play();
    }
}

void OMusic::StopRendering()
{
    if (render.joinable()) {
        renderCancel = true;
        render.join();
    }
    rendering = false;
    wanted = false;
    renderedTune.reset();
}

void OMusic::Close()
{
    StopRendering();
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
    playedTune.reset();
    musicBytes.clear();
}

void OMusic::Play()
{
    if (rendering) {
        wanted = true;
        playing = true;
        heard = false;
        return;
    }
    if (music != nullptr && Mix_PlayMusic(music, 1) == 0) {
        playing = true;
        heard = false;
    }
}

void OMusic::Stop()
{
    playing = false;
    wanted = false;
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
