/*
 * Checks the translation between SDL key codes and Windows virtual-key numbers in both directions,
 * and that of SDL mouse buttons in one. A single table of pairs drives the lookup and then the way
 * back, so a key added there is tested both ways.
 */
#include "SdlKeyTable.h"
#include "VirtualKeys.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Keys may share a code: both Enter keys give 13 and both Shift keys 16. The way back therefore
// yields a list, and each key is looked for in it.
constexpr std::pair<SDL_Keycode, int> keyCases[] = {
    {SDLK_a, 'A'},       {SDLK_v, 'V'},       {SDLK_z, 'Z'},     {SDLK_0, '0'},       {SDLK_9, '9'},
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},       {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},   {SDLK_LCTRL, 17},    {SDLK_RCTRL, 17},  {SDLK_LALT, 18},     {SDLK_ESCAPE, 27},
    {SDLK_PAGEUP, 33},   {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},    {SDLK_HOME, 36},     {SDLK_LEFT, 37},
    {SDLK_UP, 38},       {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},   {SDLK_INSERT, 45},   {SDLK_DELETE, 46},
    {SDLK_F1, 112},      {SDLK_F12, 123},     {SDLK_SPACE, 32},
};

TEST(KeyTable, TranslatesKeysToWindowsVirtualKeyCodes)
{
    for (const auto& [key, code] : keyCases) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        EXPECT_EQ(VirtualKeyFromSdlKey(key), code);
        // The key state asks the way back: the key must be among the keys of its code.
        const auto keys = SdlKeysForVirtualKey(code);
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
    }
}

TEST(KeyTable, KeysWithoutCodeAreNotPassedOnAsTheWakeUpKey)
{
    for (const SDL_Keycode key : {SDLK_UNKNOWN, SDLK_APPLICATION, SDLK_MUTE, SDLK_AUDIONEXT})
        EXPECT_EQ(VirtualKeyFromSdlKey(key), 0) << SDL_GetKeyName(key);
    EXPECT_TRUE(SdlKeysForVirtualKey(VirtualKey::WakeUp).empty());
}

TEST(KeyTable, MouseButtonsUseTheButtonCodes)
{
    EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_LEFT), VirtualKey::LeftButton);
    EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_RIGHT), VirtualKey::RightButton);
    EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_MIDDLE), VirtualKey::MiddleButton);
    // A button without a code gives 0, just as the keys without one do.
    EXPECT_EQ(VirtualKeyFromSdlButton(SDL_BUTTON_X1), 0);
}

} // namespace
