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
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0;  // 0 = 2D, 1 = 3D
    float minDistance = 1;
    float maxDistance = 500;

    static void Reflect(TypeBuilder<AudioSource>& b);

    // Plays `clip` from the start (restarts it when already playing).
    void Play();
    // Plays a clip once over whatever this source plays; several one-shots can overlap.
    void PlayOnce(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
    void Stop();
    // The main clip (not one-shots) is playing; a non-looping clip ends after its length / pitch.
    bool isPlaying() const;
    // Seconds since the main clip started, for tests.
    float playTime() const { return playing_ ? playTime_ : 0; }

    void OnSwitchOn() override;
    void OnSwitchOff() override;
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
