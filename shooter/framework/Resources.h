#pragma once

#include <string_view>

// Sounds and the shell. Sound names are written the game's way ("WAV\Fly.wav"); every
// sound follows the player's SoundOn setting, and a missing file or a machine without
// an audio device is silence. At most one effect plays at a time.

// Starts the sound unless another one is playing.
void PlaySoundOnce(std::string_view path);
// Starts the sound, cutting off the one that plays.
void PlaySoundNow(std::string_view path);
// Hands a document or web address to the desktop's default application; a failure is
// ignored.
void OpenDocument(std::string_view address);
