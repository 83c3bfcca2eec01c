#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// A mono sound being synthesised: samples in -1..1 at a fixed rate, turned into a
// 16-bit PCM wave file at the end.
struct TSound
{
    static constexpr int sampleRate = 22050;

    std::vector<double> samples;

    // A silent sound of that many seconds.
    static TSound Silence(double seconds);

    // Mixes other into this one starting at the given time, growing it as needed.
    void Mix(const TSound& other, double at, double gain = 1.0);
    // Scales the sound so that its loudest sample peaks at the given level in dBFS, and
    // fades both ends over a few milliseconds so that it starts and stops without a click.
    void Finish(double peakDbfs, double fadeSeconds = 0.006);

    // The RIFF wave file: PCM, 1 channel, 16 bits, sampleRate.
    std::vector<std::uint8_t> WaveBytes() const;
};
