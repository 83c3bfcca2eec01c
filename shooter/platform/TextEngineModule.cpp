/*
 * Exports the entry under its unmangled name, so dlsym finds it.
 */
#include "TextEngineModule.h"

#include "Otextengine.h"

extern "C" __attribute__((visibility("default"))) TTextEngine* DrizzlewickNewTextEngine()
{
    return new OTextEngine();
}
