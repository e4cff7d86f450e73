#pragma once
// A sound emitter on a game object, played through the world's mixer. Switching the component off
// stops what it plays (the game's sound switch works that way); a switched-off source plays
// nothing.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/World.h"

namespace hc {

template <>
struct AssetTraits<AudioClip> {
    static std::shared_ptr<const AudioClip> Load(const std::string& path, std::string& error) {
        return AudioClip::LoadWav(path, &error);
    }
};

class AudioSource : public Component {
    HC_TYPE(AudioSource)
  public:
    // The main clip, played by Play (a WAV file in scenes); default none.
    std::shared_ptr<const AudioClip> clip;
    // Gain 0..1 (clamped when mixed), also scales one-shots; default 1.
    float volume = 1;
    // Playback speed factor (2 = an octave up, twice as fast); default 1.
    float pitch = 1;
    // The main clip starts over at its end instead of stopping; default off.
    bool loop = false;
    // Play starts by itself each time the source is switched on; default on.
    bool playOnAwake = true;
    // Silences the source without stopping it (it keeps its place in the clip); default off.
    bool mute = false;
    // 0 = heard the same everywhere (2D, the default), 1 = placed in the world and panned (3D).
    float spatialBlend = 0;
    // Metres: full volume up to minDistance (default 1), fading out to maxDistance (default 500).
    float minDistance = 1;
    float maxDistance = 500;

    static void Reflect(TypeBuilder<AudioSource>& b);

    // Plays `clip` from the start (restarts it when already playing); nothing while switched off.
    void Play();
    // Plays a clip once over whatever this source plays; several one-shots can overlap.
    // `volumeScale` multiplies `volume` for this one-shot only.
    void PlayOnce(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
    // Stops the main clip and the one-shots.
    void Stop();
    // The main clip (not one-shots) is playing; a non-looping clip ends after its length / pitch.
    bool isPlaying() const;
    // Seconds since the main clip started, for tests.
    float playTime() const { return playing_ ? playTime_ : 0; }

    // Switched on: plays when playOnAwake; off: stops everything it plays.
    void OnSwitchOn() override;
    void OnSwitchOff() override;
    // Keeps the playing main clip in step with the object and the fields; drops ended one-shots.
    void Update() override;

  private:
    VoiceParams Params(float volumeScale = 1) const;
    AudioMixer* Mixer() const;
    VoiceId voice_ = kNoVoice;
    std::vector<VoiceId> oneShots_;
    bool playing_ = false;
    float playTime_ = 0;
};

// The world's mixer: headless when the world is, the listener on the main camera.
class AudioSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Audio;
    explicit AudioSystem(bool headless);
    AudioMixer& mixer() { return mixer_; }
    void EndFrame(World& w) override;

  private:
    AudioMixer mixer_;
    Ref<SceneObject> listener_;  // the main camera, looked up again only when it is gone
};

}  // namespace hc
