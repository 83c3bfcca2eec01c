#include "TSkinNumber.h"

namespace TSkinNumber {

int Row(int skinNumber)
{
    return skinNumber <= 8 ? skinNumber - 1 : skinNumber - 10;
}

int Choose(int skinNumber, int tag)
{
    if (tag != CycleTag) {
        return tag;
    }
    // Cycling starts from the skin on show; a cycling value stays where it is.
    return skinNumber <= 8 ? skinNumber + 9 : skinNumber % 9 + 9;
}

int Advance(int skinNumber)
{
    return skinNumber > 8 ? (skinNumber - 9) % 8 + 10 : skinNumber;
}

int ItemTag(int skinNumber)
{
    return skinNumber <= 8 ? skinNumber : CycleTag;
}

} // namespace TSkinNumber
