#include "Ograph.h"

#include "Oclip.h"
#include "Owindow.h"

#include <algorithm>
#include <cmath>
#include <new>

int RoundPixel(double value)
{
    constexpr double limit = 1e9;
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, -limit, limit);
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    if (fraction > 0.5)
        return static_cast<int>(whole) + 1;
    if (fraction < -0.5)
        return static_cast<int>(whole) - 1;
    return static_cast<int>(whole);
}

RectI RoundRect(const RectD& rect)
{
    const int left = RoundPixel(rect.left);
    const int top = RoundPixel(rect.top);
    return {left, top, left + RoundPixel(rect.right - rect.left), top + RoundPixel(rect.bottom - rect.top)};
}

void OLiveObjects::Insert(const OGraph* object)
{
    const std::scoped_lock guard(lock);
    addresses.insert(object);
}

void OLiveObjects::Erase(const OGraph* object)
{
    const std::scoped_lock guard(lock);
    addresses.erase(object);
}

bool OLiveObjects::Contains(const OGraph* object) const
{
    const std::scoped_lock guard(lock);
    return addresses.contains(object);
}

std::size_t OLiveObjects::Size() const
{
    const std::scoped_lock guard(lock);
    return addresses.size();
}

OLiveObjects& LiveObjects()
{
    static OLiveObjects registry;
    return registry;
}

bool IsLiveObject(const OGraph* object)
{
    return object != nullptr && LiveObjects().Contains(object);
}

namespace {

OClip* AsClip(OGraph* object)
{
    return dynamic_cast<OClip*>(object);
}

} // namespace

OGraph::OGraph()
{
    LiveObjects().Insert(this);
}

OGraph::~OGraph() = default;

void* OGraph::operator new(std::size_t bytes)
{
    return ::operator new(bytes);
}

void OGraph::operator delete(void* memory)
{
    LiveObjects().Erase(static_cast<const OGraph*>(memory));
    ::operator delete(memory);
}

void OGraph::Clear() {}

void OGraph::SetRetained(bool value)
{
    retained = value;
}

void OGraph::SetParent(OGraph* newParent)
{
    if (newParent == parent)
        return;
    if (IsLiveObject(parent) && !parent->IsDying())
        if (OClip* container = AsClip(parent))
            container->RemoveFrame(this);
    parent = IsLiveObject(newParent) ? newParent : nullptr;
    if (parent) {
        absPos.x = parent->absPos.x + relPos.x;
        absPos.y = parent->absPos.y + relPos.y;
        absPos.z = parent->absPos.z + relPos.z;
    } else {
        absPos = relPos;
    }
    Realign();
}

void OGraph::SetWindow(OWindow* newWindow)
{
    if (window && newWindow != window && !window->IsClosing())
        window->RemoveObject(this);
    window = newWindow;
    absPos = relPos;
    for (const OGraph* ancestor = parent; IsLiveObject(ancestor); ancestor = ancestor->parent) {
        absPos.x += ancestor->relPos.x;
        absPos.y += ancestor->relPos.y;
        absPos.z += ancestor->relPos.z;
    }
    if (window) {
        Realign();
        if (visible)
            ReportChange(this, false, AbsRect());
    }
}

OGraph* OGraph::Clone()
{
    return nullptr;
}

void OGraph::MoveBy(double dx, double dy, double dz)
{
    SetPosition(relPos.x + dx, relPos.y + dy, relPos.z + dz);
}

bool OGraph::SetPosition(double x, double y, double z)
{
    absPos.x += x - relPos.x;
    absPos.y += y - relPos.y;
    absPos.z += z - relPos.z;
    relPos = {x, y, z};
    Realign();
    return true;
}

bool OGraph::SetSize(double width, double height, double depth)
{
    size = {width, height, depth};
    Realign();
    return true;
}

bool OGraph::FollowParent(double, double, double)
{
    if (IsLiveObject(parent)) {
        absPos.x = parent->absPos.x + relPos.x;
        absPos.y = parent->absPos.y + relPos.y;
        absPos.z = parent->relPos.z;
    }
    return true;
}

bool OGraph::LoadFile(std::string_view)
{
    return false;
}

bool OGraph::LoadStream(std::istream&, std::int64_t)
{
    return false;
}

bool OGraph::Reserved()
{
    return false;
}

void OGraph::Tick(std::uint32_t now)
{
    constexpr double still = 1e-6;
    const bool alongX = std::fabs(velocity.x) > still;
    const bool alongYZ = std::fabs(velocity.y) > still || std::fabs(velocity.z) > still;
    // An object's very first tick ignores a purely horizontal velocity.
    if (alongYZ || (alongX && lastTick != 0))
        MoveBy(velocity.x, velocity.y, velocity.z);
    lastTick = now;
}

void OGraph::Draw(const RectD& clip)
{
    RectD r = clip;
    ClipToSelf(r);
}

void OGraph::SetVisible(bool value)
{
    visible = value;
}

void OGraph::SetFade(int value)
{
    fade = value;
}

void OGraph::ReportChange(OGraph* drawn, bool hidden, RectD rect)
{
    if (!drawn)
        return;
    ClipToSelf(rect);
    if (rect.IsEmpty())
        return;
    if (IsLiveObject(parent))
        parent->ReportChange(drawn, hidden, rect);
    else if (window)
        window->RecordChange(this, drawn, hidden, rect);
}

bool OGraph::Release()
{
    if (!retained && shareCount < 1) {
        state |= dying;
        SetVisible(false);
        if (IsLiveObject(parent) && !parent->IsDying())
            if (OClip* container = AsClip(parent))
                container->RemoveFrame(this);
        Clear();
        if (window)
            SetWindow(nullptr);
        if (IsLiveObject(source)) {
            OGraph* const shared = source;
            source = nullptr;
            --shared->shareCount;
            shared->Release();
        }
        delete this;
        return true;
    }
    if (IsLiveObject(parent) && parent->IsDying()) {
        SetVisible(false);
        parent = nullptr;
    }
    return false;
}

void OGraph::SetVelocity(double dx, double dy, double dz)
{
    velocity = {dx, dy, dz};
}

void OGraph::Realign()
{
    if (align == 0 || (state & (dying | aligning)) != 0)
        return;
    state |= aligning;
    double x = relPos.x;
    double y = relPos.y;
    bool contained = true;
    double containerWidth = 0;
    double containerHeight = 0;
    if (IsLiveObject(parent)) {
        containerWidth = parent->size.width;
        containerHeight = parent->size.height;
    } else if (window) {
        containerWidth = window->sceneWidth;
        containerHeight = window->sceneHeight;
    } else {
        contained = false;
    }
    if (contained) {
        switch (align & (alignLeft | alignRight)) {
        case alignLeft:
            x = 0;
            break;
        case alignRight:
            x = containerWidth - size.width;
            break;
        case alignLeft | alignRight:
            x = (containerWidth - size.width) * 0.5;
            break;
        default:
            break;
        }
        switch (align & (alignTop | alignBottom)) {
        case alignTop:
            y = 0;
            break;
        case alignBottom:
            y = containerHeight - size.height;
            break;
        case alignTop | alignBottom:
            y = (containerHeight - size.height) * 0.5;
            break;
        default:
            break;
        }
        if (x != relPos.x || y != relPos.y)
            SetPosition(x, y, relPos.z);
    }
    state &= ~aligning;
}

void OGraph::ClipToSelf(RectD& r) const
{
    const RectI own = PixelRect();
    const RectI given = RoundRect(r);
    r = {static_cast<double>(std::max(own.left, given.left)), static_cast<double>(std::max(own.top, given.top)),
         static_cast<double>(std::min(own.right, given.right)),
         static_cast<double>(std::min(own.bottom, given.bottom))};
    if (IsLiveObject(parent))
        parent->ClipToSelf(r);
    else if (window)
        window->ClampToScene(r);
}

RectI OGraph::PixelRect() const
{
    const int left = RoundPixel(absPos.x);
    const int top = RoundPixel(absPos.y);
    return {left, top, left + RoundPixel(size.width), top + RoundPixel(size.height)};
}

RectD OGraph::AbsRect() const
{
    return {absPos.x, absPos.y, absPos.x + size.width, absPos.y + size.height};
}
