/*
 * Plays a timeline asset on scene objects. Bind looks up the object of each track, Update moves
 * the time forward, and Apply brings the objects to the new time and fires the signals passed on
 * the way. Unbind leaves the end states, and End adds the `stopped` event. Being bound and playing
 * are separate states: a paused director stays bound and can resume. Activations, operations and
 * events can run game code that calls back into the director, so state is set before such calls
 * and checked again after them.
 */
#include "engine/timeline/TimelinePlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/world/World.h"

namespace hc {

namespace {

const char* KindName(TimelineTrack::Kind k) {
    switch (k) {
        case TimelineTrack::Kind::Activation:
            return "activation";
        case TimelineTrack::Kind::Animation:
            return "animation";
        case TimelineTrack::Kind::Signal:
            return "signal";
    }
    return "?";
}

// Gives null for an unknown type name as well, so callers treat a misspelled component like a
// missing one.
Component* ComponentNamed(SceneObject& g, const std::string& type) {
    const TypeInfo* t = TypeRegistry::Get().Find(type);
    return t ? g.Get(*t) : nullptr;
}

}  // namespace

void TimelinePlayer::Reflect(TypeBuilder<TimelinePlayer>& b) {
    // Play has two overloads, so the cast picks the one without arguments. "time" goes through
    // set_time, so writing it by reflection clamps and seeks too.
    b.Base<Component>()
        .Field("playableAsset", &TimelinePlayer::playableAsset)
        .Field("playOnAwake", &TimelinePlayer::playOnAwake)
        .Field("extrapolationMode", &TimelinePlayer::extrapolationMode)
        .Field("stopped", &TimelinePlayer::stopped)
        .Property("time", &TimelinePlayer::time, &TimelinePlayer::set_time, kState)
        .State("playing", &TimelinePlayer::playing_)
        .Method("Play", static_cast<void (TimelinePlayer::*)()>(&TimelinePlayer::Play))
        .Method("Pause", &TimelinePlayer::Pause)
        .Method("Stop", &TimelinePlayer::Stop)
        .Method("Evaluate", &TimelinePlayer::Evaluate);
}

void RegisterTimelineComponents() {
    TypeRegistry::Get().Of<TimelinePlayer>();
}

SceneObject* TimelinePlayer::Resolve(const std::string& path) const {
    // A relative path starts at the director's own object. For "/Root/Child" the root name is
    // "Root" and "Child" is searched below it; for "/Root" the root itself is the result.
    if (path.empty()) return nullptr;
    if (path[0] != '/') {
        Transform* t = transform().Find(path);
        return t ? &t->sceneObject() : nullptr;
    }
    // Absolute: from a root of the loaded scenes, inactive objects included (cutscene objects
    // usually wait switched off).
    const std::string_view rest = std::string_view(path).substr(1);
    const size_t slash = rest.find('/');
    const std::string_view rootName = rest.substr(0, slash);
    for (const auto& g : world().objects()) {
        if (!g || g->transform().parent() || g->name != rootName) continue;
        if (!g->scene() || g->scene()->dormant) continue;
        if (slash == std::string_view::npos) return g.get();
        // When this root lacks the child the search goes on, as another root may have the same
        // name.
        if (Transform* t = g->transform().Find(rest.substr(slash + 1))) return &t->sceneObject();
    }
    return nullptr;
}

void TimelinePlayer::Bind() {
    // Holding the asset keeps its tracks alive when playableAsset is replaced, and comparing the
    // two pointers is how a swap is noticed.
    boundAsset_ = playableAsset;
    // One binding per track, at the same index. A track whose object is not found keeps an empty
    // binding and is skipped later.
    bindings_.assign(boundAsset_ ? boundAsset_->tracks.size() : 0, Binding{});
    bound_ = boundAsset_ != nullptr;
    if (!boundAsset_) return;
    for (size_t i = 0; i < boundAsset_->tracks.size(); ++i) {
        const TimelineTrack& track = boundAsset_->tracks[i];
        SceneObject* g = Resolve(track.object);
        if (!g) {
            Log::Warning("{}: timeline {} track {} binds no object at '{}'", sceneObject().path(),
                         KindName(track.kind), i, track.object);
            continue;
        }
        bindings_[i].object = g;
        // Must be read before the first Apply switches the object, since "revert" restores this
        // value.
        bindings_[i].wasActive = g->switchedOn();
        if (!track.states.empty() && !ComponentNamed(*g, "Animator"))
            Log::Warning(
                "{}: timeline animation track {} plays states on {}, which has no Animator",
                sceneObject().path(), i, g->path());
    }
}

// Sets activations, states and transforms for `to` alone; `from` matters only to signals. With
// `seeking`, only retroactive signals fire.
void TimelinePlayer::Apply(double from, double to, bool seeking) {
    // A track may run game code (activation, signals) that stops, restarts or destroys this
    // director; stop applying as soon as the binding set is no longer the one we started with.
    const auto asset = boundAsset_;
    if (!bound_ || !asset) return;
    const Ref<TimelinePlayer> self(this);
    auto stillOurs = [&] { return self && bound_ && boundAsset_ == asset; };
    for (size_t i = 0; i < asset->tracks.size() && i < bindings_.size(); ++i) {
        const TimelineTrack& track = asset->tracks[i];
        SceneObject* g = bindings_[i].object.get();
        if (!g) continue;
        switch (track.kind) {
            case TimelineTrack::Kind::Activation: {
                const bool on = track.ActiveAt(to);
                if (g->switchedOn() != on) g->SetActive(on);
                break;
            }
            case TimelineTrack::Kind::Animation: {
                const int k = track.StateAt(to);
                if (k >= 0 && k != bindings_[i].state) {
                    // Remembered so that the state is played once when its key is reached, not
                    // again on each frame.
                    bindings_[i].state = k;
                    if (Component* anim = ComponentNamed(*g, "Animator"))
                        CallOperation(anim, "Play", track.states[static_cast<size_t>(k)].state);
                } else if (k < 0) {
                    // Back before the first key, the memory is cleared so that reaching the key
                    // again plays its state again.
                    bindings_[i].state = -1;
                }
                Transform& t = g->transform();
                if (auto p = track.PositionAt(to))
                    track.worldSpace ? t.SetPosition(*p) : t.SetLocalPosition(*p);
                if (auto q = track.RotationAt(to))
                    track.worldSpace ? t.SetRotation(*q) : t.SetLocalRotation(*q);
                break;
            }
            case TimelineTrack::Kind::Signal: {
                for (const TimelineSignal& s : track.signals) {
                    // The start is exclusive and the end inclusive, so adjoining steps fire a
                    // signal once: one at 6 s fires in 5.9 to 6.0 and not in 6.0 to 6.1. A step
                    // backwards or of zero length fires none.
                    if (!(s.time > from && s.time <= to) || (seeking && !s.retroactive)) continue;
                    Object* target = g;
                    if (!s.component.empty()) {
                        target = ComponentNamed(*g, s.component);
                        if (!target) {
                            Log::Warning("{}: timeline signal at {} s: {} has no {}",
                                         sceneObject().path(), s.time, g->path(), s.component);
                            continue;
                        }
                    }
                    CallOperation(target, s.method, s.arg);
                    if (!stillOurs()) return;
                }
                break;
            }
        }
        if (!stillOurs()) return;
    }
}

void TimelinePlayer::StandInForNothing() {
    // The warning comes once per component, however often Play is called.
    if (!warnedEmpty_) {
        warnedEmpty_ = true;
        const Scene* scene = sceneObject().scene();
        Log::Warning(
            "{}: object '{}', TimelinePlayer: nothing to play; expected a timeline asset (the "
            "cutscene ends at once)",
            scene && !scene->path.empty() ? scene->path : "(no file)", sceneObject().path());
    }
    // A timeline of 0 s lets Play continue on its normal path, and with wrap mode None the next
    // Update with a positive frame time ends it and fires `stopped`.
    playableAsset = TimelineAsset::Empty();
}

void TimelinePlayer::Play() {
    if (!playableAsset) StandInForNothing();
    if (bound_ && boundAsset_ == playableAsset) {
        // Resuming keeps time and bindings and applies nothing; the next Update goes on from
        // there.
        playing_ = true;  // resume
        return;
    }
    Bind();
    // Set before Apply, because a signal fired there may call Pause or Stop, and setting it
    // afterwards would undo that.
    playing_ = true;
    time_ = std::clamp(time_, 0.0, duration());
    // Signals before a start time set while stopped count as jumped over.
    Apply(-1, time_, time_ > 0);
}

void TimelinePlayer::Play(std::shared_ptr<const TimelineAsset> asset) {
    // The old asset hands over quietly: its tracks leave their end state, no `stopped`.
    if (bound_) Unbind();
    playableAsset = std::move(asset);
    // Unbind resets the time only if the director was bound; a time set while stopped has to be
    // cleared here.
    time_ = 0;
    Play();
}

void TimelinePlayer::Pause() {
    playing_ = false;
}

void TimelinePlayer::Stop() {
    // A paused director is still bound and ends normally; an unbound one does nothing, so
    // `stopped` is not fired a second time.
    if (bound_) End();
}

void TimelinePlayer::Unbind() {
    // The members are copied and cleared first because SetActive may run game code that plays or
    // removes this director. The loop below works on the copies only.
    const auto asset = boundAsset_;
    const auto bindings = bindings_;
    bound_ = false;
    playing_ = false;
    time_ = 0;
    bindings_.clear();
    boundAsset_.reset();
    if (!asset) return;
    for (size_t i = 0; i < asset->tracks.size() && i < bindings.size(); ++i) {
        SceneObject* g = bindings[i].object.get();
        const TimelineTrack& t = asset->tracks[i];
        if (!g || t.kind != TimelineTrack::Kind::Activation) continue;
        switch (t.afterEnd) {
            case ActivationAfterEnd::Leave:
                break;
            case ActivationAfterEnd::Active:
                g->SetActive(true);
                break;
            case ActivationAfterEnd::Inactive:
                g->SetActive(false);
                break;
            case ActivationAfterEnd::Revert:
                g->SetActive(bindings[i].wasActive);
                break;
        }
    }
}

void TimelinePlayer::End() {
    // The end states may destroy this component, so the event is fired only if it still exists.
    // Firing after Unbind lets a listener call Play and start afresh.
    const Ref<TimelinePlayer> self(this);
    Unbind();
    if (self) stopped.Invoke();
}

void TimelinePlayer::Evaluate() {
    if (!playableAsset) return;
    if (!bound_ || boundAsset_ != playableAsset) Bind();
    // The step has zero length, so objects are posed at the current time and no signal fires.
    Apply(time_, time_, true);
}

void TimelinePlayer::set_time(double t) {
    // std::clamp would let a NaN through, and it would then stay in time_.
    if (!std::isfinite(t)) return;
    const double prev = time_;
    time_ = std::clamp(t, 0.0, duration());
    // Going from 2 to 7 fires a signal at 6 only if it is retroactive. While unbound the time is
    // just stored, and Play starts from it.
    if (bound_) Apply(prev, time_, true);
}

void TimelinePlayer::OnCreate() {
    if (playOnAwake && playableAsset) Play();
}

void TimelinePlayer::Update() {
    if (!playing_) return;
    if (!bound_ || boundAsset_ != playableAsset) {
        // The asset was swapped under a running director: the old one stops, the new one starts.
        if (bound_) End();
        Play();
        // Play applies the first moment, and a signal there may already have paused or stopped the
        // director.
        if (!playing_) return;
    }
    const float dt = world().time().frameTime;
    if (!(dt > 0)) return;
    const double d = duration();
    const double prev = time_;
    const double next = prev + dt;
    if (next < d) {
        // Stored before Apply, so that game code called from it reads the new time.
        time_ = next;
        Apply(prev, next, false);
        return;
    }
    switch (extrapolationMode) {
        case DirectorWrapMode::Hold:
            time_ = d;
            // The end is applied once. After that the director stays bound and playing at the last
            // moment, without firing `stopped`.
            if (prev < d) Apply(prev, d, false);
            break;
        case DirectorWrapMode::Loop:
            // Keeps fmod from dividing by zero.
            if (d <= 0) {
                time_ = 0;
                break;
            }
            Apply(prev, d, false);
            if (!bound_) return;
            // With a duration of 12, a step from 11.9 to 12.1 first applies up to 12 and then
            // continues at 0.1. A frame longer than a whole lap still wraps only once.
            time_ = std::fmod(next, d);
            // Forgetting the states lets their keys play again in the new lap; starting from -1
            // below includes signals at 0.
            for (auto& b : bindings_) b.state = -1;
            Apply(-1, time_, false);
            break;
        case DirectorWrapMode::None:
            time_ = d;
            Apply(prev, d, false);
            // A signal in the last step may have stopped the director or swapped its asset; ending
            // here would then hit the wrong run.
            if (bound_ && boundAsset_ == playableAsset) End();
            break;
    }
}

void TimelinePlayer::OnRemove() {
    // Drops the bindings without applying end states or firing `stopped`. Clearing bound_ also
    // makes an Apply still in progress return after its current call.
    bound_ = false;
    playing_ = false;
    bindings_.clear();
}

}  // namespace hc
