#include "Owindow.h"

#include "Obitmap.h"
#include "Oclip.h"

#include <algorithm>
#include <cstring>

int NextClientWidth = 800;
int NextClientHeight = 600;
int NextFrameStyle = 4;
int NextPlacement = 15;
std::uint32_t NextBackColour = 0;

namespace {

// Every successfully constructed window, in creation order.
std::vector<OWindow*>& WindowList()
{
    static std::vector<OWindow*> windows;
    return windows;
}

bool Overlap(const RectI& a, const RectI& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parts of piece outside cover, appended to parts.
void Subtract(const RectI& piece, const RectI& cover, std::vector<RectI>& parts)
{
    if (!Overlap(piece, cover)) {
        parts.push_back(piece);
        return;
    }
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

bool ByteNear(int value, int keyByte, int tolerance)
{
    const int low = keyByte <= tolerance ? 0 : keyByte - tolerance;
    const int high = keyByte >= 255 - tolerance ? 255 : keyByte + tolerance;
    return value >= low && value <= high;
}

// Copies one row of 24-bit pixels with the colour key, its tolerance and translucency.
void CopyPixels(std::uint8_t* to, const std::uint8_t* from, int pixels, std::uint32_t key, int tolerance, int fade)
{
    const int f = fade & 0xFF;
    const int keyBlue = static_cast<int>(key & 0xFF);
    const int keyGreen = static_cast<int>((key >> 8) & 0xFF);
    const int keyRed = static_cast<int>((key >> 16) & 0xFF);
    for (int i = 0; i < pixels; ++i, to += 3, from += 3) {
        const bool transparent =
            tolerance == 0
                ? (from[0] | (from[1] << 8) | (static_cast<std::uint32_t>(from[2]) << 16)) == key
                : ByteNear(from[0], keyBlue, tolerance) && ByteNear(from[1], keyGreen, tolerance) &&
                      ByteNear(from[2], keyRed, tolerance);
        if (transparent)
            continue;
        for (int b = 0; b < 3; ++b)
            to[b] = f == 0 ? from[b] : static_cast<std::uint8_t>(from[b] + ((f * (to[b] - from[b])) >> 8));
    }
}

// The stored row of an image counted from its top.
std::uint8_t* ImageRow(const OBitmap& image, int y)
{
    const int stored = image.TopDown() ? y : image.ImageHeight() - 1 - y;
    return image.pixels + static_cast<std::size_t>(stored) * static_cast<std::size_t>(image.stride);
}

} // namespace

std::recursive_mutex& EngineLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void TSceneBuffer::Reset(int newWidth, int newHeight, std::uint32_t backColour)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    stride = DibStride(width, 24);
    pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    backgroundRow.resize(static_cast<std::size_t>(width) * 3);
    for (std::size_t i = 0; i < backgroundRow.size(); i += 3) {
        backgroundRow[i] = static_cast<std::uint8_t>(backColour >> 16);
        backgroundRow[i + 1] = static_cast<std::uint8_t>(backColour >> 8);
        backgroundRow[i + 2] = static_cast<std::uint8_t>(backColour);
    }
}

OWindow::OWindow(OWindow* owner)
    : placement(NextPlacement), owner(owner), frameStyle(NextFrameStyle), backColour(NextBackColour)
{
    const std::scoped_lock guard(EngineLock());
    clientWidth = std::max(NextClientWidth, 0);
    clientHeight = std::max(NextClientHeight, 0);
    outerWidth = clientWidth;
    outerHeight = clientHeight;
    sceneWidth = clientWidth;
    sceneHeight = clientHeight;
    sceneBuffer.Reset(clientWidth, clientHeight, backColour);
    WindowList().push_back(this);
}

OWindow::~OWindow() = default;

bool OWindow::Create()
{
    const std::scoped_lock guard(EngineLock());
    paused = false;
    rate = std::max(rate, 1);
    Redraw(false);
    return true;
}

bool OWindow::DestroyScene()
{
    const std::scoped_lock guard(EngineLock());
    state |= closing;
    paused = true;
    pendingChanges.clear();
    const std::vector<OGraph*> formerObjects = std::move(objects);
    const std::vector<OGraph*> formerControls = std::move(controls);
    objects.clear();
    controls.clear();
    // Members that survive their release (retained or shared) are held elsewhere; they
    // must not keep pointing at a window that is about to be freed.
    for (const std::vector<OGraph*>* list : {&formerObjects, &formerControls})
        for (OGraph* const object : *list)
            if (IsLiveObject(object) && !object->Release())
                object->SetWindow(nullptr);
    // The released objects reported their hiding on the way out.
    pendingChanges.clear();
    displaySet.clear();
    return true;
}

void OWindow::QueryClose(bool*) {}

void OWindow::Tick(std::uint32_t now)
{
    const std::scoped_lock guard(EngineLock());
    if ((now - lastTick) * static_cast<std::uint32_t>(rate) / 1000 < 1)
        return;
    lastTick = now;
    if (paused)
        return;
    // Copies, because a tick may add or release objects.
    for (OGraph* const object : std::vector<OGraph*>(objects))
        if (IsLiveObject(object))
            object->Tick(now);
    for (OGraph* const control : std::vector<OGraph*>(controls))
        if (IsLiveObject(control))
            control->Tick(now);
    Redraw(false);
}

void OWindow::RecordChange(OGraph* top, OGraph* drawn, bool hidden, const RectD& rect)
{
    const std::scoped_lock guard(EngineLock());
    const RectI whole = RoundRect(rect);
    if (whole.IsEmpty() || !top || !drawn)
        return;
    pendingChanges.push_back({top, top->ordinal, drawn,
                              RectD{static_cast<double>(whole.left), static_cast<double>(whole.top),
                                    static_cast<double>(whole.right), static_cast<double>(whole.bottom)},
                              drawn->absPos.z, hidden});
}

void OWindow::OnControlEvent(OControl* control, int code)
{
    if (IsLiveWindow(owner))
        owner->OnControlEvent(control, code & 0xFFFF);
}

void OWindow::AddObject(OGraph* object)
{
    const std::scoped_lock guard(EngineLock());
    if (!IsLiveObject(object))
        return;
    objects.push_back(object);
    object->ordinal = static_cast<int>(objects.size());
    if (const auto* const clip = dynamic_cast<const OClip*>(object))
        rate = std::max(rate, clip->rate);
    object->SetWindow(this);
}

void OWindow::RemoveObject(OGraph* object)
{
    const std::scoped_lock guard(EngineLock());
    if (!IsClosing()) {
        if (capture && static_cast<const void*>(capture) == static_cast<const void*>(object))
            capture = nullptr;
        if (focus && static_cast<const void*>(focus) == static_cast<const void*>(object))
            focus = nullptr;
        for (std::vector<OGraph*>* list : {&objects, &controls}) {
            const auto found = std::find(list->begin(), list->end(), object);
            if (found == list->end())
                continue;
            for (auto later = found + 1; later != list->end(); ++later)
                if (IsLiveObject(*later))
                    --(*later)->ordinal;
            list->erase(found);
            if (IsLiveObject(object) && !object->IsDying())
                object->SetWindow(nullptr);
        }
    }
    // Whatever the object showed must be repainted without it.
    std::vector<RectD> uncovered;
    std::erase_if(pendingChanges, [&](const OGraphNotify& change) {
        if (change.drawn != object)
            return false;
        uncovered.push_back(change.rect);
        return true;
    });
    for (auto it = displaySet.begin(); it != displaySet.end();) {
        if (it->drawn == object) {
            uncovered.push_back(it->rect);
            it = displaySet.erase(it);
        } else {
            ++it;
        }
    }
    for (const RectD& rect : uncovered)
        AddDirtyRect(rect);
}

void OWindow::Close()
{
    {
        const std::scoped_lock guard(EngineLock());
        capture = nullptr;
        focus = nullptr;
        state |= closing;
        if (IsLiveWindow(owner))
            owner = nullptr;
        DestroyScene();
        std::erase(WindowList(), this);
    }
    delete this;
}

bool OWindow::IsLiveWindow(const OWindow* window)
{
    const std::scoped_lock guard(EngineLock());
    const std::vector<OWindow*>& windows = WindowList();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

void OWindow::OnClientSize(int width, int height)
{
    const std::scoped_lock guard(EngineLock());
    clientWidth = std::max(width, 0);
    clientHeight = std::max(height, 0);
    zoomX = sceneWidth > 0 ? clientWidth / sceneWidth : 1.0;
    zoomY = sceneHeight > 0 ? clientHeight / sceneHeight : 1.0;
    if (IsZoomed() && (zoomBuffer.width != clientWidth || zoomBuffer.height != clientHeight))
        zoomBuffer.Reset(clientWidth, clientHeight, backColour);
    Redraw(true);
}

bool OWindow::IsZoomed() const
{
    return clientWidth != sceneBuffer.width || clientHeight != sceneBuffer.height;
}

std::vector<OGraphNotify> OWindow::DisplayList() const
{
    const std::scoped_lock guard(EngineLock());
    std::vector<OGraphNotify> list(displaySet.begin(), displaySet.end());
    std::stable_sort(list.begin(), list.end(), [](const OGraphNotify& a, const OGraphNotify& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        return a.topOrdinal < b.topOrdinal;
    });
    return list;
}

void OWindow::Apply(const OGraphNotify& change)
{
    if (change.hidden) {
        displaySet.erase(change);
    } else {
        displaySet.insert(change);
    }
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
    pendingChanges.clear();
    std::vector<OGraph*> order;
    for (const OGraphNotify& change : changes)
        if (std::find(order.begin(), order.end(), change.drawn) == order.end())
            order.push_back(change.drawn);
    for (OGraph* const drawn : order) {
        const auto isDrawn = [drawn](const OGraphNotify& change) { return change.drawn == drawn; };
        const OGraphNotify& first = *std::find_if(changes.begin(), changes.end(), isDrawn);
        const OGraphNotify& last = *std::find_if(changes.rbegin(), changes.rend(), isDrawn);
        const bool sameRect = RoundRect(first.rect) == RoundRect(last.rect);
        if (first.hidden == last.hidden && sameRect) {
            Apply(first);
        } else if (first.hidden && !last.hidden) {
            Apply(first);
            Apply(last);
        } else if (first.hidden) {
            Apply(first);
        } else if (!last.hidden) {
            Apply(last);
        }
    }
    if (dirtyRects.empty())
        return;

    const std::vector<OGraphNotify> drawList = DisplayList();
    for (const RectI& dirty : dirtyRects) {
        FillBackground(dirty);
        for (const OGraphNotify& entry : drawList) {
            const RectI shown = RoundRect(entry.rect);
            if (Overlap(shown, dirty) && IsLiveObject(entry.drawn))
                entry.drawn->Draw({static_cast<double>(dirty.left), static_cast<double>(dirty.top),
                                   static_cast<double>(dirty.right), static_cast<double>(dirty.bottom)});
        }
    }
    dirtyRects.clear();
}

void OWindow::AddDirtyRect(const RectD& rect)
{
    const std::scoped_lock guard(EngineLock());
    const RectI added = RoundRect(rect);
    if (added.IsEmpty())
        return;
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
    rect.left = std::max(rect.left, 0.0);
    rect.top = std::max(rect.top, 0.0);
    rect.right = std::min(rect.right, sceneWidth);
    rect.bottom = std::min(rect.bottom, sceneHeight);
}

void OWindow::FillBackground(const RectI& rect)
{
    TSceneBuffer& target = TargetBuffer();
    RectI r = rect;
    if (IsZoomed()) {
        r.left = RoundPixel(rect.left * zoomX);
        r.top = RoundPixel(rect.top * zoomY);
        r.right = r.left + RoundPixel((rect.right - rect.left) * zoomX);
        r.bottom = r.top + RoundPixel((rect.bottom - rect.top) * zoomY);
    }
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, target.width);
    r.bottom = std::min(r.bottom, target.height);
    if (r.IsEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(target.RowFromTop(y) + static_cast<std::size_t>(r.left) * 3,
                    target.backgroundRow.data() + static_cast<std::size_t>(r.left) * 3,
                    static_cast<std::size_t>(r.right - r.left) * 3);
}

void OWindow::BlitBitmap(OBitmap* bitmap, int dx, int dy, int w, int h, int sx, int sy, int sw, int sh)
{
    if (!bitmap)
        return;
    int tolerance = 2;
    if (IsZoomed()) {
        bitmap = bitmap->GetScaledCopy(bitmap->size.width * zoomX, bitmap->size.height * zoomY);
        if (!bitmap)
            return;
        dx = RoundPixel(dx * zoomX);
        dy = RoundPixel(dy * zoomY);
        w = RoundPixel(w * zoomX);
        h = RoundPixel(h * zoomY);
        sx = RoundPixel(sx * zoomX);
        sy = RoundPixel(sy * zoomY);
        sw = RoundPixel(sw * zoomX);
        sh = RoundPixel(sh * zoomY);
        tolerance = 10;
    }
    TSceneBuffer& target = TargetBuffer();
    if (!bitmap->pixels || bitmap->BitCount() != 24 || target.stride <= 2 || bitmap->stride <= 2)
        return;

    // Clip to the target buffer, then to the image.
    if (dx + w > target.width) {
        const int cut = dx + w - target.width;
        w -= cut;
        sw -= cut;
    }
    if (dy + h > target.height) {
        const int cut = dy + h - target.height;
        h -= cut;
        sh -= cut;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        sw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        sh += dy;
        dy = 0;
    }
    const int imageWidth = bitmap->ImageWidth();
    const int imageHeight = bitmap->ImageHeight();
    if (sx + sw > imageWidth) {
        const int cut = sx + sw - imageWidth;
        sw -= cut;
        w -= cut;
    }
    if (sy + sh > imageHeight) {
        const int cut = sy + sh - imageHeight;
        sh -= cut;
        h -= cut;
    }
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sw += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sh += sy;
        sy = 0;
    }
    const int columns = std::min(w, sw);
    const int rows = std::min(h, sh);
    if (columns <= 0 || rows <= 0 || dx < 0 || dy < 0 || dx + columns > target.width ||
        dy + rows > target.height || sx + columns > imageWidth || sy + rows > imageHeight)
        return;
    for (int y = 0; y < rows; ++y)
        CopyPixels(target.RowFromTop(dy + y) + static_cast<std::size_t>(dx) * 3,
                   ImageRow(*bitmap, sy + y) + static_cast<std::size_t>(sx) * 3, columns, bitmap->colourKey,
                   tolerance, bitmap->fade);
}

void OWindow::ScaleInto(OBitmap* copy, OBitmap* from)
{
    if (!copy || !from || !copy->pixels || !from->pixels || copy->BitCount() != 24 || from->BitCount() != 24)
        return;
    const int toWidth = copy->ImageWidth();
    const int toHeight = copy->ImageHeight();
    const int fromWidth = from->ImageWidth();
    const int fromHeight = from->ImageHeight();
    if (toWidth <= 0 || toHeight <= 0 || fromWidth <= 0 || fromHeight <= 0)
        return;
    // Pixels of the colour key are stretched like any other, so that they stay
    // transparent in the copy, which carries the same key.
    for (int y = 0; y < toHeight; ++y) {
        const std::uint8_t* fromRow =
            ImageRow(*from, static_cast<int>(static_cast<std::int64_t>(y) * fromHeight / toHeight));
        std::uint8_t* toRow = ImageRow(*copy, y);
        for (int x = 0; x < toWidth; ++x) {
            const std::size_t column = static_cast<std::size_t>(static_cast<std::int64_t>(x) * fromWidth / toWidth);
            std::memcpy(toRow + static_cast<std::size_t>(x) * 3, fromRow + column * 3, 3);
        }
    }
}
