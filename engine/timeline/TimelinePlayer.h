#pragma once
// Plays a timeline asset on the scene: binds each track to its object when playing starts and
// applies the tracks at the playhead every frame. The playhead runs on scaled time, so a time
// scale of 0 holds it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelineAsset.h"

namespace hc {

template <>
struct AssetTraits<TimelineAsset> {
    static std::shared_ptr<const TimelineAsset> Load(const std::string& path, std::string& error) {
        return TimelineAsset::Load(path, &error);
    }
    // A cutscene whose file is missing is skipped and the game plays on; a broken file stays a
    // load error, as every other broken content file.
    static constexpr const char* kWithout =
        "expected a timeline file (the cutscene is skipped as if it had ended)";
    static std::shared_ptr<const TimelineAsset> StandIn(const std::string& path,
                                                        const std::string& fullPath) {
        std::error_code ec;
        if (std::filesystem::exists(fullPath, ec)) return nullptr;
        return TimelineAsset::Empty(path);
    }
    static std::string StandInPath(const TimelineAsset& a) { return a.standInFor; }
};

// What happens when the playhead reaches the end: Hold keeps playing on the last moment,
// Loop starts over, None stops (and raises `stopped`).
enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };
HC_ENUM_NAMES(DirectorWrapMode, {"Hold", 0}, {"Loop", 1}, {"None", 2})

enum class PlayState { Paused = 0, Playing = 1 };

class TimelinePlayer : public Component {
    HC_TYPE(TimelinePlayer)
  public:
    std::shared_ptr<const TimelineAsset> playableAsset;
    bool playOnAwake = true;
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    // Raised when playing stops: Stop(), or the end with extrapolationMode None.
    Event stopped;

    static void Reflect(TypeBuilder<TimelinePlayer>& b);

    // Plays from the current time (binding the tracks first when stopped). Without an asset it
    // warns once and plays an empty one, which ends (raising `stopped`) in the next frame, so
    // whatever waits for the end goes on.
    void Play();
    // Makes `asset` the playable asset and plays it from the start (empty: as Play above).
    void Play(std::shared_ptr<const TimelineAsset> asset);
    // Holds the playhead where it is; Play goes on from there.
    void Pause();
    // Stops: tracks leave their after-end state, time goes back to 0, `stopped` is raised.
    // Nothing happens when not playing or paused.
    void Stop();
    // Applies the tracks at the current time without moving the playhead.
    void Evaluate();

    // Playhead in seconds. Setting it while playing or paused applies the tracks at once at the
    // new time (clamped to 0..duration); signals jumped over fire only when retroactive.
    double time() const { return time_; }
    void set_time(double t);
    // Length of the playable asset in seconds; 0 without one.
    double duration() const { return playableAsset ? playableAsset->duration : 0; }
    PlayState state() const { return playing_ ? PlayState::Playing : PlayState::Paused; }
    // True between Play and Stop (paused included).
    bool isBound() const { return bound_; }

    void OnCreate() override;
    void Update() override;
    void OnRemove() override;

  private:
    void Bind();
    void Apply(double from, double to, bool seeking);
    // Leaves the tracks in their after-end state and forgets the bindings; time back to 0.
    void Unbind();
    // Unbind, then raise `stopped`.
    void End();
    SceneObject* Resolve(const std::string& path) const;
    // Without an asset: the once-only warning and an empty stand-in to play.
    void StandInForNothing();

    struct Binding {
        Ref<SceneObject> object;
        bool wasActive = false;  // before playing (for "revert")
        int state = -1;          // last animation state key applied
    };
    std::vector<Binding> bindings_;
    std::shared_ptr<const TimelineAsset> boundAsset_;
    double time_ = 0;
    bool playing_ = false;
    bool bound_ = false;
    bool warnedEmpty_ = false;
};

// Registers TimelinePlayer with the type registry (idempotent).
void RegisterTimelineComponents();

}  // namespace hc
