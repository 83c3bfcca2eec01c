#include "Paint.h"
#include "ShooterArt.h"

#include <cmath>
#include <functional>
#include <initializer_list>

// The shooter's sound effects, synthesised from sine partials and filtered noise.
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = TSound::sampleRate;

// Quick rise, then an exponential decay with the given time constant.
double Envelope(double t, double attack, double decay)
{
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A voice of harmonics whose pitch and loudness follow functions of time; weight(n, t)
// gives the level of harmonic n.
TSound Voice(double seconds, const std::function<double(double)>& pitch,
             const std::function<double(double)>& level, const std::function<double(int, double)>& weight,
             int harmonics)
{
    TSound sound = TSound::Silence(seconds);
    double phase = 0;
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = pitch(t);
        phase += 2 * pi * f / rate;
        double value = 0;
        for (int n = 1; n <= harmonics; ++n) {
            if (f * n > rate / 2.2)
                break;
            value += weight(n, t) * std::sin(phase * n);
        }
        sound.samples[i] = value * level(t);
    }
    return sound;
}

TSound Sweep(double from, double to, double seconds, double attack, double decay)
{
    return Voice(
        seconds, [=](double t) { return from * std::pow(to / from, t / seconds); },
        [=](double t) { return Envelope(t, attack, decay); },
        [](int n, double) { return n == 1 ? 1.0 : 0.15; }, 2);
}

// A struck metal bar: inharmonic partials that die away at different speeds.
TSound Bell(double frequency, double seconds)
{
    TSound sound = TSound::Silence(seconds);
    const double partials[][3] = {
        {1.0, 1.0, 0.6}, {2.76, 0.45, 0.25}, {5.40, 0.25, 0.12}, {8.93, 0.12, 0.06}};
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        for (const auto& p : partials)
            value += p[1] * std::sin(2 * pi * frequency * p[0] * t) * Envelope(t, 0.002, p[2] * seconds);
        sound.samples[i] = value;
    }
    return sound;
}

// Noise through a resonant band-pass whose centre follows a function of time.
TSound Noise(double seconds, std::uint32_t seed, const std::function<double(double)>& centre,
             const std::function<double(double)>& level, double damping = 0.5)
{
    TSound sound = TSound::Silence(seconds);
    Paint::TNoise noise(seed);
    double low = 0;
    double band = 0;
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = 2 * std::sin(pi * std::min(centre(t), rate / 6) / rate);
        const double input = noise.Range(-1, 1);
        low += f * band;
        const double high = input - low - damping * band;
        band += f * high;
        sound.samples[i] = band * level(t);
    }
    return sound;
}

// Level of a harmonic at frequency f through the resonances of a sung vowel.
double Formants(double f, double f1, double f2)
{
    const auto peak = [](double f, double centre, double width) {
        const double d = (f - centre) / width;
        return 1 / (1 + d * d);
    };
    return peak(f, f1, 110) + 0.6 * peak(f, f2, 150) + 0.05;
}

TSound Vowel(double seconds, const std::function<double(double)>& pitch,
             const std::function<std::pair<double, double>(double)>& formants)
{
    return Voice(
        seconds, [&](double t) { return pitch(t) * (1 + 0.012 * std::sin(2 * pi * 5.5 * t)); },
        [=](double t) { return std::min(1.0, t / 0.04) * std::min(1.0, (seconds - t) / 0.12); },
        [&](int n, double t) {
            const auto [f1, f2] = formants(t);
            return Formants(pitch(t) * n, f1, f2) / n;
        },
        30);
}

// A brass note: bright harmonics that open up after the attack, with a slow vibrato.
TSound Brass(double frequency, double seconds, double vibrato)
{
    return Voice(
        seconds,
        [=](double t) {
            return frequency * (1 + vibrato * std::sin(2 * pi * 5.2 * t) * std::min(1.0, t / 0.3));
        },
        [=](double t) {
            return std::min(1.0, t / 0.02) * std::min(1.0, (seconds - t) / 0.08) *
                   (0.85 + 0.15 * std::exp(-t / 0.1));
        },
        [=](int n, double t) { return std::pow(0.35 + 0.3 * std::min(1.0, t / 0.06), n - 1) / n; }, 12);
}

double Hump(double t, double seconds)
{
    const double s = std::sin(pi * std::clamp(t / seconds, 0.0, 1.0));
    return s * s;
}

TSound Finished(TSound sound)
{
    sound.Finish(-3.0);
    return sound;
}

} // namespace

void AddShooterSounds(TArtSet& art)
{
    const auto add = [&](const char* path, TSound sound) {
        art.sounds.emplace_back(path, Finished(std::move(sound)));
    };

    // A bead of paint appears: a rising bloop.
    add("WAV/born.wav", Sweep(300, 760, 0.13, 0.004, 0.04));

    // A drop sticks: a wet splat over a soft thump.
    {
        TSound splat = Noise(
            0.18, 11, [](double t) { return 2200 * std::exp(-t / 0.05) + 500; },
            [](double t) { return Envelope(t, 0.002, 0.04); }, 0.9);
        splat.Mix(Sweep(190, 80, 0.16, 0.003, 0.05), 0, 0.8);
        add("WAV/Plux.wav", splat);
    }

    // A drop is fired: a whoosh rising and falling.
    add("WAV/Fly.wav", Noise(
                           0.34, 23, [](double t) { return 500 + 2600 * Hump(t, 0.34); },
                           [](double t) { return Hump(t, 0.34); }, 0.35));

    // A drop flies on from the wall: a hollow wooden tap.
    {
        TSound tap = Sweep(640, 600, 0.16, 0.002, 0.035);
        tap.Mix(Sweep(1520, 1480, 0.08, 0.001, 0.015), 0, 0.5);
        tap.Mix(
            Noise(
                0.02, 29, [](double) { return 3000.0; }, [](double t) { return Envelope(t, 0.001, 0.004); }),
            0, 0.6);
        add("WAV/Wall.wav", tap);
    }

    // Removal A: the drop bursts.
    {
        TSound burst = Sweep(950, 220, 0.09, 0.002, 0.03);
        burst.Mix(Noise(
                      0.16, 31, [](double t) { return 2600 * std::exp(-t / 0.06) + 700; },
                      [](double t) { return Envelope(t, 0.002, 0.04); }, 0.7),
                  0.01, 0.9);
        add("WAV/Kill.wav", burst);
    }

    // Removal B: the drop vanishes in a glint.
    {
        TSound glint = TSound::Silence(0.3);
        double at = 0;
        for (const double f : {1760.0, 2349.0, 2960.0, 3520.0}) {
            glint.Mix(Bell(f, 0.12), at, 0.8);
            at += 0.035;
        }
        add("WAV/Kill_2.wav", glint);
    }

    // A brush dab: penalty shifts and the play window's buttons.
    {
        TSound dab = Noise(
            0.09, 37, [](double t) { return 1800 + 6000 * t; }, [](double t) { return Hump(t, 0.09); }, 0.6);
        dab.Mix(Sweep(880, 820, 0.05, 0.002, 0.015), 0, 0.35);
        add("WAV/btPaint.wav", dab);
    }

    // A dialog button click, and the softer blip of pointing at one.
    {
        TSound click = Sweep(1400, 1350, 0.04, 0.001, 0.008);
        click.Mix(Sweep(2800, 2700, 0.02, 0.001, 0.004), 0, 0.4);
        add("WAV/Button.wav", click);
    }
    add("WAV/over.wav", Sweep(1150, 1550, 0.06, 0.004, 0.018));

    // The last stain of a colour is gone: a bright rising chime.
    {
        TSound chime = TSound::Silence(1.1);
        chime.Mix(Bell(1318.5, 0.9), 0, 0.8);
        chime.Mix(Bell(1975.5, 0.8), 0.12, 0.7);
        chime.Mix(Bell(2637.0, 0.7), 0.24, 0.5);
        add("WAV/LostCol.wav", chime);
    }

    // The game is lost: a falling "wah wah wah waaah".
    {
        TSound fall = TSound::Silence(2.0);
        const double notes[] = {392.0, 370.0, 349.2, 329.6};
        for (int i = 0; i < 4; ++i) {
            const double length = i == 3 ? 1.0 : 0.3;
            const double bend = i == 3 ? 0.94 : 0.985;
            TSound note = Voice(
                length,
                [=](double t) {
                    return notes[i] * std::pow(bend, t / length) *
                           (1 + (i == 3 ? 0.02 : 0) * std::sin(2 * pi * 6 * t));
                },
                [=](double t) { return std::min(1.0, t / 0.03) * std::min(1.0, (length - t) / 0.06); },
                [=](int n, double t) {
                    return std::pow(0.25 + 0.5 * Hump(t, std::min(length, 0.35)), n - 1) / n;
                },
                12);
            fall.Mix(note, i * 0.32);
        }
        add("WAV/Bad.wav", fall);
    }

    // The game is won: a short brass fanfare ending on a held chord.
    {
        TSound fanfare = TSound::Silence(2.4);
        const double lead[][3] = {{392.0, 0.0, 0.13},
                                  {523.3, 0.14, 0.13},
                                  {659.3, 0.28, 0.13},
                                  {784.0, 0.42, 0.3},
                                  {659.3, 0.74, 0.13}};
        for (const auto& note : lead)
            fanfare.Mix(Brass(note[0], note[2], 0), note[1], 0.7);
        for (const double f : {523.3, 659.3, 784.0, 1046.5})
            fanfare.Mix(Brass(f, 1.45, 0.006), 0.9, 0.4);
        add("WAV/Fanfar.wav", fanfare);
    }

    // Congratulations: a quick sparkling arpeggio.
    {
        TSound cheer = TSound::Silence(1.3);
        double at = 0;
        for (const double f : {1046.5, 1318.5, 1568.0, 2093.0, 2637.0}) {
            cheer.Mix(Bell(f, 0.8), at, 0.6);
            at += 0.08;
        }
        add("WAV/congr.wav", cheer);
    }

    // "Oh": a sung vowel sinking in pitch.
    add("WAV/oh.wav", Vowel(
                          0.6, [](double t) { return 230 * std::pow(0.65, t / 0.6); },
                          [](double) {
                              return std::pair{480.0, 820.0};
                          }));

    // "Wow": the vowel opens from "oo" to "ah" and closes again while the pitch rises.
    add("WAV/wow.wav", Vowel(
                           0.7, [](double t) { return 170 + 80 * std::sin(pi * std::min(1.0, t / 0.55)); },
                           [](double t) {
                               const double open = Hump(t, 0.7);
                               return std::pair{300 + 450 * open, 700 + 500 * open};
                           }));
}
