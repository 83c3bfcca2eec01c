/*
 * Translates keys and mouse buttons from SDL's numbering to virtual-key codes, and key codes back
 * again. Letters and digits are computed from their distance to the first of their range; other
 * keys go through keyTable, which both directions search from the top. Several SDL keys may share
 * one code, so the way back yields a list, and a key that is neither in a range nor in the table
 * yields 0.
 */
#include "SdlKeyTable.h"

#include "VirtualKeys.h"

#include <SDL_mouse.h>
#include <utility>

namespace {

// Keys whose code is not simply their upper-case ASCII letter or digit.
constexpr std::pair<SDL_Keycode, int> keyTable[] = {
    {SDLK_BACKSPACE, VirtualKey::Backspace},
    {SDLK_TAB, VirtualKey::Tab},
    {SDLK_RETURN, VirtualKey::Enter},
    {SDLK_KP_ENTER, VirtualKey::Enter},
    {SDLK_LSHIFT, VirtualKey::Shift},
    {SDLK_RSHIFT, VirtualKey::Shift},
    {SDLK_LCTRL, VirtualKey::Control},
    {SDLK_RCTRL, VirtualKey::Control},
    {SDLK_LALT, VirtualKey::Alt},
    {SDLK_RALT, VirtualKey::Alt},
    {SDLK_PAUSE, VirtualKey::Pause},
    {SDLK_CAPSLOCK, VirtualKey::CapsLock},
    {SDLK_ESCAPE, VirtualKey::Escape},
    {SDLK_SPACE, VirtualKey::Space},
    {SDLK_PAGEUP, VirtualKey::PageUp},
    {SDLK_PAGEDOWN, VirtualKey::PageDown},
    {SDLK_END, VirtualKey::End},
    {SDLK_HOME, VirtualKey::Home},
    {SDLK_LEFT, VirtualKey::Left},
    {SDLK_UP, VirtualKey::Up},
    {SDLK_RIGHT, VirtualKey::Right},
    {SDLK_DOWN, VirtualKey::Down},
    {SDLK_INSERT, VirtualKey::Insert},
    {SDLK_DELETE, VirtualKey::Delete},
    {SDLK_KP_0, VirtualKey::Numpad0},
    {SDLK_KP_1, VirtualKey::Numpad0 + 1},
    {SDLK_KP_2, VirtualKey::Numpad0 + 2},
    {SDLK_KP_3, VirtualKey::Numpad0 + 3},
    {SDLK_KP_4, VirtualKey::Numpad0 + 4},
    {SDLK_KP_5, VirtualKey::Numpad0 + 5},
    {SDLK_KP_6, VirtualKey::Numpad0 + 6},
    {SDLK_KP_7, VirtualKey::Numpad0 + 7},
    {SDLK_KP_8, VirtualKey::Numpad0 + 8},
    {SDLK_KP_9, VirtualKey::Numpad0 + 9},
    {SDLK_KP_MULTIPLY, VirtualKey::Multiply},
    {SDLK_KP_PLUS, VirtualKey::Add},
    {SDLK_KP_MINUS, VirtualKey::Subtract},
    {SDLK_KP_PERIOD, VirtualKey::Decimal},
    {SDLK_KP_DIVIDE, VirtualKey::Divide},
    {SDLK_F1, VirtualKey::F1},
    {SDLK_F2, VirtualKey::F1 + 1},
    {SDLK_F3, VirtualKey::F1 + 2},
    {SDLK_F4, VirtualKey::F1 + 3},
    {SDLK_F5, VirtualKey::F1 + 4},
    {SDLK_F6, VirtualKey::F1 + 5},
    {SDLK_F7, VirtualKey::F1 + 6},
    {SDLK_F8, VirtualKey::F1 + 7},
    {SDLK_F9, VirtualKey::F1 + 8},
    {SDLK_F10, VirtualKey::F1 + 9},
    {SDLK_F11, VirtualKey::F1 + 10},
    {SDLK_F12, VirtualKey::F1 + 11},
    // The punctuation keys of a US keyboard, as Windows numbers them.
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
};

} // namespace

int VirtualKeyFromSdlKey(SDL_Keycode key)
{
    // SDL numbers letter keys by their lower-case ASCII code, while the virtual-key codes use
    // upper case: SDLK_c is two past SDLK_a and gives 'A' + 2, which is 'C' (67).
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    for (const auto& [sdlKey, virtualKey] : keyTable) {
        if (sdlKey == key)
            return virtualKey;
    }
    return 0;
}

int VirtualKeyFromSdlButton(std::uint8_t button)
{
    // The number cannot be passed through as it is, since SDL counts the middle button as 2 and
    // the right one as 3.
    switch (button) {
    case SDL_BUTTON_LEFT:
        return VirtualKey::LeftButton;
    case SDL_BUTTON_RIGHT:
        return VirtualKey::RightButton;
    case SDL_BUTTON_MIDDLE:
        return VirtualKey::MiddleButton;
    default:
        return 0;
    }
}

std::vector<SDL_Keycode> SdlKeysForVirtualKey(int virtualKey)
{
    // The table has no letter or digit keys, so these codes have exactly one key and need no
    // search.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return {SDLK_a + (virtualKey - 'A')};
    if (virtualKey >= '0' && virtualKey <= '9')
        return {SDLK_0 + (virtualKey - '0')};
    // The search goes on after a hit to collect the keys that share a code: Enter gives
    // SDLK_RETURN and then SDLK_KP_ENTER, in table order. A code that no entry has gives an empty
    // list.
    std::vector<SDL_Keycode> keys;
    for (const auto& [sdlKey, code] : keyTable) {
        if (code == virtualKey)
            keys.push_back(sdlKey);
    }
    return keys;
}
