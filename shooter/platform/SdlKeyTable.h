#pragma once

#include <SDL_keycode.h>
#include <cstdint>
#include <vector>

// The one translation between SDL's keys and buttons and the Windows virtual-key codes
// the framework works with (see VirtualKeys.h).

// 0 when the key has no virtual-key code; such keys are not passed on.
int VirtualKeyFromSdlKey(SDL_Keycode key);
// 1 left, 2 right, 4 middle; 0 for other buttons.
int VirtualKeyFromSdlButton(std::uint8_t button);
// Every SDL key that gives the code (both Shift keys for 16, for instance).
std::vector<SDL_Keycode> SdlKeysForVirtualKey(int virtualKey);
