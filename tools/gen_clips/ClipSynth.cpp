#include "tools/gen_clips/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace hc::clips {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDt = 1.0 / kSampleRate;

// Fixed-seed noise (xorshift32): the same sequence on every platform.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
    // Uniform in [-1, 1).
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_ >> 8) / float(1 << 23) - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// One-pole low-pass; `cutoff` in Hz may change every sample.
class LowPass {
  public:
    float Step(float x, double cutoff) {
        const double a = 1.0 - std::exp(-kTwoPi * cutoff * kDt);
        y_ += a * (x - y_);
        return float(y_);
    }

  private:
    double y_ = 0;
};

int Frames(double seconds) {
    return int(std::lround(seconds * kSampleRate));
}

// Attack-then-exponential-decay envelope.
double Hit(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Scales to a peak of `peak` and fades the last few milliseconds to silence (one-shots only).
void Finish(std::vector<float>& s, float peak, bool fadeOut) {
    if (fadeOut) {
        const int fade = std::min<int>(Frames(0.005), int(s.size()));
        for (int i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / float(fade);
    }
    float max = 0;
    for (float v : s) max = std::max(max, std::fabs(v));
    if (max > 0)
        for (float& v : s) v *= peak / max;
}

std::vector<float> EngineHum() {
    // 1 s of whole cycles of 55 Hz and its harmonics, with a 10 Hz throb: loops seamlessly.
    std::vector<float> s(Frames(1.0));
    const double harmonics[] = {0.55, 0.3, 0.22, 0.12, 0.08, 0.05};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        double v = 0;
        for (int k = 0; k < 6; ++k) v += harmonics[k] * std::sin(kTwoPi * 55.0 * (k + 1) * t + k);
        v *= 1.0 + 0.25 * std::sin(kTwoPi * 10.0 * t);
        s[i] = float(v);
    }
    Finish(s, 0.6f, false);
    return s;
}

std::vector<float> Footstep() {
    std::vector<float> s(Frames(0.18));
    Noise noise(11);
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double scuff = lp.Step(noise.Next(), 900) * Hit(t, 0.002, 0.03);
        const double thump = std::sin(kTwoPi * 90 * t) * Hit(t, 0.003, 0.04);
        s[i] = float(1.5 * scuff + 0.6 * thump);
    }
    Finish(s, 0.7f, true);
    return s;
}

std::vector<float> Punch() {
    std::vector<float> s(Frames(0.3));
    Noise noise(23);
    LowPass lp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        phase += kTwoPi * (50 + 100 * std::exp(-t / 0.05)) * kDt;  // 150 Hz falling to 50 Hz
        const double body = std::sin(phase) * Hit(t, 0.002, 0.08);
        const double crack = lp.Step(noise.Next(), 2500) * Hit(t, 0.001, 0.015);
        s[i] = float(body + 1.2 * crack);
    }
    Finish(s, 0.85f, true);
    return s;
}

std::vector<float> Swoosh() {
    const double length = 0.45;
    std::vector<float> s(Frames(length));
    Noise noise(37);
    LowPass lp1, lp2;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt, u = t / length;
        const double cutoff = 300 + 2700 * std::sin(kTwoPi * 0.5 * u);  // opens then closes
        const double x = noise.Next();
        const double band = lp1.Step(float(x), cutoff) - lp2.Step(float(x), cutoff * 0.3);
        const double env = std::pow(std::sin(kTwoPi * 0.5 * u), 2);
        s[i] = float(band * env);
    }
    Finish(s, 0.6f, true);
    return s;
}

std::vector<float> Shot() {
    std::vector<float> s(Frames(0.4));
    Noise noise(41);
    LowPass lp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double crack = lp.Step(noise.Next(), 6000) * Hit(t, 0.0005, 0.035);
        phase += kTwoPi * (45 + 80 * std::exp(-t / 0.03)) * kDt;
        const double boom = std::sin(phase) * Hit(t, 0.002, 0.1);
        s[i] = float(crack + 0.8 * boom);
    }
    Finish(s, 0.9f, true);
    return s;
}

std::vector<float> Explosion() {
    std::vector<float> s(Frames(1.6));
    Noise noise(53), sparks(59);
    LowPass lp, lp2;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double cutoff = 200 + 2800 * std::exp(-t / 0.25);
        const double roar = lp2.Step(lp.Step(noise.Next(), cutoff), cutoff) * Hit(t, 0.005, 0.5);
        phase += kTwoPi * (35 + 25 * std::exp(-t / 0.2)) * kDt;
        const double rumble = std::sin(phase) * Hit(t, 0.01, 0.6);
        // Sparse crackle that thins out over time.
        const double crackle =
            sparks.Next() > 1.0 - 0.004 * std::exp(-t / 0.4) ? 0.5 * noise.Next() : 0.0;
        s[i] = float(2.5 * roar + 0.7 * rumble + crackle);
    }
    Finish(s, 0.9f, true);
    return s;
}

std::vector<float> Siren() {
    // A wail between 600 and 1200 Hz over 2 s. Its mean frequency of 900 Hz gives exactly 1800
    // cycles in the clip, so the end meets the start in phase.
    const double length = 2.0;
    std::vector<float> s(Frames(length));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double phase =
            kTwoPi * (900 * t - 300 * length / kTwoPi * std::cos(kTwoPi * t / length));
        s[i] = float(std::sin(phase) + 0.3 * std::sin(3 * phase) + 0.1 * std::sin(5 * phase));
    }
    Finish(s, 0.5f, false);
    return s;
}

std::vector<float> Click() {
    std::vector<float> s(Frames(0.03));
    Noise noise(67);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        s[i] = float((std::sin(kTwoPi * 2000 * t) + 0.3 * noise.Next()) * Hit(t, 0.0003, 0.004));
    }
    Finish(s, 0.6f, true);
    return s;
}

std::vector<float> Rope() {
    const double length = 0.4;
    std::vector<float> s(Frames(length));
    Noise noise(71);
    LowPass lp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt, u = t / length;
        const double x = noise.Next();
        const double hiss = (x - lp.Step(float(x), 1500)) * Hit(t, 0.01, 0.12);
        phase += kTwoPi * (400 + 800 * u) * kDt;  // rising zip
        const double zip = std::sin(phase) * std::sin(kTwoPi * 60 * t) * Hit(t, 0.005, 0.15);
        s[i] = float(hiss + 0.5 * zip);
    }
    Finish(s, 0.6f, true);
    return s;
}

std::vector<float> Laser() {
    // 700 Hz mean with an 8 Hz vibrato and a 20 Hz flutter: whole cycles in 1 s, so it loops.
    std::vector<float> s(Frames(1.0));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double phase = kTwoPi * (700 * t - 50 / (kTwoPi * 8) * std::cos(kTwoPi * 8 * t));
        double v = 0;
        for (int k = 1; k <= 6; ++k) v += std::sin(k * phase) / k;
        v *= 1.0 + 0.3 * std::sin(kTwoPi * 20 * t);
        s[i] = float(v);
    }
    Finish(s, 0.5f, false);
    return s;
}

std::vector<float> Coin() {
    std::vector<float> s(Frames(0.35));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const bool second = t >= 0.08;
        const double f = second ? 1318.51 : 987.77;  // B5 then E6
        const double local = second ? t - 0.08 : t;
        const double env = second ? Hit(local, 0.002, 0.09) : Hit(local, 0.002, 0.05);
        s[i] = float((std::sin(kTwoPi * f * t) + 0.2 * std::sin(kTwoPi * 2 * f * t)) * env);
    }
    Finish(s, 0.6f, true);
    return s;
}

std::vector<float> Rocket() {
    const double length = 1.3;
    std::vector<float> s(Frames(length));
    Noise noise(83);
    LowPass lp, lp2;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double env = std::min(1.0, t / 0.05) * (t > 0.8 ? std::exp(-(t - 0.8) / 0.15) : 1.0);
        const double roar = lp2.Step(lp.Step(noise.Next(), 1500), 2500);
        phase += kTwoPi * 70 * kDt;
        s[i] = float((2.0 * roar + 0.3 * std::sin(phase)) * env);
    }
    Finish(s, 0.8f, true);
    return s;
}

std::vector<float> RifleShot() {
    // Shorter and brighter than the pistol: a sharp crack over a small thump.
    std::vector<float> s(Frames(0.25));
    Noise noise(83);
    LowPass lp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double crack = lp.Step(noise.Next(), 9000) * Hit(t, 0.0003, 0.02);
        phase += kTwoPi * (70 + 120 * std::exp(-t / 0.02)) * kDt;
        const double boom = std::sin(phase) * Hit(t, 0.001, 0.05);
        s[i] = float(crack + 0.6 * boom);
    }
    Finish(s, 0.85f, true);
    return s;
}

std::vector<float> Reload() {
    // Magazine out, magazine in, slide: three metallic clicks of falling pitch.
    std::vector<float> s(Frames(0.7));
    Noise noise(89);
    const double at[] = {0.0, 0.3, 0.5};
    const double pitch[] = {3200, 2400, 1600};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        double v = 0;
        for (int k = 0; k < 3; ++k)
            if (t >= at[k]) {
                const double u = t - at[k];
                v += (std::sin(kTwoPi * pitch[k] * u) + 0.5 * noise.Next()) * Hit(u, 0.0005, 0.012);
            }
        s[i] = float(v);
    }
    Finish(s, 0.6f, true);
    return s;
}

std::vector<float> FireLoop() {
    // Crackling flames: low roar plus sparse pops. Both fade in and out over the 2 s so that the
    // loop joins without a click.
    const double length = 2.0;
    std::vector<float> s(Frames(length));
    Noise noise(97), pops(101);
    LowPass lp, lp2;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i * kDt;
        const double roar = lp2.Step(lp.Step(noise.Next(), 500), 300);
        const double pop = pops.Next() > 0.9985 ? noise.Next() : 0.0;
        const double edge = std::min(1.0, std::min(t, length - t) / 0.05);
        s[i] = float((3.0 * roar + 0.6 * pop) * edge);
    }
    Finish(s, 0.5f, false);
    return s;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<GeneratedClip> GenerateAll() {
    return {
        {"engine_hum.wav", true, EngineHum()},
        {"footstep.wav", false, Footstep()},
        {"punch.wav", false, Punch()},
        {"swoosh.wav", false, Swoosh()},
        {"shot.wav", false, Shot()},
        {"explosion.wav", false, Explosion()},
        {"siren.wav", true, Siren()},
        {"click.wav", false, Click()},
        {"rope.wav", false, Rope()},
        {"laser.wav", true, Laser()},
        {"coin.wav", false, Coin()},
        {"rocket.wav", false, Rocket()},
        {"rifle_shot.wav", false, RifleShot()},
        {"reload.wav", false, Reload()},
        {"fire_loop.wav", true, FireLoop()},
    };
}

std::vector<std::uint8_t> EncodeWav16(const std::vector<float>& samples, int sampleRate) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    Put16(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    Put16(out, 16, 4);  // fmt chunk size
    Put16(out, 1, 2);   // PCM
    Put16(out, 1, 2);   // mono
    Put16(out, sampleRate, 4);
    Put16(out, sampleRate * 2, 4);  // bytes per second
    Put16(out, 2, 2);               // block align
    Put16(out, 16, 2);              // bits per sample
    tag("data");
    Put16(out, dataBytes, 4);
    for (float v : samples) {
        const float c = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        Put16(out, std::uint16_t(std::int16_t(std::lround(c * 32767.0f))), 2);
    }
    return out;
}

bool WriteWav16(const std::string& path, const std::vector<float>& samples, int sampleRate,
                std::string* error) {
    const std::vector<std::uint8_t> bytes = EncodeWav16(samples, sampleRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        if (error) *error = path + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace hc::clips
