// Composing speed of a play-window-sized scene: the three background strips and a board
// of 150 drops, drawn off screen (composition only, no presentation).
//
//   BM_FullRedraw        (a) the whole scene repainted; "x_memcpy" is its time over a
//                            memcpy of the scene buffer's bytes, timed in the same
//                            rounds (goal <= 3)
//   BM_TypicalTick       (b) one drop in flight and the pointer sprite moving (goal < 100 us)
//   BM_FullRedrawZoomed  (c) as (a) with the window zoomed to 1.5

#include "Obitmap.h"
#include "Owindow.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t keyColour = 0xFF00FF;

// A strip of painted canvas: every pixel opaque, none of them the key.
OBitmap* Canvas(int width, int height, std::mt19937& random)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(width, height, 24, keyColour);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap->pixels + static_cast<std::size_t>(y) * bitmap->stride;
        for (int x = 0; x < width * 3; x += 3) {
            row[x] = static_cast<std::uint8_t>(0x40 + random() % 32);
            row[x + 1] = static_cast<std::uint8_t>(0x70 + random() % 32);
            row[x + 2] = static_cast<std::uint8_t>(0xA0 + random() % 32);
        }
    }
    return bitmap;
}

// A round drop on the key colour.
OBitmap* Drop(int side, std::uint32_t colour)
{
    auto* bitmap = new OBitmap;
    bitmap->CreateBlank(side, side, 24, keyColour);
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = bitmap->pixels + static_cast<std::size_t>(y) * bitmap->stride + x * 3;
            const bool inside = (x + 0.5 - r) * (x + 0.5 - r) + (y + 0.5 - r) * (y + 0.5 - r) <= r * r;
            const std::uint32_t c = inside ? colour : keyColour;
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    return bitmap;
}

// The play window's scene without its game: backgrounds behind, 150 drops in rows of
// the honeycomb.
struct TScene
{
    static constexpr int side = 40;

    TScene()
    {
        window = new OWindow(nullptr, {.clientWidth = 800, .clientHeight = 600});
        std::mt19937 random(7);
        const int strips[][2] = {{0, 190}, {190, 666}, {666, 800}};
        for (const auto& strip : strips) {
            OBitmap* back = Canvas(strip[1] - strip[0], 600, random);
            back->SetPosition(strip[0], 0, 100);
            window->AddObject(back);
        }
        // As in the game, every drop of a colour shows the one image of that colour.
        const std::uint32_t colours[] = {0xD02020, 0x2060E0, 0xF0C020, 0x20A040, 0x8030C0, 0xF07010};
        std::vector<OBitmap*> images;
        for (const std::uint32_t colour : colours)
            images.push_back(Drop(side, colour));
        for (int i = 0; i < 150; ++i) {
            const int row = i / 17;
            const int column = i % 17;
            auto* drop = static_cast<OBitmap*>(images[random() % 6]->Clone());
            drop->SetPosition(60 + column * side + (row % 2) * side / 2, 10 + row * 35, 0);
            window->AddObject(drop);
        }
        window->Create();
    }
    ~TScene() { window->Close(); }

    OWindow* window;
};

// Repaints the whole scene again and again; after each repaint a plain memcpy of the
// target buffer's bytes is timed as well, so that both see the same machine load and
// the same caches.
void FullRedraw(benchmark::State& state, bool zoomed)
{
    using Clock = std::chrono::steady_clock;
    TScene scene;
    if (zoomed)
        scene.window->OnClientSize(1200, 900);
    const std::vector<std::uint8_t>& target = scene.window->TargetBuffer().pixels;
    std::vector<std::uint8_t> copy(target.size());
    std::chrono::duration<double, std::micro> drawing{0};
    std::chrono::duration<double, std::micro> copying{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.window->Redraw(true);
        benchmark::DoNotOptimize(scene.window->TargetBuffer().pixels.data());
        const auto drawn = Clock::now();
        std::memcpy(copy.data(), target.data(), target.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        drawing += drawn - start;
        copying += copied - drawn;
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["us"] = drawing.count() / rounds;
    state.counters["memcpy_us"] = copying.count() / rounds;
    state.counters["x_memcpy"] = drawing.count() / copying.count();
}

void BM_FullRedraw(benchmark::State& state)
{
    FullRedraw(state, false);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_FullRedrawZoomed(benchmark::State& state)
{
    FullRedraw(state, true);
}
BENCHMARK(BM_FullRedrawZoomed)->Unit(benchmark::kMicrosecond);

void BM_TypicalTick(benchmark::State& state)
{
    TScene scene;
    OBitmap* flying = Drop(TScene::side, 0x20A040);
    flying->SetPosition(380, 540, 0);
    scene.window->AddObject(flying);
    OBitmap* pointer = Drop(32, 0x000000);
    pointer->SetPosition(100, 300, -1);
    scene.window->AddObject(pointer);
    scene.window->Redraw(false);
    std::uint32_t now = 1000;
    double vx = 7;
    double vy = -9;
    for (auto _ : state) {
        // Bounce off the side walls, start again from the launcher at the top.
        if (flying->relPos.x + vx < 0 || flying->relPos.x + vx > 800 - TScene::side)
            vx = -vx;
        if (flying->relPos.y + vy < 0)
            flying->SetPosition(380, 540, 0);
        flying->SetVelocity(vx, vy, 0);
        pointer->SetPosition(100 + (now / 20) % 600, 300 + (now / 40) % 200, -1);
        now += 20;
        scene.window->Tick(now);
    }
}
BENCHMARK(BM_TypicalTick)->Unit(benchmark::kMicrosecond);

} // namespace
