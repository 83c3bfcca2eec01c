#pragma once

#include "Ograph.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// A resource file that cannot be loaded; carries its path. The only exception the
// framework throws.
class LoadFileError : public std::exception
{
public:
    explicit LoadFileError(std::string path) : path(std::move(path)) {}
    const char* Path() const noexcept { return path.c_str(); }
    const char* what() const noexcept override { return path.c_str(); }

private:
    std::string path;
};

// The framework's sprite: an ordered list of frames (child objects) of which one is
// shown at a time, stepped at the clip's own frame rate and steered by frame scripts.
class OClip : public OGraph
{
public:
    // Frame script commands.
    static constexpr std::int32_t scriptStop = 1;
    static constexpr std::int32_t scriptRelease = 2;
    static constexpr std::int32_t scriptGoTo = 3;
    static constexpr std::int32_t scriptGoToAndStop = 4;

    OClip() = default;

protected:
    ~OClip() override;

public:
    void Clear() override;
    void SetRetained(bool value) override;
    void SetParent(OGraph* newParent) override;
    void SetWindow(OWindow* newWindow) override;
    OGraph* Clone() override;
    bool SetPosition(double x, double y, double z) override;
    bool FollowParent(double dx, double dy, double dz) override;
    // Loads a clip file.
    bool LoadFile(std::string_view path) override;
    // Reads a whole clip file from the stream's start; bytes is not used.
    bool LoadStream(std::istream& stream, std::int64_t bytes) override;
    void Tick(std::uint32_t t) override;
    void Draw(const RectD& clip) override;
    void SetVisible(bool value) override;
    void SetFade(int value) override;
    void ReportChange(OGraph* drawn, bool hidden, RectD rect) override;
    bool Animates() const override;
    virtual void AddFrame(OGraph* frame);
    virtual void RemoveFrame(OGraph* frame);

    // Shows the frame at index, now or at the next step. Returns false when the frame's
    // script released the clip, which then must not be touched again.
    bool ShowFrame(int index, bool immediate);
    void PlayToAndStop(int index, bool immediate);
    void Stop() { stopped = true; }
    // Runs the script of the frame just made current. Returns false when the script
    // released the clip.
    bool RunFrameScript();
    bool InRange(int index) const { return index >= 0 && index < count; }

protected:
    // Makes copy a clone of this clip: it shares the source's images and takes its
    // position, size, looks, script, rate and frames. Derived clips add their own fields.
    void FillClone(OClip* copy);

public:
    std::uint32_t now = 0;
    std::uint32_t frameTime = 0;
    std::vector<OGraph*> frames;
    int current = 0;
    int next = -1;
    std::vector<std::int32_t> pending;
    int count = 0;
    bool stopped = false;
    int rate = 0;
};

// Loads a clip file and adds the clip, standing still, to the window. A file that does
// not load marks the window (createState 2) and throws LoadFileError with the path.
OClip* AddClip(OWindow* window, std::string_view path);

// The system millisecond clock.
std::uint32_t MillisecondClock();
