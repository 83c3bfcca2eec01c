#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

class OWindow;
class OGraph;

// A rectangle in scene units: left, top, right, bottom.
struct RectD
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
};

// A rectangle of whole pixels: left, top, right, bottom.
struct RectI
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool operator==(const RectI&) const = default;
};

struct Point3D
{
    double x = 0;
    double y = 0;
    double z = 0;
};

struct Size3D
{
    double width = 0;
    double height = 0;
    double depth = 0;
};

// A scene position or length as a whole pixel: the nearest integer, halves toward zero
// (2.5 gives 2, -2.5 gives -2). Values read from files may be anything, so a value that
// is not a number counts as 0 and the result is kept within +-1e9, far outside any
// scene, which keeps sums of two such values inside an int.
int RoundPixel(double value);

// The whole-pixel rectangle of a scene rectangle: left and top rounded, right and bottom
// at the rounded left and top plus the rounded width and height.
RectI RoundRect(const RectD& rect);

// The change record a scene object sends up to its window: the leaf drawn starts
// (hidden false) or stops (hidden true) being shown in rect.
struct OGraphNotify
{
    OGraph* top = nullptr;
    int topOrdinal = 0;
    OGraph* drawn = nullptr;
    RectD rect;
    double depth = 0;
    bool hidden = false;
};

// The addresses of every scene object constructed and not yet freed. Liveness is tested for
// nearly every pointer the scene follows, many times a tick, so the addresses sit in one
// flat table with linear probing: a test is a hash and, almost always, one or two
// neighbouring slots.
//
// Objects are constructed and freed by whichever thread needs them, outside EngineLock too
// (a dialog's scene is loaded on the main thread while the engine thread ticks the play
// window), so the table guards itself. Writers, which are rare, take a spin lock and mark
// their change in a sequence count, odd while it lasts. Readers, the hot path, take no lock
// and write nothing: they read the count, search, and search again when a writer was at
// work meanwhile (a sequence lock). Every slot is an atomic, so a search that overlaps a
// change reads old or new addresses, never torn ones, and a table outgrown is kept rather
// than freed, so that a search still looking at it reads memory that is there; the tables
// kept are together smaller than the one in use.
class OLiveObjects
{
public:
    OLiveObjects();
    ~OLiveObjects();
    OLiveObjects(const OLiveObjects&) = delete;
    OLiveObjects& operator=(const OLiveObjects&) = delete;

    void Insert(const OGraph* object);
    void Erase(const OGraph* object);
    bool Contains(const OGraph* object) const;
    std::size_t Size() const;

private:
    // A power of two in size, never more than half full; empty slots hold null.
    struct TTable
    {
        explicit TTable(std::size_t size);
        std::size_t mask;
        std::unique_ptr<std::atomic<const OGraph*>[]> slots;
    };

    // The writers' lock and their mark in the sequence count.
    class TWrite
    {
    public:
        explicit TWrite(OLiveObjects& objects);
        ~TWrite();
        TWrite(const TWrite&) = delete;
        TWrite& operator=(const TWrite&) = delete;

    private:
        OLiveObjects& objects;
    };

    static std::size_t Home(const OGraph* object, std::size_t mask);
    void Grow();

    mutable std::atomic_flag writing;
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<const TTable*> current{nullptr};
    // Every table made, the one in use last; the writers' own.
    std::vector<std::unique_ptr<TTable>> tables;
    std::size_t count = 0;
};

OLiveObjects& LiveObjects();

// True when object is not null and has been constructed and not yet freed. Every
// remembered pointer to another scene object is tested with it before it is followed.
bool IsLiveObject(const OGraph* object);

// The base of everything shown in a window. Scene objects live on the heap and are
// destroyed only through Release, never directly.
class OGraph
{
public:
    // Bits of state.
    static constexpr unsigned dying = 2;
    static constexpr unsigned aligning = 4;
    // Bits of align.
    static constexpr std::uint8_t alignLeft = 1;
    static constexpr std::uint8_t alignRight = 2;
    static constexpr std::uint8_t alignTop = 4;
    static constexpr std::uint8_t alignBottom = 8;

    OGraph();
    OGraph(const OGraph&) = delete;
    OGraph& operator=(const OGraph&) = delete;

    // Scene objects live on the heap. The freeing form of destruction takes the object
    // out of LiveObjects just before its memory is returned.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* memory);

protected:
    virtual ~OGraph();

public:
    virtual void Clear();
    virtual void SetRetained(bool value);
    virtual void SetParent(OGraph* newParent);
    virtual void SetWindow(OWindow* newWindow);
    virtual OGraph* Clone();
    virtual void MoveBy(double dx, double dy, double dz);
    virtual bool SetPosition(double x, double y, double z);
    virtual bool SetSize(double width, double height, double depth);
    virtual bool FollowParent(double dx, double dy, double dz);
    virtual bool LoadFile(std::string_view path);
    virtual bool LoadStream(std::istream& stream, std::int64_t bytes);
    virtual bool Reserved();
    virtual void Tick(std::uint32_t now);
    virtual void Draw(const RectD& clip);
    virtual void SetVisible(bool value);
    virtual void SetFade(int value);
    virtual void ReportChange(OGraph* drawn, bool hidden, RectD rect);
    // Whether the object's next ticks may change it: it moves, or it steps through frames.
    virtual bool Animates() const;

    // Destroys the object unless it is retained or shared; returns true when it was
    // freed (the caller must then not touch it again).
    bool Release();
    void SetVelocity(double dx, double dy, double dz);
    void Realign();
    // Intersects r with the object's rounded rectangle, its ancestors' and the scene.
    void ClipToSelf(RectD& r) const;
    // The object's rectangle in the scene, unrounded, and as whole pixels.
    RectD AbsRect() const;
    RectI PixelRect() const;
    bool IsDying() const { return (state & dying) != 0; }

    bool retained = false;
    OWindow* window = nullptr;
    OGraph* parent = nullptr;
    std::uint32_t lastTick = 0;
    int ordinal = 0;
    int shareCount = 0;
    std::vector<std::int32_t> script;
    unsigned state = 0;
    std::uint8_t align = 0;
    Point3D absPos;
    Point3D relPos;
    Size3D size;
    Point3D velocity;
    bool visible = true;
    std::uint32_t colourKey = 0;
    int fade = 0;
    OGraph* source = nullptr;
};
