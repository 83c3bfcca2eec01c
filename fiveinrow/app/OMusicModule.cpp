// The audio module's entry point: the program finds it by name once the module is loaded.
#include "OMusic.h"

extern "C" __attribute__((visibility("default"))) OMediaPlayer* QuorrelNewMediaPlayer()
{
    return new OMusic;
}
