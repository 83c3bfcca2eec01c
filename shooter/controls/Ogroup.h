#pragma once

#include "Oclip.h"

// A container sprite that shows all of its members at once (a clip shows one frame at a
// time). It reuses the clip's member list, size and frame rate: adding a member grows
// the group to cover it and raises its rate, and the members are ticked together at the
// group's rate.
class OGroup : public OClip
{
public:
    OGroup() = default;

protected:
    ~OGroup() override;

public:
    void SetWindow(OWindow* newWindow) override;
    OGraph* Clone() override;
    void Tick(std::uint32_t t) override;
    void Draw(const RectD& clip) override;
    bool Animates() const override;
    void SetVisible(bool value) override;
    // Adds a member; it keeps its own visibility.
    void AddFrame(OGraph* member) override;

    // Takes over the clip content of other: its position, size and looks, a clone of
    // each of its members, and its frame rate. The source stays alive while this copy
    // lives.
    void CopyFrom(OGroup* other);

private:
    // Reports every object drawn inside member as shown or hidden.
    void ReportDrawn(OGraph* member, bool hidden);
};
