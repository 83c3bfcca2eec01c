/*
 * Implements the base scene object, with its position, parent, window and lifetime, and the
 * registry of live object addresses that guards its raw pointers. The constructor enters an object
 * in the registry and operator delete takes it out, so IsLiveObject can be asked about a pointer
 * whose object may be gone. Writers to the registry exclude one another with a spin flag, while
 * searches take no lock and repeat if the sequence count moved. Position changes pass through
 * Realign, and visible changes climb the parent chain to the window. Objects end through Release,
 * which refuses while they are retained or have clones.
 */
#include "Ograph.h"

#include "Oclip.h"
#include "Owindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <thread>

// Rounds to the nearest whole number with halves toward zero: 2.5 gives 2, 2.6 gives 3, -2.5 gives
// -2 and -2.6 gives -3.
int RoundPixel(double value)
{
    // Keeps the cast to int in range, and lets callers add two results: 2,000,000,000 still fits
    // an int.
    constexpr double limit = 1e9;
    // Written without library calls: the scene rounds several coordinates for every
    // object it draws or tests, every tick.
    if (!(value >= -limit && value <= limit)) {
        if (std::isnan(value))
            return 0;
        value = value < 0 ? -limit : limit;
    }
    const int whole = static_cast<int>(value);
    const double fraction = value - whole;
    return whole + (fraction > 0.5 ? 1 : 0) - (fraction < -0.5 ? 1 : 0);
}

// The size is rounded apart from the position, so it does not vary with the fraction of left. From
// 0.4 to 10.8 the width 10.4 gives 0 to 10, where rounding the right edge would give 11.
RectI RoundRect(const RectD& rect)
{
    const int left = RoundPixel(rect.left);
    const int top = RoundPixel(rect.top);
    return {left, top, left + RoundPixel(rect.right - rect.left), top + RoundPixel(rect.bottom - rect.top)};
}

// The size must be a power of two, as mask serves to wrap slot numbers. Relaxed stores are enough
// because Grow publishes the table later with release.
OLiveObjects::TTable::TTable(std::size_t size) : mask(size - 1), slots(new std::atomic<const OGraph*>[size])
{
    for (std::size_t i = 0; i < size; ++i)
        slots[i].store(nullptr, std::memory_order_relaxed);
}

OLiveObjects::OLiveObjects() = default;

OLiveObjects::~OLiveObjects() = default;

// Holds the writers' lock for its lifetime and keeps the sequence odd meanwhile. The lock is not
// recursive, so a second TWrite on the same thread would wait for ever.
OLiveObjects::TWrite::TWrite(OLiveObjects& objects) : objects(objects)
{
    while (objects.writing.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    // The odd count is seen by any search that reads a slot this write changes: the slots
    // are stored with release and loaded with acquire.
    objects.sequence.store(objects.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

OLiveObjects::TWrite::~TWrite()
{
    // The count must be even again before the lock opens, or the next writer could start from an
    // odd count.
    objects.sequence.store(objects.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    objects.writing.clear(std::memory_order_release);
}

std::size_t OLiveObjects::Home(const OGraph* object, std::size_t mask)
{
    // Fibonacci hashing of the address; the top bits are the best mixed.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    const std::uint64_t mixed = (bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> 32) & mask;
}

// Must run under a TWrite. Entries are placed anew because their home slot depends on the mask.
void OLiveObjects::Grow()
{
    const TTable* const old = current.load(std::memory_order_relaxed);
    auto table = std::make_unique<TTable>(old == nullptr ? 1024 : 2 * (old->mask + 1));
    if (old != nullptr)
        for (std::size_t i = 0; i <= old->mask; ++i)
            if (const OGraph* const object = old->slots[i].load(std::memory_order_relaxed)) {
                std::size_t at = Home(object, table->mask);
                while (table->slots[at].load(std::memory_order_relaxed) != nullptr)
                    at = (at + 1) & table->mask;
                table->slots[at].store(object, std::memory_order_relaxed);
            }
    current.store(table.get(), std::memory_order_release);
    // Old tables are kept, because a search on another thread may still be reading one.
    tables.push_back(std::move(table));
}

void OLiveObjects::Insert(const OGraph* object)
{
    const TWrite write(*this);
    const TTable* table = current.load(std::memory_order_relaxed);
    // At most half the slots are used: 1024 slots take 512 objects and the 513th doubles the
    // table. The empty slots are what ends the probe loops in Insert and Erase.
    if (table == nullptr || 2 * (count + 1) > table->mask + 1) {
        Grow();
        table = current.load(std::memory_order_relaxed);
    }
    std::size_t at = Home(object, table->mask);
    for (const OGraph* held; (held = table->slots[at].load(std::memory_order_relaxed)) != nullptr;
         at = (at + 1) & table->mask)
        if (held == object)
            return;
    table->slots[at].store(object, std::memory_order_release);
    ++count;
}

void OLiveObjects::Erase(const OGraph* object)
{
    const TWrite write(*this);
    const TTable* const table = current.load(std::memory_order_relaxed);
    if (table == nullptr)
        return;
    const std::size_t mask = table->mask;
    const auto slot = [table](std::size_t at) { return table->slots[at].load(std::memory_order_relaxed); };
    std::size_t hole = Home(object, mask);
    while (slot(hole) != object) {
        if (slot(hole) == nullptr)
            return;
        hole = (hole + 1) & mask;
    }
    // Close the gap: move back every later entry of the run whose home is not between
    // the hole and its slot, so no search ever stops early at the emptied slot.
    for (std::size_t at = (hole + 1) & mask; slot(at) != nullptr; at = (at + 1) & mask) {
        const std::size_t home = Home(slot(at), mask);
        // True when the home lies after the hole and up to at, counted round the end of the table.
        // With mask 7, hole 6 and at 1, an entry with home 7 stays, while one with home 6 must
        // move into the hole.
        const bool reachable = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (!reachable) {
            table->slots[hole].store(slot(at), std::memory_order_release);
            hole = at;
        }
    }
    table->slots[hole].store(nullptr, std::memory_order_release);
    --count;
}

// The answer holds for one moment and does not keep the object alive. An odd count means a write
// is under way, so the search waits for it to end.
bool OLiveObjects::Contains(const OGraph* object) const
{
    for (;;) {
        const std::uint64_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1) != 0) {
            std::this_thread::yield();
            continue;
        }
        bool found = false;
        if (const TTable* const table = current.load(std::memory_order_acquire)) {
            // A search never runs for ever, even over a table a writer is filling.
            std::size_t at = Home(object, table->mask);
            for (std::size_t probes = 0; probes <= table->mask; ++probes, at = (at + 1) & table->mask) {
                const OGraph* const held = table->slots[at].load(std::memory_order_acquire);
                if (held == nullptr)
                    break;
                if (held == object) {
                    found = true;
                    break;
                }
            }
        }
        // The slots were loaded with acquire, so the count is read again after them, and a
        // slot a write changed brings that write's odd count with it.
        if (sequence.load(std::memory_order_relaxed) == before)
            return found;
    }
}

std::size_t OLiveObjects::Size() const
{
    // Rarely asked (by tests and checks): under the writers' lock.
    while (writing.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    const std::size_t seen = count;
    writing.clear(std::memory_order_release);
    return seen;
}

OLiveObjects& LiveObjects()
{
    // Built on first use, so objects created during static initialisation already find it.
    static OLiveObjects registry;
    return registry;
}

// The pointer is compared and not followed, so it may be left over from a deleted object.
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

// Runs after the destructors, so an object still counts as live while it is destroyed. The address
// must leave the registry before the memory is freed, or a new object could get the same address
// first and then be erased in its place. The cast needs OGraph to lie at the start of the
// allocation.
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
    // The old container drops this object first, which also hides it and takes it out of the
    // window. A dying container is skipped, as it is already giving up its frames.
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
    // Rebuilt from the relative positions of the whole parent chain rather than adjusted by a
    // difference.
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
    // Shifts the absolute position by the same amount as the relative one: x from 10 to 15 moves
    // an absolute 110 to 115. Realign may then override x and y.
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

// Velocity is applied once per tick, whatever time has passed. MoveBy goes through the virtual
// SetPosition, so a clip takes its frames along.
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

bool OGraph::Animates() const
{
    constexpr double still = 1e-6;
    return std::fabs(velocity.x) > still || std::fabs(velocity.y) > still || std::fabs(velocity.z) > still;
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
    // The part outside this object, its ancestors or the scene is cut away, and a change with
    // nothing left goes no further.
    ClipToSelf(rect);
    if (rect.IsEmpty())
        return;
    // The call is virtual, so a hidden clip further up can stop the report. The topmost object
    // hands it to the window, naming itself as well as the object drawn.
    if (IsLiveObject(parent))
        parent->ReportChange(drawn, hidden, rect);
    else if (window)
        window->RecordChange(this, drawn, hidden, rect);
}

bool OGraph::Release()
{
    if (!retained && shareCount < 1) {
        // Set first: it keeps Realign from moving the object and tells frames released by Clear
        // not to call back into RemoveFrame.
        state |= dying;
        // Done while parent and window are still set, so that the change can reach the window.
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
            // With two clones, the first release leaves the count at 1 and the source refuses to
            // go; the second brings it to 0 and the source goes too, unless it is retained.
            --shared->shareCount;
            shared->Release();
        }
        delete this;
        return true;
    }
    // An object that outlives its container must drop the pointer to it.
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
    // The aligning bit stops the recursion, since the SetPosition below calls Realign again.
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
        // In a container 800 wide, an object 200 wide gets x 0 for left, 600 for right and 300 for
        // both. With neither flag it keeps its own x.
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
    // Intersects in whole pixels: 150 to 260 within an object from 100 to 200 leaves 150 to 200.
    // Rectangles that do not meet give a right edge below the left one, or a bottom above the top.
    r = {static_cast<double>(std::max(own.left, given.left)),
         static_cast<double>(std::max(own.top, given.top)),
         static_cast<double>(std::min(own.right, given.right)),
         static_cast<double>(std::min(own.bottom, given.bottom))};
    if (IsLiveObject(parent))
        parent->ClipToSelf(r);
    else if (window)
        window->ClampToScene(r);
}

// Rounds the size apart from the position, as RoundRect does, so an object keeps its pixel size
// while it moves by fractions.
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
