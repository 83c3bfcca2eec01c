/*
 * Loads clips from a binary file and plays them as a sequence of child frames. A load checks the
 * header and table, builds a bitmap for each image record, then places these bitmaps, or clones of
 * them, as frames. While playing, Tick measures the time since frameTime and passes next to
 * ShowFrame, which swaps the visible frame and runs the new frame's script; that script can pick
 * the following frame, stop the clip or release it. A false result from ShowFrame or
 * RunFrameScript means the clip is gone, so callers must leave at once.
 */
#include "Oclip.h"

#include "Obitmap.h"
#include "Oplatform.h"
#include "Owindow.h"
#include "ResourcePath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

constexpr std::uint32_t clipMagic = 137;
constexpr std::size_t clipHeaderBytes = 32;
constexpr std::size_t imageEntryBytes = 12;
constexpr std::size_t frameEntryBytes = 32;
constexpr std::uint16_t imageRecordType = 1;

// Copies the bytes because fields in the file data need not be aligned for T. The caller must
// already have checked that enough bytes are there.
template <typename T> T ReadAt(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

struct TImageEntry
{
    std::uint32_t offset;
    std::uint32_t bytes;
};

struct TFrameEntry
{
    double x, y, z;
    int image;
    std::vector<std::int32_t> script;
};

// The frame rate of the header as a whole number of frames per second: truncated toward
// zero, never negative.
int RateFromHeader(float rate)
{
    // Written as a negation so that NaN, for which rate > 0 is false, also gives 0.
    if (!(rate > 0))
        return 0;
    // INT_MAX as a float rounds up to 2147483648, so any rate below it converts to int without
    // overflow.
    if (rate >= static_cast<float>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rate);
}

// Splits the table block into its entries. False when the counts do not fit the block
// or an entry of an image record lies outside the file.
bool ParseTable(const std::vector<std::uint8_t>& table, std::uint32_t imageEntries,
                std::uint32_t frameEntries, std::int64_t fileBytes, std::vector<TImageEntry>& images,
                std::vector<TFrameEntry>& frames)
{
    // Multiplied in 64 bits: 400,000,000 entries need 4,800,000,000 bytes, which would wrap in 32
    // bits and might pass the test.
    if (static_cast<std::uint64_t>(imageEntries) * imageEntryBytes > table.size())
        return false;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < imageEntries; ++i, at += imageEntryBytes) {
        const std::uint8_t* entry = table.data() + at;
        // Records of another type get no place in images, so the frames' image numbers do not
        // count them.
        if (ReadAt<std::uint16_t>(entry + 8) != imageRecordType)
            continue;
        const TImageEntry image{ReadAt<std::uint32_t>(entry), ReadAt<std::uint32_t>(entry + 4)};
        if (static_cast<std::int64_t>(image.offset) + image.bytes > fileBytes)
            return false;
        images.push_back(image);
    }
    for (std::uint32_t i = 0; i < frameEntries; ++i) {
        if (table.size() - at < frameEntryBytes)
            return false;
        const std::uint8_t* entry = table.data() + at;
        const std::size_t scriptLength = ReadAt<std::uint16_t>(entry + 26);
        at += frameEntryBytes;
        // With 10 bytes left there is room for two commands, so a length of 3 is refused before
        // its vector is allocated.
        if ((table.size() - at) / 4 < scriptLength)
            return false;
        TFrameEntry frame{ReadAt<double>(entry), ReadAt<double>(entry + 8), ReadAt<double>(entry + 16),
                          ReadAt<std::int16_t>(entry + 24), std::vector<std::int32_t>(scriptLength)};
        if (frame.image < 0 || static_cast<std::size_t>(frame.image) >= images.size())
            return false;
        if (scriptLength > 0)
            std::memcpy(frame.script.data(), table.data() + at, scriptLength * 4);
        at += scriptLength * 4;
        frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace

std::uint32_t MillisecondClock()
{
    return SteadyMilliseconds(std::chrono::steady_clock::now());
}

OClip::~OClip() = default;

void OClip::Clear()
{
    // The list is emptied before the frames are released: a frame's Release calls RemoveFrame on a
    // parent that is not dying, which would change the list under the loop.
    const std::vector<OGraph*> former = std::move(frames);
    frames.clear();
    count = 0;
    script.clear();
    for (OGraph* const frame : former)
        if (IsLiveObject(frame))
            frame->Release();
}

void OClip::SetRetained(bool value)
{
    OGraph::SetRetained(value);
    for (OGraph* const frame : frames)
        if (IsLiveObject(frame))
            frame->SetRetained(value);
}

void OClip::SetParent(OGraph* newParent)
{
    if (IsDying())
        return;
    const Point3D before = absPos;
    OGraph::SetParent(newParent);
    // Playback returns to the start. In a clip of one frame this next is out of range, so steps do
    // nothing until a script run sets it again.
    next = 1;
    current = 0;
    for (OGraph* const frame : frames)
        if (IsLiveObject(frame))
            frame->FollowParent(absPos.x - before.x, absPos.y - before.y, absPos.z - before.z);
}

void OClip::SetWindow(OWindow* newWindow)
{
    if (newWindow == window)
        return;
    OGraph::SetWindow(newWindow);
    for (OGraph* const frame : frames)
        if (IsLiveObject(frame))
            frame->SetWindow(newWindow);
    now = MillisecondClock();
    frameTime = now;
    // Entering a window starts the animation afresh; the times are set first because the
    // script may release the clip.
    if (window)
        RunFrameScript();
}

OGraph* OClip::Clone()
{
    auto* const copy = new OClip;
    FillClone(copy);
    return copy;
}

void OClip::FillClone(OClip* copy)
{
    // A clone of a clone points at the first original: if B is cloned from A and C from B, both
    // have A as source and A's shareCount is 2.
    OGraph* const shared = IsLiveObject(source) ? source : this;
    copy->source = shared;
    // Matched by the decrement in OGraph::Release. While the count is above zero the source is not
    // deleted, and LoadStream leaves its frames alone.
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
        // A frame whose Clone gives null, as the base OGraph does, is left out of the copy.
        for (OGraph* const frame : original->frames)
            if (IsLiveObject(frame))
                if (OGraph* const frameCopy = frame->Clone())
                    copy->AddFrame(frameCopy);
        copy->current = original->current;
    }
}

bool OClip::SetPosition(double x, double y, double z)
{
    const Point3D before = absPos;
    const Point3D after{absPos.x + x - relPos.x, absPos.y + y - relPos.y, absPos.z + z - relPos.z};
    // Compared after rounding: a move from 10.1 to 10.3 stays on pixel 10 and reports nothing,
    // while 10.4 to 10.6 goes from 10 to 11.
    const bool pixelMove = RoundPixel(after.x) != RoundPixel(before.x) ||
                           RoundPixel(after.y) != RoundPixel(before.y) ||
                           RoundPixel(after.z) != RoundPixel(before.z);
    const bool redraw = visible && pixelMove;
    // Hiding at the old place and showing at the new one makes SetVisible report both rectangles.
    if (redraw)
        SetVisible(false);
    OGraph::SetPosition(x, y, z);
    for (OGraph* const frame : frames)
        if (IsLiveObject(frame))
            frame->FollowParent(absPos.x - before.x, absPos.y - before.y, absPos.z - before.z);
    if (redraw)
        SetVisible(true);
    return true;
}

bool OClip::FollowParent(double dx, double dy, double dz)
{
    // This clip must move first, because OGraph::FollowParent in each frame reads the parent's
    // position and ignores the offsets.
    OGraph::FollowParent(dx, dy, dz);
    for (OGraph* const frame : frames)
        if (IsLiveObject(frame))
            frame->FollowParent(dx, dy, dz);
    return true;
}

bool OClip::LoadFile(std::string_view path)
{
    const std::filesystem::path file = DataFilePath(path);
    if (!IsPlainFile(file))
        return false;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    return LoadStream(stream, -1);
}

bool OClip::LoadStream(std::istream& stream, std::int64_t)
{
    // While clones share this clip its frames stay as they are, and the call succeeds without
    // reading.
    if (shareCount >= 1)
        return true;
    Clear();
    const std::int64_t fileBytes = StreamRemaining(stream);
    std::array<std::uint8_t, clipHeaderBytes> headerBytes{};
    stream.read(reinterpret_cast<char*>(headerBytes.data()), headerBytes.size());
    if (fileBytes < 0 || !stream || ReadAt<std::uint32_t>(headerBytes.data()) != clipMagic)
        return false;
    rate = RateFromHeader(ReadAt<float>(headerBytes.data() + 20));

    const std::uint32_t tableBytes = ReadAt<std::uint32_t>(headerBytes.data() + 8);
    // Checked before the allocation, so a damaged length cannot ask for more memory than the file
    // has bytes.
    if (tableBytes > fileBytes - static_cast<std::int64_t>(clipHeaderBytes))
        return false;
    std::vector<std::uint8_t> table(tableBytes);
    stream.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()));
    if (!stream)
        return false;
    std::vector<TImageEntry> imageEntries;
    std::vector<TFrameEntry> frameEntries;
    if (!ParseTable(table, ReadAt<std::uint32_t>(headerBytes.data() + 24),
                    ReadAt<std::uint32_t>(headerBytes.data() + 28), fileBytes, imageEntries, frameEntries))
        return false;

    std::vector<OBitmap*> images;
    // A bitmap with a live parent is already a frame of this clip; the others still belong to this
    // function and would leak.
    const auto releaseUnplaced = [&images] {
        for (OBitmap* const image : images)
            if (!IsLiveObject(image->parent))
                image->Release();
    };
    for (const TImageEntry& entry : imageEntries) {
        auto* const image = new OBitmap;
        if (!stream.seekg(entry.offset) || !image->LoadStream(stream, entry.bytes)) {
            image->Release();
            releaseUnplaced();
            return false;
        }
        images.push_back(image);
    }

    for (TFrameEntry& entry : frameEntries) {
        OBitmap* image = images[static_cast<std::size_t>(entry.image)];
        OGraph* frame = image;
        // The first frame to use an image takes the bitmap itself, later ones take clones. With
        // frames on images 0, 0 and 1, just the second frame is a clone.
        if (IsLiveObject(image->parent))
            frame = image->Clone();
        // AddFrame counts up to the frame's far edge: an image 40 wide at x -10 would give 30, so
        // the full image size is counted here.
        size.width = std::max(size.width, image->size.width);
        size.height = std::max(size.height, image->size.height);
        frame->script = std::move(entry.script);
        frame->SetPosition(entry.x, entry.y, entry.z);
        AddFrame(frame);
    }
    releaseUnplaced();
    return true;
}

void OClip::Tick(std::uint32_t t)
{
    now = t;
    // At rate 25 a step is due after 40 ms: 40 * 25 / 1000 is 1, while 39 ms gives 0. The unsigned
    // difference survives a wrap of the clock: frameTime 4294967290 and t 34 are 40 ms apart.
    if (count > 0 && !stopped && window && (t - frameTime) * static_cast<std::uint32_t>(rate) / 1000 >= 1) {
        if (!ShowFrame(next, true))
            return;
        if (InRange(current) && IsLiveObject(frames[static_cast<std::size_t>(current)]))
            frames[static_cast<std::size_t>(current)]->Tick(t);
        // Set to t rather than advanced by one period, so a long gap gives one step and no
        // catching up.
        frameTime = t;
    }
    OGraph::Tick(t);
}

bool OClip::Animates() const
{
    if (OGraph::Animates())
        return true;
    if (count == 0 || stopped || rate <= 0 || window == nullptr)
        return false;
    const OGraph* const frame = InRange(current) ? frames[static_cast<std::size_t>(current)] : nullptr;
    if (IsLiveObject(frame) && frame->Animates())
        return true;
    // Some running clips are left exactly as they were by each step: one whose next frame
    // lies out of range (a button whose first picture was never followed by a script) shows
    // nothing new and runs no script; one whose step would show the frame it shows, and
    // whose frame's script would only send it back there (a clip of one frame), neither.
    if (!InRange(next))
        return false;
    if (next != current || !pending.empty() || !IsLiveObject(frame))
        return true;
    // Follows the frame's script as RunFrameScript would, without its effects. In frame 2,
    // scriptGoTo with target 2 leaves after at 2, so a step would change nothing.
    int after = current + 1 < count ? current + 1 : 0;
    for (std::size_t i = 0; i < frame->script.size(); ++i) {
        switch (frame->script[i]) {
        case scriptGoTo:
            if (i + 1 < frame->script.size())
                after = frame->script[++i];
            break;
        case scriptStop:
        case scriptRelease:
        case scriptGoToAndStop:
            return true;
        default:
            break;
        }
    }
    return after != current;
}

void OClip::Draw(const RectD& clip)
{
    if (!visible || !window || !InRange(current))
        return;
    if (IsLiveObject(parent) && !parent->visible)
        return;
    RectD r = clip;
    ClipToSelf(r);
    OGraph* const frame = frames[static_cast<std::size_t>(current)];
    if (IsLiveObject(frame))
        frame->Draw(r);
}

void OClip::SetVisible(bool value)
{
    if (value == visible || !InRange(current)) {
        visible = value;
        return;
    }
    // Stored first when showing, so that this clip passes the change on.
    if (value)
        visible = true;
    // When hiding, visible is still true here, which lets the report through ReportChange; the
    // flag is cleared afterwards.
    OGraph* const frame = frames[static_cast<std::size_t>(current)];
    if (IsLiveObject(frame) && frame->visible)
        ReportChange(frame, !value, frame->AbsRect());
    visible = value;
}

void OClip::SetFade(int value)
{
    OGraph::SetFade(value);
    for (OGraph* const frame : frames)
        if (IsLiveObject(frame))
            frame->SetFade(value);
}

void OClip::ReportChange(OGraph* drawn, bool hidden, RectD rect)
{
    // A hidden clip swallows the changes of its frames. Reports about the clip itself are dropped
    // because the frames report their own pictures.
    if (!visible || drawn == this)
        return;
    OGraph::ReportChange(drawn, hidden, rect);
}

void OClip::AddFrame(OGraph* frame)
{
    if (!IsLiveObject(frame))
        return;
    size.width = std::max(size.width, frame->relPos.x + frame->size.width);
    size.height = std::max(size.height, frame->relPos.y + frame->size.height);
    size.depth = std::max(size.depth, frame->relPos.z + frame->size.depth);
    frame->SetVisible(frames.empty());
    frames.push_back(frame);
    // Tick reaches the current frame just on this clip's own steps, so the rate must be at least
    // that of a nested clip.
    if (const auto* const clip = dynamic_cast<const OClip*>(frame))
        rate = std::max(rate, clip->rate);
    frame->SetParent(this);
    if (window)
        frame->SetWindow(window);
    ++count;
}

void OClip::RemoveFrame(OGraph* frame)
{
    if (std::find(frames.begin(), frames.end(), frame) != frames.end()) {
        // A dying frame hides itself and leaves the window in OGraph::Release, so it is just taken
        // off the list.
        if (IsLiveObject(frame) && !frame->IsDying()) {
            frame->SetVisible(false);
            // Cleared here rather than through SetParent, which would ask this clip to
            // remove the frame again.
            frame->parent = nullptr;
            frame->SetWindow(nullptr);
        }
        std::erase(frames, frame);
    }
    // Neither current nor next is adjusted, so either may now be out of range and must pass
    // InRange before it is used as an index.
    count = static_cast<int>(frames.size());
}

bool OClip::ShowFrame(int index, bool immediate)
{
    stopped = false;
    if (!InRange(index))
        return true;
    if (!immediate) {
        next = index;
        return true;
    }
    if (index != current && InRange(current) && IsLiveObject(frames[static_cast<std::size_t>(current)]))
        frames[static_cast<std::size_t>(current)]->SetVisible(false);
    if (OGraph* const shown = frames[static_cast<std::size_t>(index)];
        IsLiveObject(shown) && index != current)
        shown->SetVisible(true);
    current = index;
    frameTime = now;
    return RunFrameScript();
}

void OClip::PlayToAndStop(int index, bool immediate)
{
    if (!InRange(index))
        return;
    // RunFrameScript runs pending in place of the target frame's own script, so that script cannot
    // send the clip onward.
    pending = {scriptStop};
    if (immediate) {
        if (ShowFrame(index, true))
            stopped = true;
    } else {
        next = index;
    }
}

bool OClip::RunFrameScript()
{
    if (count == 0 || !InRange(current))
        return true;
    // The default is set first so that a command can replace it: with 3 frames, 0 leads to 1 and 2
    // leads back to 0.
    next = current + 1 < count ? current + 1 : 0;
    std::vector<std::int32_t> commands;
    if (!pending.empty())
        commands = std::move(pending);
    else if (OGraph* const frame = frames[static_cast<std::size_t>(current)]; IsLiveObject(frame))
        commands = frame->script;
    // Must come before the loop, or it would wipe out the stop that scriptGoToAndStop stores for
    // the next frame.
    pending.clear();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        switch (commands[i]) {
        case scriptStop:
            stopped = true;
            break;
        case scriptRelease:
            // Release gives true when it deleted the clip. A retained or shared clip survives, but
            // the rest of its script is skipped.
            return !Release();
        case scriptGoTo:
            if (i + 1 < commands.size()) {
                next = commands[++i];
                // A jump cancels an earlier stop in the same script, while a stop after the jump
                // holds the clip with next already set.
                stopped = false;
            }
            break;
        case scriptGoToAndStop:
            if (i + 1 < commands.size()) {
                next = commands[++i];
                stopped = false;
                pending = {scriptStop};
            }
            break;
        default:
            break;
        }
    }
    return true;
}

OClip* AddClip(OWindow* window, std::string_view path)
{
    auto* const clip = new OClip;
    if (!clip->LoadFile(path)) {
        if (window)
            window->createState = OWindow::createResourceMissing;
        // Released here because the throw leaves the caller no pointer to the clip.
        clip->Release();
        throw LoadFileError(std::string(path));
    }
    // Replaces the rate from the file: with 0 the test in Tick never reaches a step.
    clip->rate = 0;
    clip->SetVisible(true);
    if (window)
        window->AddObject(clip);
    return clip;
}
