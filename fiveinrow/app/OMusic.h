#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

struct _Mix_Music;
struct Mix_Chunk;

// The media player: background music (MIDI rendered with the tune's own sound font, or
// without one with the system's General MIDI font) and the move sound, through SDL_mixer.
// Without an audio device nothing opens and every call is silent.
class OMusic
{
public:
    OMusic();
    ~OMusic();
    OMusic(const OMusic&) = delete;
    OMusic& operator=(const OMusic&) = delete;

    // Opens the audio device and the music file; false when either cannot be opened. Only a
    // plain Standard MIDI File is handed to the mixer: a folder, a device, a pipe or any other
    // content is refused before the mixer sees it. The tune's sound font is the file beside
    // it with the extension .sf2 (music.sf2 for music.mid), when there is one.
    bool Open(const std::filesystem::path& musicFile);
    void Close();

    // Plays the music once from the beginning.
    void Play();
    void Stop();
    bool Playing() const;

    // Starts the sound without waiting for it; a missing file, or one that is not a WAVE
    // file, is silence. Each file is read once.
    void PlaySound(const std::filesystem::path& waveFile);

    // Called on the interface thread when a play command has run to its end. A tune that
    // ends before it was ever heard playing is damaged: it is dropped instead, and every
    // later Play is silent, so a restart loop never hammers it.
    std::function<void()> onNotify;

private:
    bool audioOpen = false;
    void FreeMusic();

    _Mix_Music* music = nullptr;
    // The tune's bytes, which the mixer reads from while it plays.
    std::string musicBytes;
    Mix_Chunk* sound = nullptr;
    std::filesystem::path soundFile;
    bool soundRead = false;
    bool playing = false;
    bool heard = false;
    QTimer watch;
};
