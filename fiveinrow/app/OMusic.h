#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>

struct _Mix_Music;
struct Mix_Chunk;

// The media player: background music (MIDI rendered with the General MIDI sound font) and
// the move sound, through SDL_mixer. Without an audio device nothing opens and every call
// is silent.
class OMusic
{
public:
    OMusic();
    ~OMusic();
    OMusic(const OMusic&) = delete;
    OMusic& operator=(const OMusic&) = delete;

    // Opens the audio device and the music file; false when either cannot be opened.
    bool Open(const std::filesystem::path& musicFile);
    void Close();

    // Plays the music once from the beginning.
    void Play();
    void Stop();
    bool Playing() const;

    // Starts the sound without waiting for it; a missing file is silence.
    void PlaySound(const std::filesystem::path& waveFile);

    // Called on the interface thread when a play command has run to its end.
    std::function<void()> onNotify;

private:
    bool audioOpen = false;
    _Mix_Music* music = nullptr;
    Mix_Chunk* sound = nullptr;
    std::filesystem::path soundFile;
    bool playing = false;
    QTimer watch;
};
