/*
 * Keeps a set of sprites that are placed, shown and ticked as one. Members enter through AddFrame,
 * which stretches the group's size over them, makes the group their parent and hands them its
 * window; Tick, Draw and SetWindow then walk the same list and skip entries that are no longer
 * live. SetVisible and ReportDrawn carry a change of the group's visibility down to the objects
 * actually drawn, and report it back up through each one's parent.
 */
#include "Ogroup.h"

#include "Owindow.h"

#include <algorithm>

OGroup::~OGroup() = default;

void OGroup::SetWindow(OWindow* newWindow)
{
    if (newWindow == window)
        return;
    OGraph::SetWindow(newWindow);
    for (OGraph* const member : frames)
        if (IsLiveObject(member))
            member->SetWindow(newWindow);
}

OGraph* OGroup::Clone()
{
    auto* const copy = new OGroup;
    copy->CopyFrom(this);
    return copy;
}

void OGroup::CopyFrom(OGroup* other)
{
    Clear();
    if (!IsLiveObject(other) || other == this)
        return;
    // A copy of a copy attaches to the first source: if B was cloned from A, cloning B raises A's
    // shareCount and clones A's members.
    OGraph* const shared = IsLiveObject(other->source) ? other->source : other;
    source = shared;
    ++shared->shareCount;
    SetPosition(shared->relPos.x, shared->relPos.y, shared->relPos.z);
    SetSize(shared->size.width, shared->size.height, shared->size.depth);
    SetVisible(shared->visible);
    colourKey = shared->colourKey;
    fade = shared->fade;
    // Script and alignment come from the object being copied and not from the shared source, so
    // values changed on a clone pass on to its own clones.
    script = other->script;
    align = other->align;
    if (auto* const original = dynamic_cast<OClip*>(shared)) {
        rate = original->rate;
        for (OGraph* const member : original->frames)
            if (IsLiveObject(member))
                if (OGraph* const memberCopy = member->Clone())
                    AddFrame(memberCopy);
        current = original->current;
    }
}

void OGroup::Tick(std::uint32_t t)
{
    now = t;
    // Members tick once a whole frame has passed: at rate 25, 39 ms gives 975 / 1000 = 0 and 40 ms
    // gives 1. Frames missed in a long gap are not made up, as frameTime jumps to t.
    if (!frames.empty() && (t - frameTime) * static_cast<std::uint32_t>(rate) / 1000 != 0) {
        // A member may release itself from its script: tick a snapshot of the list.
        const std::vector<OGraph*> members = frames;
        for (OGraph* const member : members)
            if (IsLiveObject(member))
                member->Tick(t);
        frameTime = t;
    }
    OGraph::Tick(t);
}

bool OGroup::Animates() const
{
    // A group ticks its members at its rate, stopped or not; a member that neither moves
    // nor steps is left as it was.
    if (OGraph::Animates())
        return true;
    // At rate 0 the product in Tick stays 0 and no member is ticked, so a moving member does not
    // count.
    return rate > 0 && std::any_of(frames.begin(), frames.end(), [](const OGraph* member) {
               return IsLiveObject(member) && member->Animates();
           });
}

void OGroup::Draw(const RectD& clip)
{
    if (!visible || !window || frames.empty())
        return;
    if (IsLiveObject(parent) && !parent->visible)
        return;
    RectD r = clip;
    ClipToSelf(r);
    for (OGraph* const member : frames)
        if (IsLiveObject(member) && member->visible)
            member->Draw(r);
}

void OGroup::SetVisible(bool value)
{
    if (value == visible)
        return;
    // The reports pass through this group only while it is visible.
    if (value)
        visible = true;
    // Members keep their own flag: one hidden by itself is skipped both ways and is still hidden
    // when the group returns.
    for (OGraph* const member : frames)
        if (IsLiveObject(member) && member->visible)
            ReportDrawn(member, !value);
    visible = value;
}

void OGroup::ReportDrawn(OGraph* member, bool hidden)
{
    // The group test has to come before the clip test, because a group is also an OClip and would
    // otherwise report only its current frame instead of all its visible members.
    if (auto* const group = dynamic_cast<OGroup*>(member)) {
        for (OGraph* const inner : group->frames)
            if (IsLiveObject(inner) && inner->visible)
                ReportDrawn(inner, hidden);
    } else if (auto* const clip = dynamic_cast<OClip*>(member)) {
        if (clip->InRange(clip->current))
            if (OGraph* const shown = clip->frames[static_cast<std::size_t>(clip->current)];
                IsLiveObject(shown) && shown->visible)
                ReportDrawn(shown, hidden);
    } else if (IsLiveObject(member->parent)) {
        // Through the member's own holder, so that the report is clipped and widened on
        // its way up exactly as the member's own reports are.
        member->parent->ReportChange(member, hidden, member->AbsRect());
    }
}

void OGroup::AddFrame(OGraph* member)
{
    if (!IsLiveObject(member))
        return;
    // The size only grows: a member 20 wide at x 30 takes a group 40 wide to 50. A member at a
    // negative position does not move the group's origin.
    size.width = std::max(size.width, member->relPos.x + member->size.width);
    size.height = std::max(size.height, member->relPos.y + member->size.height);
    size.depth = std::max(size.depth, member->relPos.z + member->size.depth);
    frames.push_back(member);
    count = static_cast<int>(frames.size());
    if (const auto* const clip = dynamic_cast<const OClip*>(member))
        rate = std::max(rate, clip->rate);
    member->SetParent(this);
    // Without a window yet, the member gets one later through SetWindow.
    if (window)
        member->SetWindow(window);
}
