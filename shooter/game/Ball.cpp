#include "Ball.h"

OBall::~OBall() = default;

OGraph* OBall::Clone()
{
    auto* const copy = new OBall;
    OGraph* const shared = IsLiveObject(source) ? source : this;
    copy->source = shared;
    ++shared->shareCount;
    copy->SetPosition(shared->relPos.x, shared->relPos.y, shared->relPos.z);
    copy->SetSize(shared->size.width, shared->size.height, shared->size.depth);
    copy->SetVisible(shared->visible);
    copy->colourKey = shared->colourKey;
    copy->fade = shared->fade;
    copy->script = script;
    copy->align = align;
    if (auto* const original = dynamic_cast<OClip*>(shared)) {
        copy->rate = original->rate;
        for (OGraph* const frame : original->frames)
            if (IsLiveObject(frame))
                if (OGraph* const frameCopy = frame->Clone())
                    copy->AddFrame(frameCopy);
        copy->current = original->current;
    }
    copy->colour = colour;
    copy->marked = marked;
    copy->ballState = ballState;
    copy->fallStartY = fallStartY;
    return copy;
}
