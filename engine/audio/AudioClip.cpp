#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace hc {

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name,
                                                        std::vector<float> samples, int channels) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels == 2 ? 2 : 1;
    if (clip->channels_ == 2 && samples.size() % 2) samples.pop_back();
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<const AudioClip> {
        if (error) *error = path + ": " + what;
        return nullptr;
    };
    SDL_AudioSpec wav;
    SDL_zero(wav);
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &buffer, &length))
        return fail(std::string("expected a readable WAV file (") + SDL_GetError() + ")");
    // SDL_LoadWAV owns the buffer: free it on every path below.
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(buffer, [](Uint8* p) { SDL_FreeWAV(p); });
    if (wav.channels < 1) return fail("expected at least one channel");
    // A damaged header must not make us allocate or convert absurd amounts.
    if (wav.freq < 1000 || wav.freq > 384000)
        return fail("expected a sample rate from 1000 to 384000 Hz, got " +
                    std::to_string(wav.freq));
    if (length > (256u << 20)) return fail("expected at most 256 MB of samples");

    const int channels = wav.channels >= 2 ? 2 : 1;
    SDL_AudioStream* stream = SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS,
                                                 Uint8(channels), kSampleRate);
    if (!stream)
        return fail(std::string("cannot convert its sample format (") + SDL_GetError() + ")");
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> ownedStream(
        stream, [](SDL_AudioStream* s) { SDL_FreeAudioStream(s); });
    // Whole frames only: a truncated data chunk would otherwise split a frame.
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    if (frameBytes == 0) return fail("expected a known sample size");
    const Uint32 inFrames = length / frameBytes;
    // SDL's resampler keeps its last stretch of output back even after a flush; feeding 0.1 s of
    // silence behind the sound pushes all of it out, and the result is cut to the exact length.
    const size_t outFrames =
        size_t(std::llround(double(inFrames) * kSampleRate / double(wav.freq)));
    std::vector<Uint8> tail(size_t(wav.freq / 10 + 1) * frameBytes,
                            wav.format == AUDIO_U8 ? Uint8(0x80) : Uint8(0));
    if (SDL_AudioStreamPut(stream, buffer, int(inFrames * frameBytes)) != 0 ||
        SDL_AudioStreamPut(stream, tail.data(), int(tail.size())) != 0 ||
        SDL_AudioStreamFlush(stream) != 0)
        return fail(std::string("cannot convert its samples (") + SDL_GetError() + ")");
    // The resampler hands out its converted data in pieces: drain until it has none left.
    std::vector<float> samples;
    std::vector<float> chunk(16384);
    for (;;) {
        const int got = SDL_AudioStreamGet(stream, chunk.data(), int(chunk.size() * sizeof(float)));
        if (got < 0)
            return fail(std::string("cannot convert its samples (") + SDL_GetError() + ")");
        if (got == 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got / int(sizeof(float)));
    }
    samples.resize(std::min(samples.size(), outFrames * size_t(channels)));
    if (samples.empty()) return fail("expected at least one sample frame");
    return FromSamples(std::filesystem::path(path).stem().string(), std::move(samples), channels);
}

}  // namespace hc
