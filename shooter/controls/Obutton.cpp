/*
 * Builds a push button from up to three face clips, of which UpdateState shows one to match the
 * state flags, and a caption text in a group in front of them. The faces are cut from frame ranges
 * of one clip or loaded from a file each, with a default clip standing in for what does not load.
 * Faces and caption group are frames of the button as well, so the member pointers must stay in
 * step with that list: Clear drops them before the base clears, and CopyFrom finds them again by
 * index.
 */
#include "Ocontrol.h"
#include "Otext.h"
#include "Owindow.h"
#include "Resources.h"

#include <algorithm>

namespace {

// Depths inside a button, relative to its parent: the caption lies in front of the faces.
constexpr double captionDepth = -1;

// The clip file at path, or the default clip when path is null or does not load. An
// empty clip when neither loads.
OClip* LoadOrDefault(const char* path, const char* defaultPath)
{
    auto* const clip = new OClip;
    if (path && clip->LoadFile(path))
        return clip;
    if (defaultPath)
        clip->LoadFile(defaultPath);
    return clip;
}

// A new face holding copies of the frames first..last of from; null when none of them
// exists.
OClip* CutFace(OClip* from, int first, int last)
{
    // The frames are cloned, so the caller can release the source clip afterwards. A last below
    // first copies nothing and gives null.
    auto* const face = new OClip;
    face->rate = from->rate;
    for (int i = std::max(first, 0); i <= last && i < from->count; ++i)
        if (OGraph* const frame = from->frames[static_cast<std::size_t>(i)]; IsLiveObject(frame))
            if (OGraph* const copy = frame->Clone())
                face->AddFrame(copy);
    if (face->count == 0) {
        face->Release();
        return nullptr;
    }
    return face;
}

// A face made of a copy of one frame of from; empty when from has no frames.
OClip* FrameFace(OClip* from, int index)
{
    // Unlike CutFace this never returns null; the constructor that takes three clips uses its
    // faces without a check.
    auto* const face = new OClip;
    face->rate = from->rate;
    if (from->InRange(index))
        if (OGraph* const frame = from->frames[static_cast<std::size_t>(index)]; IsLiveObject(frame))
            if (OGraph* const copy = frame->Clone())
                face->AddFrame(copy);
    return face;
}

// The member of copy at the index where member stands in original.
template <typename T> T* SameMember(const OClip* copy, const OClip* original, const OGraph* member)
{
    // An index means the same frame only in lists of equal length; otherwise the member is given
    // up as null.
    if (!member || copy->frames.size() != original->frames.size())
        return nullptr;
    const auto found = std::find(original->frames.begin(), original->frames.end(), member);
    if (found == original->frames.end())
        return nullptr;
    return dynamic_cast<T*>(copy->frames[static_cast<std::size_t>(found - original->frames.begin())]);
}

} // namespace

OButton::OButton(const char* caption, const char* clipPath, int normalFrame, int hoverFrame, int pressedFrame,
                 bool canFocus, const char* defaultClipPath)
{
    focusable = canFocus;
    OClip* const loaded = LoadOrDefault(clipPath, defaultClipPath);
    const int c = loaded->count;
    // An index past the end falls back to the last frame. With 2 frames and indices 0, 1, 2,
    // pressed becomes 1, so hover and pressed both show frame 1. An empty clip turns all three
    // into -1, which gives three null faces.
    if (c < 3 || pressedFrame >= c)
        pressedFrame = c - 1;
    if (c < 2 || hoverFrame >= c)
        hoverFrame = c - 1;
    if (c < 1 || normalFrame >= c)
        normalFrame = c - 1;
    // Each face runs up to the frame before the next face starts: indices 0, 4, 6 in a clip of 10
    // give frames 0 to 3, 4 to 5 and 6 to 9. When the next index is not higher, the face is its
    // one frame.
    normalFace = CutFace(loaded, normalFrame, normalFrame >= hoverFrame ? normalFrame : hoverFrame - 1);
    hoverFace = CutFace(loaded, hoverFrame, hoverFrame >= pressedFrame ? hoverFrame : pressedFrame - 1);
    pressedFace = CutFace(loaded, pressedFrame, c - 1);
    loaded->Release();
    for (OClip* const face : {normalFace, hoverFace, pressedFace})
        if (face) {
            face->SetVisible(face == normalFace);
            AddFrame(face);
        }
    AddCaption(caption);
}

OButton::OButton(const char* caption, const char* normalClip, const char* hoverClip, const char* pressedClip,
                 bool canFocus, const char* defaultClipPath)
{
    focusable = canFocus;
    OClip* fallback = nullptr;
    const auto face = [&](const char* path, int defaultFrame) {
        auto* const loaded = new OClip;
        if (path && loaded->LoadFile(path))
            return loaded;
        loaded->Release();
        // The default clip is loaded once, at the first face that needs it, and shared by the
        // others.
        if (!fallback)
            fallback = LoadOrDefault(nullptr, defaultClipPath);
        // A default clip of 2 frames serves the pressed face with frame 1, since min(2, 1) is 1.
        return FrameFace(fallback, std::min(defaultFrame, fallback->count - 1));
    };
    normalFace = face(normalClip, 0);
    hoverFace = face(hoverClip, 1);
    pressedFace = face(pressedClip, 2);
    if (fallback)
        fallback->Release();
    for (OClip* const added : {normalFace, hoverFace, pressedFace}) {
        added->SetVisible(added == normalFace);
        AddFrame(added);
    }
    AddCaption(caption);
}

OButton::~OButton() = default;

void OButton::AddCaption(const char* caption)
{
    captionGroup = new OGroup;
    captionGroup->SetPosition(0, 0, captionDepth);
    captionGroup->align = alignLeft | alignRight | alignTop | alignBottom;
    AddFrame(captionGroup);
    // Runs after the faces were added; a button still without a size gets 60 by 30, which leaves
    // the caption group 54 by 24.
    if (size.width <= 0 || size.height <= 0)
        SetSize(60, 30, size.depth);
    captionGroup->SetSize(size.width - 6, size.height - 6, size.depth > 6 ? size.depth - 6 : 0);
    auto* const text = new OText(caption);
    text->align = alignLeft | alignRight | alignTop | alignBottom;
    text->SetFont(0, 20, 400, "Arial");
    captionGroup->AddFrame(text);
    UpdateState();
}

void OButton::Clear()
{
    normalFace = nullptr;
    hoverFace = nullptr;
    pressedFace = nullptr;
    captionGroup = nullptr;
    OControl::Clear();
}

OGraph* OButton::Clone()
{
    auto* const copy = new OButton("", "", "", "", true, "CLP\\def_btn.clp");
    copy->CopyFrom(this);
    return copy;
}

void OButton::CopyFrom(OButton* other)
{
    // Comes first because SameMember searches this button's frames as the base call leaves them.
    OControl::CopyFrom(other);
    if (!IsLiveObject(other) || other == this)
        return;
    normalFace = SameMember<OClip>(this, other, other->normalFace);
    hoverFace = SameMember<OClip>(this, other, other->hoverFace);
    pressedFace = SameMember<OClip>(this, other, other->pressedFace);
    captionGroup = SameMember<OGroup>(this, other, other->captionGroup);
}

void OButton::ReportChange(OGraph* drawn, bool hidden, RectD)
{
    // A change in a child is passed on with the rectangle of the whole button in place of its own;
    // a report about the button itself stops here.
    if (!visible || drawn == this)
        return;
    OControl::ReportChange(drawn, hidden, AbsRect());
}

// Null when the group has gone or its first frame is not a text; the setters then do nothing and
// GetText gives an empty string.
OText* OButton::Caption() const
{
    if (!IsLiveObject(captionGroup) || captionGroup->frames.empty())
        return nullptr;
    OGraph* const first = captionGroup->frames.front();
    return IsLiveObject(first) ? dynamic_cast<OText*>(first) : nullptr;
}

void OButton::SetText(const char* text)
{
    if (OText* const caption = Caption())
        caption->SetText(text);
}

void OButton::SetTextFont(const TextFont* font)
{
    if (OText* const caption = Caption())
        caption->SetTextFont(font);
}

const char* OButton::GetText()
{
    const OText* const caption = Caption();
    return caption ? caption->GetText() : "";
}

void OButton::UpdateState()
{
    if (state == lastState || !window)
        return;
    const bool down = (state & flagDown) != 0;
    const bool hover = (state & flagHover) != 0;
    OClip* chosen = normalFace;
    // The pressed face needs the button held with the pointer still on it, or flagEnter. Held with
    // the pointer moved off, it shows the normal face, or the hover face if it has the focus.
    if ((down && hover) || (state & flagEnter))
        chosen = pressedFace;
    else if ((hover && !down) || (state & flagFocused))
        chosen = hoverFace;
    // When the chosen face is null, gone or empty, the faces stay as they are, but the button is
    // still marked for redrawing.
    if (IsLiveObject(chosen) && chosen->count > 0) {
        for (OClip* const face : {normalFace, hoverFace, pressedFace})
            if (face != chosen && IsLiveObject(face))
                face->SetVisible(false);
        // A face's frame script may release it.
        if (chosen->ShowFrame(0, true))
            chosen->SetVisible(true);
    }
    if (visible) {
        RectD whole = AbsRect();
        ClipToSelf(whole);
        window->AddDirtyRect(whole);
    }
    OControl::UpdateState();
}

// Puts two objects at the same place: a button with the default faces, and the clip of path at a
// smaller depth, in front of it. Only the button is returned; the clip stays a separate object of
// the window.
OButton* AddButton(OWindow* window, const char* path, double x, double y)
{
    auto* const button = new OButton("", "DAT\\Buttons\\def_btn.dat", 0, 1, 2, false, "CLP\\def_btn.clp");
    button->SetPosition(x, y, -1);
    window->AddObject(button);
    OClip* const face = AddClip(window, path ? path : "");
    face->SetPosition(x, y, -2);
    if (SoundsOn())
        button->SetSounds("WAV\\Button.wav", "WAV\\Button.wav");
    return button;
}
