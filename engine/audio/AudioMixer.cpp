/*
 * Mixes clips into interleaved stereo by passing commands from the main thread to whichever side
 * runs Process. Play, Stop and the setters queue commands; Process applies them in order, then
 * renders the voices through Render, driven by the device callback, MixInto or the clock in
 * Update. Ended voices travel back through the finished list, and Update takes them off the live
 * set, so it has to run regularly or ended voices keep occupying slots. Where both mutexes are
 * held, the mix mutex is taken first.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hc {
namespace {

constexpr float kMaxPitch = 10;

// NaN and both infinities give lo, so a non-finite volume is silent and a non-finite pitch stands
// still.
float Clamp(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}

}  // namespace

// Reserved up front so that pushes on the mixing side rarely allocate. Both command vectors need
// it because ApplyCommands swaps them, capacity included.
AudioMixer::AudioMixer() {
    commands_.reserve(256);
    incoming_.reserve(256);
    finished_.reserve(2 * kMaxVoices);
    voices_.reserve(kMaxVoices);
}

AudioMixer::~AudioMixer() {
    Close();
}

bool AudioMixer::Open(bool headless, std::string* error) {
    Close();
    if (headless) {
        mode_ = Mode::Headless;
        return true;
    }
    // A failed Open still leaves the mixer headless, so voices keep time and end.
    auto fail = [&](const std::string& what) {
        if (error) *error = "Audio: " + what + "; running without sound";
        mode_ = Mode::Headless;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // No usable driver at all: ask for the silent one.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return fail(std::string("cannot start SDL audio (") + SDL_GetError() + ")");
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &AudioMixer::DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec obtained;
    // The final 0 permits no format changes: SDL converts if the hardware differs, and the
    // callback can rely on float stereo at kSampleRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
    if (device_ == 0) {
        // Typical of a machine without a sound card: the default driver starts but has no device.
        SDL_AudioQuit();
        SDL_AudioInit("dummy");
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
    }
    if (device_ == 0) {
        // The message is built before the subsystem shuts down, while SDL's error text still
        // describes the failed open.
        const std::string what =
            std::string("cannot open an audio device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(what);
    }
    mode_ = Mode::Device;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioMixer::Close() {
    // The device must close before the mutexes are taken: closing waits for the callback, and the
    // callback needs mixMutex_ to finish.
    if (mode_ == Mode::Device) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mode_ = Mode::Closed;
    std::lock_guard mix(mixMutex_);
    std::lock_guard queue(queueMutex_);
    commands_.clear();
    incoming_.clear();
    voices_.clear();
    finished_.clear();
    live_.clear();
    headlessFrames_ = 0;
}

std::string AudioMixer::driverName() const {
    if (mode_ != Mode::Device) return "";
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void AudioMixer::Push(Command c) {
    std::lock_guard lock(queueMutex_);
    commands_.push_back(std::move(c));
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    // live_ still counts voices that have ended but were not yet collected by Update. Refusing
    // empty clips also matters to Render, which takes fmod by the clip length.
    if (!clip || clip->frames() == 0 || int(live_.size()) >= kMaxVoices) return kNoVoice;
    VoiceId id = nextId_++;
    // After 2^32 - 1 the unsigned counter wraps to 0, which is reserved for kNoVoice, so it skips
    // to 1.
    if (nextId_ == kNoVoice) nextId_ = 1;
    live_.insert(id);
    Push({Command::Type::Play, id, std::move(clip), params});
    return id;
}

void AudioMixer::Stop(VoiceId id) {
    // The id leaves live_ at once, while the voice itself stays with the mixing side until the
    // next Process.
    if (live_.erase(id)) Push({Command::Type::Stop, id});
}

void AudioMixer::StopAll() {
    live_.clear();
    Push({Command::Type::StopAll});
}

void AudioMixer::SetParams(VoiceId id, const VoiceParams& params) {
    if (live_.count(id)) Push({Command::Type::Params, id, nullptr, params});
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    return live_.count(id) != 0;
}

void AudioMixer::SetListener(const Vec3& position, const Quat& rotation) {
    Command c{Command::Type::Listener};
    c.position = position;
    c.rotation = rotation;
    Push(std::move(c));
}

void AudioMixer::SetMasterVolume(float volume) {
    Command c{Command::Type::Master};
    c.value = Clamp(volume, 0, 1);
    Push(std::move(c));
}

void AudioMixer::Update(float realFrameTime) {
    if (mode_ == Mode::Headless && realFrameTime > 0 && std::isfinite(realFrameTime)) {
        // The fraction is carried over so that short frames lose no time: at 1/144 s each update
        // adds about 306.25 frames, of which 306 are played and 0.25 waits.
        headlessFrames_ += double(realFrameTime) * kSampleRate;
        const int frames = int(headlessFrames_);
        headlessFrames_ -= frames;
        Process(nullptr, frames);
    } else if (mode_ == Mode::Closed) {
        Process(nullptr, 0);  // nobody mixes: apply the commands so they cannot pile up
    }
    std::vector<Finished> done;
    {
        std::lock_guard lock(queueMutex_);
        done.assign(std::make_move_iterator(finished_.begin()),
                    std::make_move_iterator(finished_.end()));
        finished_.clear();
    }
    // Ids of stopped voices also arrive here; they left live_ earlier, so erasing them does
    // nothing.
    for (const Finished& f : done) live_.erase(f.id);
    // `done` releases the clips here, on the main thread.
}

void AudioMixer::MixInto(float* out, int frames) {
    if (!out || frames <= 0) return;
    Process(out, frames);
}

void SDLCALL AudioMixer::DeviceCallback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(user);
    mixer->Process(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * kChannels));
}

// --- Mixing side -----------------------------------------------------------------------------

void AudioMixer::ApplyCommands() {
    {
        // incoming_ was emptied by the previous call, so the swap hands the main thread an empty
        // queue and holds the lock only briefly.
        std::lock_guard lock(queueMutex_);
        incoming_.swap(commands_);
    }
    auto find = [&](VoiceId id) {
        return std::find_if(voices_.begin(), voices_.end(),
                            [&](const Voice& v) { return v.id == id; });
    };
    // Moves the clip reference to the finished list, then fills the gap with the last voice. Voice
    // order changes and iterators to the last element become invalid.
    auto retire = [&](std::vector<Voice>::iterator it) {
        std::lock_guard lock(queueMutex_);
        finished_.push_back({it->id, std::move(it->clip)});
        *it = std::move(voices_.back());
        voices_.pop_back();
    };
    for (Command& c : incoming_) {
        switch (c.type) {
            case Command::Type::Play:
                if (int(voices_.size()) < kMaxVoices) {
                    Voice v;
                    v.id = c.id;
                    v.clip = std::move(c.clip);
                    v.params = c.params;
                    voices_.push_back(std::move(v));
                } else {
                    // Even a voice that gets no slot is reported as finished, so Update frees its
                    // id and releases its clip.
                    std::lock_guard lock(queueMutex_);
                    finished_.push_back({c.id, std::move(c.clip)});
                }
                break;
            case Command::Type::Stop:
                if (auto it = find(c.id); it != voices_.end()) retire(it);
                break;
            case Command::Type::StopAll:
                while (!voices_.empty()) retire(voices_.begin());
                break;
            case Command::Type::Params:
                if (auto it = find(c.id); it != voices_.end()) it->params = c.params;
                break;
            case Command::Type::Listener:
                listenerPosition_ = c.position;
                listenerRotation_ = c.rotation;
                break;
            case Command::Type::Master:
                master_ = c.value;
                break;
        }
    }
    incoming_.clear();  // only empty clip references are left to release
}

void AudioMixer::TargetGains(const Voice& v, float& left, float& right) const {
    const VoiceParams& p = v.params;
    const float volume = p.mute ? 0.0f : Clamp(p.volume, 0, 1) * master_;
    const float blend = Clamp(p.spatialBlend, 0, 1);
    float l3 = 1, r3 = 1;
    if (blend > 0) {
        // The floor of 1 mm keeps the divisions below away from zero, and maxD is never less than
        // minD.
        const float minD = std::max(Clamp(p.minDistance, 0, 1e9f), 1e-3f);
        const float maxD = std::max(Clamp(p.maxDistance, 0, 1e9f), minD);
        const Vec3 offset = p.position - listenerPosition_;
        const float d = glm::length(offset);
        float attenuation = 1;
        if (p.rolloff == Rolloff::Linear)
            attenuation = maxD > minD ? 1 - math::Saturate((d - minD) / (maxD - minD))
                                      : (d <= minD ? 1.0f : 0.0f);
        else
            attenuation = minD / std::clamp(d, minD, maxD);
        // Panning only lowers the far ear: at pan 0.5 the left gain is halved and the right stays
        // at the full attenuation.
        float pan = 0;  // -1 left .. +1 right
        if (d > 1e-4f)
            pan = math::Clamp(glm::dot(offset / d, listenerRotation_ * math::kRight), -1.0f, 1.0f);
        l3 = attenuation * (1 - std::max(pan, 0.0f));
        r3 = attenuation * (1 + std::min(pan, 0.0f));
    }
    // Blends from the flat gain 1 towards the 3D gain: with l3 = 0.2 and blend 0.5 the left factor
    // is 0.6.
    left = volume * (1 + (l3 - 1) * blend);
    right = volume * (1 + (r3 - 1) * blend);
}

bool AudioMixer::Render(Voice& v, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const int length = clip.frames();
    const int ch = clip.channels();
    const float* s = clip.samples().data();
    const double step = Clamp(v.params.pitch, 0, kMaxPitch);
    const bool loop = v.params.loop;

    if (!out) {  // headless: keep time only
        v.position += step * frames;
        if (v.position < length) return true;
        if (!loop) return false;
        // fmod copes with several loops in one step: position 825 in a clip of 100 frames becomes
        // 25.
        v.position = std::fmod(v.position, double(length));
        return true;
    }

    float targetL, targetR;
    TargetGains(v, targetL, targetR);
    // A new voice begins at its target gain; later blocks ramp from the previous target, so master
    // volume and listener changes are smoothed too.
    float gl = v.started ? v.gainL : targetL, gr = v.started ? v.gainR : targetR;
    const float dl = (targetL - gl) / float(frames), dr = (targetR - gr) / float(frames);
    v.started = true;
    v.gainL = targetL;
    v.gainR = targetR;
    for (int i = 0; i < frames; ++i) {
        // Checked before each read, since a step can jump up to 10 frames past the end.
        if (v.position >= length) {
            if (!loop) return false;
            v.position = std::fmod(v.position, double(length));
        }
        const int i0 = int(v.position);
        const float frac = float(v.position - i0);
        // The neighbour of the last frame is frame 0 when looping, which joins the seam; otherwise
        // the last frame is held.
        const int i1 = i0 + 1 < length ? i0 + 1 : (loop ? 0 : i0);
        const float a0 = s[i0 * ch], a1 = s[i1 * ch];
        // Linear interpolation: position 2.25 gives three quarters of frame 2 and one quarter of
        // frame 3.
        const float left = a0 + (a1 - a0) * frac;
        float right = left;
        if (ch == 2) {
            const float b0 = s[i0 * ch + 1], b1 = s[i1 * ch + 1];
            right = b0 + (b1 - b0) * frac;
        }
        gl += dl;
        gr += dr;
        out[2 * i] += left * gl;
        out[2 * i + 1] += right * gr;
        v.position += step;
    }
    // Reports a voice that ended exactly with this block now, not one block later.
    if (!loop && v.position >= length) return false;
    return true;
}

void AudioMixer::Process(float* out, int frames) {
    std::lock_guard mix(mixMutex_);
    ApplyCommands();
    // Render adds to the output, so it must start from silence.
    if (out) std::fill(out, out + size_t(frames) * kChannels, 0.0f);
    for (size_t i = 0; i < voices_.size();) {
        if (Render(voices_[i], out, frames)) {
            ++i;
            continue;
        }
        std::lock_guard lock(queueMutex_);
        finished_.push_back({voices_[i].id, std::move(voices_[i].clip)});
        // The last voice moves into slot i, so i is not advanced and that voice is still rendered
        // in this block.
        voices_[i] = std::move(voices_.back());
        voices_.pop_back();
    }
    if (out)
        for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace hc
