#pragma once

#include "OMediaPlayer.h"
#include "TPackedWave.h"

#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

struct _Mix_Music;
struct Mix_Chunk;

// The media player: background music (MIDI rendered with the tune's own sound font, or
// without one with the system's General MIDI font) and the move sound, through SDL_mixer.
// Without an audio device nothing opens and every call is silent.
//
// The tune is rendered once into samples on a thread of its own when it opens, and then
// played from memory, so that no synthesizer runs while the player thinks; a tune the
// rendering does not take plays through the mixer's synthesizer as it always did.
class OMusic : public OMediaPlayer
{
public:
    OMusic();
    ~OMusic() override;
    OMusic(const OMusic&) = delete;
    OMusic& operator=(const OMusic&) = delete;

    // Opens the audio device and the music file; false when either cannot be opened (a tune
    // being rendered is taken as opened, and is silent should neither the rendering nor the
    // mixer take it). Only a plain Standard MIDI File is handed to the mixer: a folder, a
    // device, a pipe or any other content is refused before the mixer sees it. The tune's sound font is the
    // file beside it with the extension .sf2 (music.sf2 for music.mid), when there is one. The rendering
    // starts here; a Play before it is done starts the music as soon as it is.
    bool Open(const std::filesystem::path& musicFile) override;
    void Close() override;

    // Plays the music once from the beginning.
    void Play() override;
    void Stop() override;
    bool Playing() const override;

    // Starts the sound without waiting for it; a missing file, or one that is not a WAVE
    // file, is silence. Each file is read once.
    void PlaySound(const std::filesystem::path& waveFile) override;

    // onNotify: a tune that ends before it was ever heard playing is damaged: it is dropped
    // instead of reported, and every later Play is silent, so a restart loop never hammers it.

    // The longest tune rendered into memory: 16-bit stereo at 44.1 kHz takes 10 MB a minute,
    // packed some 4.5 MB.
    static constexpr int MaxRenderedSeconds = 180;

private:
    bool audioOpen = false;
    void FreeMusic();
    // The tune through the mixer's own synthesizer; none when the mixer cannot take it.
    _Mix_Music* SynthesizedTune();
    // Takes the rendered tune in place of the synthesized one once the thread is done.
    void TakeRendering();
    void StopRendering();

    _Mix_Music* music = nullptr;
    // The tune's bytes, which the mixer reads from while it plays.
    std::string musicBytes;
    Mix_Chunk* sound = nullptr;
    std::filesystem::path soundFile;
    bool soundRead = false;
    bool playing = false;
    bool heard = false;
    QTimer watch;

    // The rendering thread writes the result, then sets done; the interface thread reads the
    // result only after it has seen done, and joins the thread before anything else.
    std::thread render;
    std::atomic<bool> renderDone = false;
    std::atomic<bool> renderCancel = false;
    std::optional<TPackedWave> renderedTune;
    // The rendered tune the mixer plays, read through a stream of its own.
    std::unique_ptr<TPackedWave> playedTune;
    bool rendering = false;
    // Play was asked while the rendering ran.
    bool wanted = false;
};
