/*
 * Plays an object's sounds through the world's mixer and registers the component's fields for
 * reflection. Play hands the clip to the mixer and keeps the returned voice id; while the clip
 * runs, Update pushes fresh parameters to that voice, so changes of fields and position take
 * effect. The end of the main clip is decided by a clock kept here, while one-shots are dropped
 * once the mixer reports them finished. AudioSystem owns the mixer and advances it in EndFrame,
 * after placing the listener.
 */
#include "engine/audio/AudioSource.h"

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

void AudioSource::Reflect(TypeBuilder<AudioSource>& b) {
    b.Base<Component>()
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .State("isPlaying", &AudioSource::playing_)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

// The AudioSystem is added to the world on first use, so a source needs no setup step before it.
AudioMixer* AudioSource::Mixer() const {
    return &world().GetOrAddSystem<AudioSystem>(world().headless).mixer();
}

VoiceParams AudioSource::Params(float volumeScale) const {
    VoiceParams p;
    p.volume = volume * volumeScale;
    p.pitch = pitch;
    p.loop = loop;
    p.mute = mute;
    p.spatialBlend = spatialBlend;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.position = transform().position();
    return p;
}

void AudioSource::Play() {
    if (!isLive()) return;
    AudioMixer* m = Mixer();
    if (voice_ != kNoVoice) m->Stop(voice_);
    voice_ = kNoVoice;
    // Set from the clip, not from the voice: if the mixer gives no voice, the clip still counts as
    // playing until its time runs out.
    playing_ = clip != nullptr;
    playTime_ = 0;
    if (clip) voice_ = m->Play(clip, Params());
}

void AudioSource::PlayOnce(std::shared_ptr<const AudioClip> c, float volumeScale) {
    if (!c || !isLive()) return;
    VoiceParams p = Params(volumeScale);
    p.loop = false;
    VoiceId id = Mixer()->Play(std::move(c), p);
    if (id != kNoVoice) oneShots_.push_back(id);
}

void AudioSource::Stop() {
    AudioMixer* m = Mixer();
    if (voice_ != kNoVoice) m->Stop(voice_);
    voice_ = kNoVoice;
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    // A pitch of 0 or less counts as 1 here. A 3 s clip at pitch 2 ends after 1.5 s.
    float p = pitch > 0 ? pitch : 1;
    return playTime_ < clip->length() / p;
}

void AudioSource::OnSwitchOn() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnSwitchOff() {
    AudioMixer* m = Mixer();
    if (voice_ != kNoVoice) m->Stop(voice_);
    for (VoiceId id : oneShots_) m->Stop(id);
    oneShots_.clear();
    voice_ = kNoVoice;
    playing_ = false;
}

void AudioSource::Update() {
    if (playing_) {
        playTime_ += Time::realFrameTime();
        if (!isPlaying()) {
            playing_ = false;
            voice_ = kNoVoice;
        } else if (voice_ != kNoVoice) {
            Mixer()->SetParams(voice_, Params());
        }
    }
    if (!oneShots_.empty()) {
        AudioMixer* m = Mixer();
        std::erase_if(oneShots_, [m](VoiceId id) { return !m->IsPlaying(id); });
    }
}

AudioSystem::AudioSystem(bool headless) {
    std::string err;
    if (!mixer_.Open(headless, &err) && !headless) Log::Warning("Sound is off: {}", err);
}

void AudioSystem::EndFrame(World& w) {
    // An inactive camera is also replaced. When none is found, the mixer gets no new listener pose
    // this frame.
    if (!listener_ || !listener_->activeInScene()) listener_ = w.FindTagged("MainCamera");
    if (SceneObject* cam = listener_.get())
        mixer_.SetListener(cam->transform().position(), cam->transform().rotation());
    mixer_.Update(w.time().realFrameTime);
}

}  // namespace hc
