#pragma once

// The skin value: 1..8 a fixed skin, 10..17 cycling skins showing skin value - 9, the next
// one with every new game.
namespace TSkinNumber {

constexpr int CycleTag = 9; // the menu item of cycling skins

// The row of the skin strip to draw with.
int Row(int skinNumber);

// The value after choosing the skin item with this tag (1..8, or CycleTag).
int Choose(int skinNumber, int tag);

// The value for the next new game: fixed skins stay, cycling ones move on (17 wraps to 10).
int Advance(int skinNumber);

// The tag of the skin item that shows this value's choice.
int ItemTag(int skinNumber);

} // namespace TSkinNumber
