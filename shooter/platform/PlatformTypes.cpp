/*
 * Intersects rectangles; disjoint ones yield edges that IsEmpty reports as empty.
 */
#include "PlatformTypes.h"

#include <algorithm>

TRectI TRectI::Intersect(const TRectI& other) const
{
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}
