// What showing the play window's scene costs on a full-HD screen in full screen (the
// scene fitted at 1.8 times, filtered), against showing it one to one in its window.
//
//   BM_Present/changed   a frame of play: a drop in flight and the pointer sprite, each
//                        repainted where it was and where it is (four 34 x 34 rectangles)
//   BM_Present/whole     the whole scene, as after the switch to full screen
//
// The goal: full screen adds at most 1 ms to a changed frame ("added_us" = the scaled
// time less the one-to-one time, measured in the same rounds).

#include "ScreenCopy.h"
#include "Viewport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr TSize scene{800, 600};
constexpr TSize screen{1920, 1080};

struct TFrames
{
    TFrames()
        : pixels(static_cast<std::size_t>(TPixelBuffer::StrideFor(scene.width)) * scene.height),
          buffer{pixels.data(), scene.width, scene.height, TPixelBuffer::StrideFor(scene.width)},
          window(static_cast<std::size_t>(scene.width) * scene.height),
          fullScreen(static_cast<std::size_t>(screen.width) * screen.height)
    {
        std::mt19937 random(7);
        for (std::uint8_t& byte : pixels)
            byte = static_cast<std::uint8_t>(random());
    }
    std::vector<std::uint8_t> pixels;
    TPixelBuffer buffer;
    std::vector<std::uint32_t> window;
    std::vector<std::uint32_t> fullScreen;
};

void BM_Present(benchmark::State& state)
{
    TFrames frames;
    const TViewport view = TViewport::Fit(scene, screen);
    const TScreenImage windowImage{frames.window.data(), scene.width, scene.height, scene.width * 4};
    const TScreenImage screenImage{frames.fullScreen.data(), screen.width, screen.height, screen.width * 4};
    const std::vector<TRectI> changed = {
        {300, 300, 334, 334}, {303, 290, 337, 324}, {410, 200, 444, 234}, {412, 196, 446, 230}};
    const std::span<const TRectI> rects =
        state.range(0) == 0 ? std::span<const TRectI>(changed) : std::span<const TRectI>();
    using clock = std::chrono::steady_clock;
    clock::duration plain{};
    clock::duration scaled{};
    for (auto _ : state) {
        const auto start = clock::now();
        benchmark::DoNotOptimize(CopyToScreen(frames.buffer, rects, windowImage));
        const auto middle = clock::now();
        benchmark::DoNotOptimize(ScaleToScreen(frames.buffer, rects, screenImage, view));
        const auto end = clock::now();
        plain += middle - start;
        scaled += end - middle;
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["one_to_one_us"] = std::chrono::duration<double, std::micro>(plain).count() / rounds;
    state.counters["added_us"] = std::chrono::duration<double, std::micro>(scaled - plain).count() / rounds;
}
BENCHMARK(BM_Present)->Arg(0)->Arg(1)->ArgName("whole")->Unit(benchmark::kMicrosecond);

} // namespace
