#pragma once
// The sound mixer: voices playing AudioClips with volume, pitch, looping, mute and 3D placement
// relative to one listener, mixed to 44.1 kHz stereo float.
//
// Threads. Every public function is for the main thread. With a device open, SDL's audio thread
// calls the mixer back; the only state the two threads share is the command queue (main -> audio:
// play, stop, parameters, listener) and the finished list (audio -> main: voices that ended, with
// their clip references, so clips are never freed on the audio thread), both behind one mutex held
// for a swap at a time. The voices themselves belong to whoever mixes (behind a second mutex), so
// MixInto and the headless clock use exactly the code the device uses.
#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace hc {

// How a 3D voice fades between minDistance and maxDistance.
enum class Rolloff {
    Logarithmic,  // minDistance / distance (inverse distance), held at its maxDistance value
    Linear,       // 1 at minDistance down to 0 at maxDistance
};

// How one voice sounds. Values outside their range are clamped when mixed.
struct VoiceParams {
    float volume = 1;         // 0..1
    float pitch = 1;          // playback rate 0..10; 2 plays an octave up in half the time
    bool loop = false;        // restart at the end instead of stopping
    float spatialBlend = 0;   // 0 = 2D (no distance, no pan), 1 = fully 3D
    float minDistance = 1;    // metres: full volume within this distance
    float maxDistance = 500;  // metres: see Rolloff
    Vec3 position{0, 0, 0};   // world position of the sound (used when spatialBlend > 0)
    bool mute = false;        // silent, but keeps playing (and keeps time)
    Rolloff rolloff = Rolloff::Logarithmic;
};

// Identifies a voice; 0 is never a voice.
using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

class AudioMixer {
  public:
    static constexpr int kSampleRate = AudioClip::kSampleRate;
    static constexpr int kChannels = 2;    // output is interleaved stereo
    static constexpr int kMaxVoices = 64;  // Play beyond this many live voices is refused

    AudioMixer();
    // Closes the device.
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Starts output. `headless`: no device; Update advances the voices by the frame time so they
    // end on time, but nothing is mixed. Otherwise opens the default SDL audio device, falling back
    // to SDL's "dummy" driver (a machine without a sound card); if even that fails, returns false
    // with `error` set and runs headless. Reopening closes first.
    bool Open(bool headless, std::string* error = nullptr);
    // Stops output and drops every voice.
    void Close();
    bool isOpen() const { return mode_ != Mode::Closed; }
    bool headless() const { return mode_ == Mode::Headless; }
    // Name of the SDL audio driver in use ("pulseaudio", "alsa", "dummy"), or "" without a device.
    std::string driverName() const;

    // Starts a voice; returns its id, or kNoVoice for a null or empty clip or when kMaxVoices
    // voices are live. The voice starts at the beginning of the clip on the next mix.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params);
    // Stops one voice at once (unknown or finished ids are ignored).
    void Stop(VoiceId id);
    void StopAll();
    // Changes a playing voice's parameters from the next mix on (volume changes ramp over one
    // mix block to avoid clicks).
    void SetParams(VoiceId id, const VoiceParams& params);
    // True from Play until Stop, or until an Update after the voice reached the end of its clip.
    bool IsPlaying(VoiceId id) const;
    // Number of voices IsPlaying would report true for.
    int voiceCount() const { return static_cast<int>(live_.size()); }

    // The ear: its position and rotation (its right vector, rotation * +X, gives the stereo pan).
    void SetListener(const Vec3& position, const Quat& rotation);
    // Scales every voice, 0..1. Default 1.
    void SetMasterVolume(float volume);

    // Once per frame on the main thread: collects voices that ended. Headless, also advances the
    // voices by `realFrameTime` seconds; never opened, applies the queued commands (time
    // then only moves through MixInto).
    void Update(float realFrameTime);

    // Mixes the next `frames` stereo frames into `out` (2 * frames floats, overwritten), applying
    // the queued commands first; results are clamped to -1..1. Works without Open; meant for tests
    // and offline rendering (with a device open it takes those frames from the device).
    void MixInto(float* out, int frames);

  private:
    enum class Mode { Closed, Headless, Device };
    struct Command {
        enum class Type { Play, Stop, StopAll, Params, Listener, Master };
        Command(Type t, VoiceId i = kNoVoice, std::shared_ptr<const AudioClip> c = nullptr,
                const VoiceParams& p = {})
            : type(t), id(i), clip(std::move(c)), params(p) {}
        Type type;
        VoiceId id = kNoVoice;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        float value = 1;
    };
    struct Voice {
        VoiceId id = kNoVoice;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double position = 0;  // in clip frames
        float gainL = 0, gainR = 0;
        bool started = false;  // gains ramp only after the first block
    };
    struct Finished {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
    };

    static void SDLCALL DeviceCallback(void* user, Uint8* stream, int bytes);
    void Push(Command c);
    // The mixing side: applies commands, then mixes (or only advances when `out` is null).
    void Process(float* out, int frames);
    void ApplyCommands();
    void TargetGains(const Voice& v, float& left, float& right) const;
    // Mixes or advances one voice; returns false when it reached its end.
    bool Render(Voice& v, float* out, int frames);

    Mode mode_ = Mode::Closed;
    SDL_AudioDeviceID device_ = 0;

    // Main thread only.
    VoiceId nextId_ = 1;
    std::unordered_set<VoiceId> live_;
    double headlessFrames_ = 0;  // fractional frames carried between headless updates

    // Shared between the threads, guarded by queueMutex_.
    std::mutex queueMutex_;
    std::vector<Command> commands_;
    std::vector<Finished> finished_;

    // The mixing side, guarded by mixMutex_ (taken before queueMutex_ when both are needed).
    std::mutex mixMutex_;
    std::vector<Command> incoming_;
    std::vector<Voice> voices_;
    Vec3 listenerPosition_{0, 0, 0};
    Quat listenerRotation_{1, 0, 0, 0};
    float master_ = 1;
};

}  // namespace hc
