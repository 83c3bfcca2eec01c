/*
 * Copies a ball through FillClone and then its colour, mark, state and fallStartY.
 */
#include "Ball.h"

OBall::~OBall() = default;

OGraph* OBall::Clone()
{
    auto* const copy = new OBall;
    FillClone(copy);
    copy->colour = colour;
    copy->marked = marked;
    copy->ballState = ballState;
    copy->fallStartY = fallStartY;
    return copy;
}
