#pragma once

#include "SoundCue.h"

// The sound file the play window plays for a cue of the rules, named the game's way
// ("WAV\Fly.wav").
const char* SoundFileFor(TSoundCue cue);
