// Renders the game's sound effects from nothing but arithmetic, so no sound
// file is ever downloaded or copied: `pellix_sfx OUTDIR [NAME...]` writes
// OUTDIR/NAME.wav (mono, 16 bit, 44.1 kHz) for each name, or for every sound
// it knows when none is given. The build runs it into the build tree's
// assets/Sounds.
//
// Every sound is a small additive or subtractive patch: sines with their own
// decays for bells and chimes, a few odd harmonics for the soft square tones,
// a harmonic series with a moving brightness for the cartoon horn, and
// filtered noise for air and impact. Each is brought to the same loudness so
// none jumps out of the mix.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
/// Loudness every sound is brought to (RMS, fraction of full scale), so that
/// none jumps out of the mix, within a peak limit of about -2 dBFS.
constexpr double kLoudness = 0.22;
constexpr double kPeak = 0.8;

using Signal = std::vector<double>;

Signal Silence(double seconds) { return Signal(static_cast<size_t>(seconds * kRate), 0.0); }

double Time(size_t i) { return static_cast<double>(i) / kRate; }

/// Deterministic white noise in [-1, 1], so every build renders the same bytes.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1) {}
    double Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<double>(s_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t s_;
};

/// A one-pole low-pass whose cut-off may move from sample to sample.
class LowPass {
public:
    double Step(double x, double cutoffHz) {
        double a = 1 - std::exp(-kTwoPi * cutoffHz / kRate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    double y_ = 0;
};

/// Attack ramp (seconds) into an exponential decay with time constant `tau`.
double Envelope(double t, double attack, double tau) {
    if (t < 0) return 0;
    double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / tau);
}

/// Adds a bell of inharmonic partials at `hz`, starting at `start` seconds.
void AddBell(Signal& out, double start, double hz, double gain, double tau) {
    struct Partial {
        double ratio, amp, decay;
    };
    // Slightly stretched partials give the glassy ring of a small chime.
    const Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.42, 0.55}, {3.01, 0.2, 0.35},
                                {4.23, 0.1, 0.22}, {5.4, 0.05, 0.15}};
    size_t first = static_cast<size_t>(start * kRate);
    for (size_t i = first; i < out.size(); ++i) {
        double t = Time(i - first);
        double v = 0;
        for (const Partial& p : partials)
            v += p.amp * Envelope(t, 0.002, tau * p.decay) * std::sin(kTwoPi * hz * p.ratio * t);
        out[i] += gain * v;
    }
}

/// A soft square: the first odd harmonics only, so it beeps without buzzing.
double SoftSquare(double phase) {
    return std::sin(phase) + std::sin(3 * phase) / 3.5 + std::sin(5 * phase) / 8;
}

void Normalise(Signal& s, double loudness, double peak) {
    double m = 0, sum = 0;
    for (double v : s) {
        m = std::max(m, std::abs(v));
        sum += v * v;
    }
    if (m <= 0) return;
    double rms = std::sqrt(sum / static_cast<double>(s.size()));
    double gain = std::min(peak / m, loudness / rms);
    for (double& v : s) v *= gain;
    // A few milliseconds of fade at the end, so the last sample meets silence.
    size_t fade = std::min<size_t>(s.size(), kRate / 200);
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
}

// ---- The sounds -------------------------------------------------------------------

/// The waiting cube is shot: a short downward whoosh of air with a falling tone.
Signal BlockDown() {
    Signal s = Silence(0.24);
    Noise noise(11);
    LowPass air, tone;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Time(i);
        double k = t / 0.24;
        double hz = 720 * std::pow(0.35, k);  // 720 Hz down to about 250
        phase += kTwoPi * hz / kRate;
        double whoosh = air.Step(noise.Next(), 2600 - 2000 * k) * 1.8;
        double body = tone.Step(std::sin(phase), 1800) * 0.55;
        s[i] = Envelope(t, 0.012, 0.07) * (whoosh + body);
    }
    return s;
}

/// A cube lands: a soft, low thud with a little knock of wood on top.
Signal Put() {
    Signal s = Silence(0.26);
    Noise noise(23);
    LowPass knock;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Time(i);
        double hz = 55 + 110 * std::exp(-t / 0.03);  // the pitch drops as it settles
        phase += kTwoPi * hz / kRate;
        double thud = std::sin(phase) * Envelope(t, 0.002, 0.06);
        double wood = 0.28 * std::sin(kTwoPi * 430 * t) * Envelope(t, 0.001, 0.014);
        double click = 0.35 * knock.Step(noise.Next(), 1400) * Envelope(t, 0.0005, 0.006);
        s[i] = thud + wood + click;
    }
    return s;
}

/// One step of a merge chain: a chime on a rising major pentatonic, each step
/// higher than the last, with the octave sparkling in just after.
Signal Combo(int step) {
    static const double kNotes[] = {523.25, 587.33, 659.25, 783.99, 880.0};  // C5 D5 E5 G5 A5
    double hz = kNotes[std::clamp(step, 0, 4)];
    Signal s = Silence(0.75);
    AddBell(s, 0, hz, 1.0, 0.42);
    AddBell(s, 0.055, hz * 2, 0.38, 0.3);
    return s;
}

/// A flash of the danger warning: a short, bright two-tone alarm blip.
Signal WarningBlip() {
    Signal s = Silence(0.15);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Time(i);
        double hz = t < 0.05 ? 1175 : 880;  // D6 then A5
        phase += kTwoPi * hz / kRate;
        double env = std::min(1.0, t / 0.003) * (t < 0.05 ? 1.0 : std::exp(-(t - 0.05) / 0.035));
        s[i] = SoftSquare(phase) * env;
    }
    return s;
}

/// Game over: a falling cartoon horn, "wah wah wah waaah", the last note
/// sliding down with a wobble.
Signal GameOverCartoon() {
    struct Note {
        double start, length, hz, slideTo;
    };
    const Note notes[] = {{0.0, 0.3, 392.0, 392.0},    // G4
                          {0.34, 0.3, 369.99, 369.99},  // F#4
                          {0.68, 0.3, 349.23, 349.23},  // F4
                          {1.02, 1.0, 329.63, 277.18}}; // E4 sliding to C#4
    Signal s = Silence(2.1);
    for (const Note& n : notes) {
        size_t first = static_cast<size_t>(n.start * kRate);
        size_t count = static_cast<size_t>(n.length * kRate);
        double phase = 0;
        for (size_t j = 0; j < count && first + j < s.size(); ++j) {
            double t = Time(j);
            double k = t / n.length;
            double wobble = 1 + 0.018 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.25);
            double hz = (n.hz + (n.slideTo - n.hz) * k * k) * wobble;
            phase += kTwoPi * hz / kRate;
            // The "wah": the horn opens at the start of each note and closes again.
            double bright = 0.25 + 0.75 * std::sin(kPi * std::min(1.0, k * 1.6));
            double v = 0;
            for (int h = 1; h <= 8; ++h)
                v += std::sin(h * phase) / h * std::pow(bright, (h - 1) * 0.6);
            double env = std::min(1.0, t / 0.02) * std::min(1.0, (n.length - t) / 0.06);
            s[first + j] += v * env;
        }
    }
    return s;
}

/// Coins come in: the bright two-note coin call, the second note ringing.
Signal CoinGet() {
    Signal s = Silence(0.45);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Time(i);
        double hz = t < 0.07 ? 987.77 : 1318.51;  // B5 then E6
        phase += kTwoPi * hz / kRate;
        double env = t < 0.07 ? std::min(1.0, t / 0.003) : Envelope(t - 0.07, 0.002, 0.12);
        s[i] = 0.7 * SoftSquare(phase) * env;
    }
    AddBell(s, 0.07, 2637.0, 0.25, 0.18);  // a glint an octave up
    return s;
}

/// Coins are spent: a quick falling sparkle of three little bells.
Signal CoinUse() {
    Signal s = Silence(0.42);
    AddBell(s, 0.0, 1318.51, 0.8, 0.1);   // E6
    AddBell(s, 0.06, 987.77, 0.8, 0.1);   // B5
    AddBell(s, 0.12, 783.99, 0.9, 0.16);  // G5
    return s;
}

/// A button press: a crisp, very short click.
Signal ButtonClick() {
    Signal s = Silence(0.06);
    Noise noise(5);
    double last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = Time(i);
        double n = noise.Next();
        double edge = (n - last) * 0.5 * Envelope(t, 0, 0.0015);  // high-passed tick
        last = n;
        double tick = std::sin(kTwoPi * 1900 * t) * Envelope(t, 0.0003, 0.006);
        double body = 0.5 * std::sin(kTwoPi * 620 * t) * Envelope(t, 0.0005, 0.012);
        s[i] = edge + tick + body;
    }
    return s;
}

const std::map<std::string, std::function<Signal()>>& Catalogue() {
    static const std::map<std::string, std::function<Signal()>> kSounds = {
        {"se_blockdown", BlockDown},
        {"put", Put},
        {"combo00", [] { return Combo(0); }},
        {"combo01", [] { return Combo(1); }},
        {"combo02", [] { return Combo(2); }},
        {"combo03", [] { return Combo(3); }},
        {"combo04", [] { return Combo(4); }},
        {"eff_common_btn_01", WarningBlip},
        {"game_over_cartoon", GameOverCartoon},
        {"coin_get", CoinGet},
        {"coin_use", CoinUse},
        {"ButtonClick", ButtonClick},
    };
    return kSounds;
}

std::vector<std::int16_t> ToPcm(const Signal& s) {
    std::vector<std::int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767));
    return pcm;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: pellix_sfx OUTDIR [NAME...]\nsounds:";
        for (const auto& [name, fn] : Catalogue()) std::cerr << " " << name;
        std::cerr << "\n";
        return argc < 2 ? 2 : 0;
    }
    std::filesystem::path dir = argv[1];
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.push_back(argv[i]);
    if (names.empty())
        for (const auto& [name, fn] : Catalogue()) names.push_back(name);
    for (const std::string& name : names)
        if (!Catalogue().count(name)) {
            std::cerr << "pellix_sfx: no sound named '" << name << "'\n";
            return 2;
        }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "pellix_sfx: cannot make " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    for (const std::string& name : names) {
        Signal s = Catalogue().at(name)();
        Normalise(s, kLoudness, kPeak);
        std::string error;
        if (!engine::WriteWav((dir / (name + ".wav")).string(), ToPcm(s), kRate, 1, &error)) {
            std::cerr << "pellix_sfx: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
