#pragma once
// Synthesised sound effects for the game (engine hum, footstep, punch, ...), so that it is never
// silent without recorded sounds. Deterministic: the same build gives the same samples.
#include <cstdint>
#include <string>
#include <vector>

namespace hc::clips {

inline constexpr int kSampleRate = 44100;

struct GeneratedClip {
    std::string fileName;        // e.g. "engine_hum.wav"
    bool loopable = false;       // the end joins the start without a click
    std::vector<float> samples;  // mono, 44.1 kHz, -1..1
};

// Every clip the game ships, in a fixed order.
std::vector<GeneratedClip> GenerateAll();

// A mono 16-bit PCM WAV file image of `samples` (clamped to -1..1).
std::vector<std::uint8_t> EncodeWav16(const std::vector<float>& samples, int sampleRate);

// Writes EncodeWav16 to `path`; false with `error` set when the file cannot be written.
bool WriteWav16(const std::string& path, const std::vector<float>& samples, int sampleRate,
                std::string* error);

}  // namespace hc::clips
