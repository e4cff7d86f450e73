#pragma once
// A sound in memory: float samples at the mixer's rate (44.1 kHz), mono or stereo interleaved.
#include <memory>
#include <string>
#include <vector>

namespace hc {

class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    // Loads a WAV file (any format SDL reads: PCM 8/16/24/32-bit, float, ADPCM, any rate) and
    // converts it to 44.1 kHz float; more than two channels are mixed down to stereo. A missing
    // or damaged file returns null and sets `error` to one line naming the file and the problem.
    static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string* error);
    // A clip from float samples at 44.1 kHz (`channels` 1 or 2, interleaved). Samples are clamped
    // to -1..1 and non-finite ones become 0; a stray last sample of a stereo clip is dropped.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name,
                                                        std::vector<float> samples,
                                                        int channels = 1);

    const std::string& name() const { return name_; }
    // 1 (mono) or 2 (stereo).
    int channels() const { return channels_; }
    // Number of sample frames (one sample per channel each).
    int frames() const { return static_cast<int>(samples_.size()) / channels_; }
    // Duration in seconds at pitch 1.
    float length() const { return float(frames()) / kSampleRate; }
    // Interleaved samples, -1..1.
    const std::vector<float>& samples() const { return samples_; }

  private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    std::vector<float> samples_;
};

}  // namespace hc
