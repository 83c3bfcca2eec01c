/*
 * Builds mono sounds as doubles and turns them into the bytes of a wave file. A sound starts as
 * silence, has others added into it, and is faded and scaled once at the end, before its bytes are
 * taken. Mixing sets no limit on the samples, so a sum may leave -1..1 until the final scaling;
 * whatever is still outside is clipped on writing.
 */
#include "TSound.h"

#include <algorithm>
#include <cmath>

namespace {

// Low byte first, the order RIFF asks for.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

TSound TSound::Silence(double seconds)
{
    TSound sound;
    sound.samples.assign(static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate), 0.0);
    return sound;
}

void TSound::Mix(const TSound& other, double at, double gain)
{
    // A negative time counts as zero, and a part of a sample is dropped: 0.5 s starts at sample
    // 11025.
    const auto start = static_cast<std::size_t>(std::max(0.0, at) * sampleRate);
    if (samples.size() < start + other.samples.size())
        samples.resize(start + other.samples.size(), 0.0);
    for (std::size_t i = 0; i < other.samples.size(); ++i)
        samples[start + i] += other.samples[i] * gain;
}

void TSound::Finish(double peakDbfs, double fadeSeconds)
{
    // Fade first, so that a sound that starts at full strength still reaches the peak.
    const std::size_t fade = std::min(samples.size() / 2, static_cast<std::size_t>(fadeSeconds * sampleRate));
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < fade; ++i) {
        const double envelope = 0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / static_cast<double>(fade));
        samples[i] *= envelope;
        samples[samples.size() - 1 - i] *= envelope;
    }
    double peak = 0;
    for (const double s : samples)
        peak = std::max(peak, std::abs(s));
    // An empty or silent sound has no peak to divide by.
    if (peak <= 0)
        return;
    const double gain = std::pow(10.0, peakDbfs / 20.0) / peak;
    for (double& s : samples)
        s *= gain;
}

std::vector<std::uint8_t> TSound::WaveBytes() const
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // RIFF counts the bytes after this field: the 44 of the header less 8, plus the data.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, sampleRate);
    Put32(out, sampleRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (const double s : samples) {
        // Clamping first keeps the rounded value within -32767..32767, so the cast cannot wrap.
        const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        Put16(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(value)) & 0xFFFF);
    }
    return out;
}
