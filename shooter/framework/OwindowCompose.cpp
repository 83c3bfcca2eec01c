// OWindow: the compositor. Scene objects report their changes; Redraw turns them into
// dirty rectangles, repaints those from the display set and hands them to presentation.

#include "Obitmap.h"
#include "Oplatform.h"
#include "Owindow.h"
#include "OwindowParts.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <typeinfo>
#include <vector>

using WindowParts::OnMainThread;
using WindowParts::View;

namespace {

bool Overlap(const RectI& a, const RectI& b)
{
    // Right and bottom are exclusive, so rectangles that only share an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parts of piece outside cover, appended to parts.
void Subtract(const RectI& piece, const RectI& cover, std::vector<RectI>& parts)
{
    if (!Overlap(piece, cover)) {
        parts.push_back(piece);
        return;
    }
    // Strips are cut off c in turn, each from what the last one left, so they never overlap.
    // Taking 2,2,5,5 out of 0,0,10,10 gives 0,0,10,2, then 5,2,10,10, then 0,5,5,10 and last
    // 0,2,2,5. A piece covered whole adds nothing.
    RectI c = piece;
    if (c.top < cover.top) {
        parts.push_back({c.left, c.top, c.right, cover.top});
        c.top = cover.top;
    }
    if (cover.right < c.right) {
        parts.push_back({cover.right, c.top, c.right, c.bottom});
        c.right = cover.right;
    }
    if (cover.bottom < c.bottom) {
        parts.push_back({c.left, cover.bottom, c.right, c.bottom});
        c.bottom = cover.bottom;
    }
    if (c.left < cover.left)
        parts.push_back({c.left, c.top, cover.left, c.bottom});
}

// Rectangles waiting to be shown are merged into one presentation of the whole buffer
// when they grow this many.
constexpr std::size_t maxPresentRects = 64;

} // namespace

void OWindow::RecordChange(OGraph* top, OGraph* drawn, bool hidden, const RectD& rect)
{
    const std::scoped_lock guard(EngineLock());
    // Rounding happens once, here; Redraw relies on it when it casts the stored rectangle to
    // integers.
    const RectI whole = RoundRect(rect);
    if (whole.IsEmpty() || !top || !drawn)
        return;
    // Ordinal and depth are noted as they are now. The display set is sorted by these copies, so a
    // later change of depth takes effect only when the object is recorded again.
    pendingChanges.push_back({top, top->ordinal, drawn,
                              RectD{static_cast<double>(whole.left), static_cast<double>(whole.top),
                                    static_cast<double>(whole.right), static_cast<double>(whole.bottom)},
                              drawn->absPos.z, hidden});
}

void OWindow::QueuePresent()
{
    OPlatform* const platform = OPlatform::Current();
    if (!platform || !platformWindow)
        return;
    // The main thread shows the result at once; other threads leave it to the platform, with what
    // is to be shown still kept in this window.
    if (OnMainThread())
        PresentPending();
    else
        platform->PostPresent(platformWindow);
}

void OWindow::PresentPending()
{
    const std::scoped_lock guard(EngineLock());
    OPlatform* const platform = OPlatform::Current();
    // Returning here leaves the pending flags and rectangles set.
    if (!platform || !platformWindow || IsClosing())
        return;
    if (titlePending) {
        // Each flag is cleared before the call it stands for, so a request made during that call
        // is not lost.
        titlePending = false;
        platform->SetTitle(platformWindow, title);
    }
    if (capturePending) {
        capturePending = false;
        platform->SetMouseCapture(platformWindow, capture != nullptr);
    }
    if (cursorPending) {
        cursorPending = false;
        platform->SetCursor(cursorWanted);
    }
    // The listed rectangles are in scene pixels and fit only sceneBuffer; for a zoomed window
    // Redraw asks for the whole buffer instead.
    if (presentWhole)
        platform->Present(platformWindow, View(TargetBuffer()), {});
    else if (!presentRects.empty())
        platform->Present(platformWindow, View(sceneBuffer), presentRects);
    presentWhole = false;
    presentRects.clear();
}

void OWindow::OnClientSize(int width, int height)
{
    const std::scoped_lock guard(EngineLock());
    clientWidth = std::max(width, 0);
    clientHeight = std::max(height, 0);
    // A client area 1280 wide over a scene of 640 gives a zoom of 2. A scene without size gets 1.0
    // rather than a division by zero.
    zoomX = sceneWidth > 0 ? clientWidth / sceneWidth : 1.0;
    zoomY = sceneHeight > 0 ? clientHeight / sceneHeight : 1.0;
    // The buffer must have its new size before Redraw paints into it. An unchanged size keeps the
    // old one, which is painted over anyway.
    if (IsZoomed() && (zoomBuffer.width != clientWidth || zoomBuffer.height != clientHeight))
        zoomBuffer.Reset(clientWidth, clientHeight, backColour);
    Redraw(true);
}

bool OWindow::IsZoomed() const
{
    // Whole pixel sizes are compared, not the zoom factors, and a difference in one direction is
    // enough.
    return clientWidth != sceneBuffer.width || clientHeight != sceneBuffer.height;
}

std::vector<OGraphNotify> OWindow::DisplayList() const
{
    const std::scoped_lock guard(EngineLock());
    return displaySet;
}

namespace {

bool DrawnBefore(const OGraphNotify& a, const OGraphNotify& b)
{
    // The greater depth is painted first and so lies behind: depth 5 comes before depth 2. Ordinal
    // and then address settle ties, which keeps the order the same from one redraw to the next.
    if (a.depth != b.depth)
        return a.depth > b.depth;
    if (a.topOrdinal != b.topOrdinal)
        return a.topOrdinal < b.topOrdinal;
    return std::less<const OGraph*>()(a.drawn, b.drawn);
}

} // namespace

std::optional<RectD> OWindow::Undisplay(const OGraph* drawn)
{
    const auto found = std::find_if(displaySet.begin(), displaySet.end(),
                                    [drawn](const OGraphNotify& entry) { return entry.drawn == drawn; });
    if (found == displaySet.end())
        return std::nullopt;
    // The rectangle is copied out first, since erasing the entry destroys it. One entry is all
    // there can be, because Apply removes the old one before it inserts another.
    const RectD left = found->rect;
    displaySet.erase(found);
    return left;
}

void OWindow::Apply(const OGraphNotify& change)
{
    // A show replaces whatever the object showed before, so the place it left is
    // repainted too.
    const std::optional<RectD> left = Undisplay(change.drawn);
    if (!change.hidden) {
        // Inserting at the upper bound keeps the set sorted from back to front, the order in which
        // Redraw paints it.
        displaySet.insert(std::upper_bound(displaySet.begin(), displaySet.end(), change, DrawnBefore),
                          change);
        if (left)
            AddDirtyRect(*left);
    }
    // For a hide this is the only area repainted, so the rectangle recorded with it has to be the
    // one the object was shown in.
    AddDirtyRect(change.rect);
}

void OWindow::Redraw(bool full)
{
    const std::scoped_lock guard(EngineLock());
    if (IsClosing())
        return;
    if (full)
        AddDirtyRect({0, 0, sceneWidth, sceneHeight});

    // Collapse the changes of each drawn object to at most a hide and a show.
    std::vector<OGraphNotify> changes = std::move(pendingChanges);
    // A vector that was moved from has no guaranteed contents, so it is emptied explicitly.
    pendingChanges.clear();
    std::vector<OGraph*> order;
    for (const OGraphNotify& change : changes)
        if (std::find(order.begin(), order.end(), change.drawn) == order.end())
            order.push_back(change.drawn);
    for (OGraph* const drawn : order) {
        const auto isDrawn = [drawn](const OGraphNotify& change) { return change.drawn == drawn; };
        // Both searches succeed, because drawn was taken from this same list.
        const OGraphNotify& first = *std::find_if(changes.begin(), changes.end(), isDrawn);
        const OGraphNotify& last = *std::find_if(changes.rbegin(), changes.rend(), isDrawn);
        const bool sameRect = RoundRect(first.rect) == RoundRect(last.rect);
        if (first.hidden == last.hidden && sameRect) {
            Apply(first);
        } else if (first.hidden && !last.hidden) {
            // The first hide clears the old place and the last show fills the new one. Hide at A,
            // show at B, hide at B, show at C becomes hide at A and show at C, and B is never
            // painted.
            Apply(first);
            Apply(last);
        } else if (first.hidden) {
            Apply(first);
        } else if (!last.hidden) {
            // One show is enough after several, since Apply also repaints the place the object had
            // before.
            Apply(last);
        }
    }
    if (dirtyRects.empty())
        return;

    // Only what meets some dirty rectangle is drawn, each entry rounded once.
    RectI reach = dirtyRects.front();
    for (const RectI& dirty : dirtyRects)
        reach = {std::min(reach.left, dirty.left), std::min(reach.top, dirty.top),
                 std::max(reach.right, dirty.right), std::max(reach.bottom, dirty.bottom)};
    std::vector<TDrawn> drawList;
    drawList.reserve(displaySet.size());
    for (const OGraphNotify& entry : displaySet) {
        // Recorded changes hold whole pixels already.
        const RectI shown{static_cast<int>(entry.rect.left), static_cast<int>(entry.rect.top),
                          static_cast<int>(entry.rect.right), static_cast<int>(entry.rect.bottom)};
        // The reach is only a coarse test that Repaint refines for each rectangle. The liveness
        // test must come before typeid and Draw, which both use the object.
        if (Overlap(shown, reach) && IsLiveObject(entry.drawn)) {
            // Kinds derived from the bitmap draw in their own way.
            OBitmap* const plain =
                typeid(*entry.drawn) == typeid(OBitmap) ? static_cast<OBitmap*>(entry.drawn) : nullptr;
            drawList.push_back({entry.drawn, shown, plain});
        }
    }
    for (const RectI& dirty : dirtyRects)
        Repaint(dirty, drawList);
    if (platformWindow) {
        if (IsZoomed()) {
            // Dirty rectangles are in scene pixels and do not describe places in the zoomed
            // buffer.
            presentWhole = true;
        } else {
            for (const RectI& dirty : dirtyRects)
                presentRects.push_back({dirty.left, dirty.top, dirty.right, dirty.bottom});
            // The list can grow over several redraws until the main thread presents it; the 65th
            // rectangle turns it into a whole presentation.
            if (presentRects.size() > maxPresentRects)
                presentWhole = true;
        }
        if (presentWhole)
            presentRects.clear();
    }
    dirtyRects.clear();
    QueuePresent();
}

void OWindow::AddDirtyRect(const RectD& rect)
{
    const std::scoped_lock guard(EngineLock());
    const RectI added = RoundRect(rect);
    if (added.IsEmpty())
        return;
    // Only what is not dirty yet is added, so the rectangles stay disjoint and no area is painted
    // twice. With 0 to 10 already dirty, adding 5 to 15 in the same rows stores just 10 to 15.
    std::vector<RectI> pieces{added};
    for (const RectI& existing : dirtyRects) {
        std::vector<RectI> outside;
        for (const RectI& piece : pieces)
            Subtract(piece, existing, outside);
        pieces = std::move(outside);
    }
    dirtyRects.insert(dirtyRects.end(), pieces.begin(), pieces.end());
}

void OWindow::ClampToScene(RectD& rect) const
{
    // A rectangle wholly outside the scene comes out inverted, so callers cannot count on a
    // positive size.
    rect.left = std::max(rect.left, 0.0);
    rect.top = std::max(rect.top, 0.0);
    rect.right = std::min(rect.right, sceneWidth);
    rect.bottom = std::min(rect.bottom, sceneHeight);
}

bool OWindow::HiddenByLater(const RectI& rect, std::size_t index) const
{
    // Covers work together: two that each hide one half of rect hide it whole. The rectangle must
    // be in target pixels, as theirs are.
    std::vector<RectI> pieces{rect};
    std::vector<RectI> parts;
    for (const TCover& cover : covers) {
        // Only what is painted after the entry can hide it.
        if (cover.index <= index)
            continue;
        parts.clear();
        for (const RectI& piece : pieces)
            Subtract(piece, cover.rect, parts);
        pieces.swap(parts);
        if (pieces.empty())
            return true;
    }
    return false;
}

void OWindow::Repaint(const RectI& dirty, std::vector<TDrawn>& drawList)
{
    const RectD clip{static_cast<double>(dirty.left), static_cast<double>(dirty.top),
                     static_cast<double>(dirty.right), static_cast<double>(dirty.bottom)};
    // An opaque bitmap drawn without translucency overwrites every pixel of its blit, so
    // nothing painted there before it can show: the background is not cleared under it,
    // and an entry behind it that it hides whole is not drawn.
    meeting.clear();
    covers.clear();
    for (std::size_t i = 0; i < drawList.size(); ++i) {
        TDrawn& entry = drawList[i];
        if (!Overlap(entry.shown, dirty))
            continue;
        meeting.push_back(i);
        if (!entry.plain || entry.hides == 0)
            continue;
        // Negative means not yet known. The answer is kept in the draw list, so the other dirty
        // rectangles of this redraw need not ask again.
        if (entry.hides < 0) {
            int tolerance = 0;
            OBitmap* const image = DrawnImage(entry.plain, tolerance);
            entry.hides = image && (image->fade & 0xFF) == 0 && image->IsOpaque(tolerance) ? 1 : 0;
            if (entry.hides == 0)
                continue;
        }
        // Covers are added in rising index order, which the painting loop below depends on. An
        // image with nothing to blit here gets no cover.
        if (const std::optional<TBlitPlan> plan = PlanDraw(entry.plain, clip))
            covers.push_back(
                {i, {plan->dx, plan->dy, plan->dx + plan->columns, plan->dy + plan->rows}, *plan});
    }

    // From here on the work is in target pixels, because cover rectangles come from blit plans.
    bare.assign(1, TargetRect(dirty));
    for (const TCover& cover : covers) {
        outside.clear();
        for (const RectI& piece : bare)
            Subtract(piece, cover.rect, outside);
        bare.swap(outside);
    }
    // What is left will not be overwritten by an opaque image, so it needs the background, and
    // needs it before anything is drawn.
    for (const RectI& piece : bare)
        FillTarget(piece);

    // An opaque image is copied by the plan already made for it, which is what its Draw
    // would do.
    auto nextCover = covers.begin();
    for (const std::size_t i : meeting) {
        const TDrawn& entry = drawList[i];
        if (nextCover != covers.end() && nextCover->index == i) {
            CopyBlit(nextCover->plan);
            ++nextCover;
            continue;
        }
        // Once the covers are used up nothing later can hide an entry, so the test is skipped.
        // Other kinds of object are always drawn, as no blit plan tells what they paint.
        if (entry.plain && nextCover != covers.end()) {
            const std::optional<TBlitPlan> plan = PlanDraw(entry.plain, clip);
            if (plan &&
                HiddenByLater({plan->dx, plan->dy, plan->dx + plan->columns, plan->dy + plan->rows}, i))
                continue;
        }
        entry.drawn->Draw(clip);
    }
}
