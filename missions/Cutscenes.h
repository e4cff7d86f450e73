#pragma once
// Cutscenes: timeline assets played on the scene's timeline player, with letterbox bars,
// subtitles and a skip to the end. TimelineManager is the play scene's cutscene player;
// TimelineController starts one (by list value or its own asset) and wires the skip button;
// TimelineEvents fires designer events while a cutscene object is on; TimelineHandler hands a
// character's animator to the timeline and back.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Widgets.h"

namespace hc {

enum class Cutscene { Intro = 0 };
HC_ENUM_NAMES(Cutscene, {"Intro", 0})

class TimelineManager : public Component {
    HC_TYPE(TimelineManager)
  public:
    static constexpr double kManagerSkipLead = 0.1;  // seconds before the end a skip lands

    Ref<TimelinePlayer> playableDirector;
    std::vector<std::shared_ptr<const TimelineAsset>> Custscens;
    Cutscene CurrentCutscene = Cutscene::Intro;
    Ref<SceneObject> AllCutscenesAssets;
    Ref<Animator> CinematicBars;
    Ref<SceneObject> Subtitles;

    static void Reflect(TypeBuilder<TimelineManager>& b);
    static TimelineManager* Instance();

    void PlayFromTimelines(Cutscene c);
    void PlayFromTimelines(int index);
    void PlayIndex(int index) { PlayFromTimelines(index); }
    void SkipCutscene();
    void SetAllTimeLineAssets();

    void OnCreate() override;
    void OnRemove() override;

  private:
    static Ref<TimelineManager> _Instance;
};

class TimelineController : public Component {
    HC_TYPE(TimelineController)
  public:
    static constexpr double kControllerSkipLead = 0.2;

    Cutscene cutscene = Cutscene::Intro;  // "Cutscene" in scenes
    std::shared_ptr<const TimelineAsset> OverideThisTimeline;
    Ref<Button> SkipButton;

    static void Reflect(TypeBuilder<TimelineController>& b);

    void Play();
    void PlayThisTimeline(TimelinePlayer* playable);
    void SkipCutscene();

  private:
    Ref<TimelinePlayer> playableDirector;
    int skipListener_ = 0;
};

class TimelineEvents : public Component {
    HC_TYPE(TimelineEvents)
  public:
    Event OnTimelineStart;
    Event OnTimelineEnd;
    static void Reflect(TypeBuilder<TimelineEvents>& b);
    void OnSwitchOn() override;
    void OnSwitchOff() override;
};

class TimelineHandler : public Component {
    HC_TYPE(TimelineHandler)
  public:
    std::shared_ptr<const hc::AnimatorController> AnimatorController;  // the normal controller
    static void Reflect(TypeBuilder<TimelineHandler>& b);
    void IsTimeLine(bool timeline);
    void OnCreate() override;

  private:
    Ref<Animator> animator_;
};

// Shows `target` while the animator on this object is in `stateName` (letterbox bars, the
// dialogue box), hides it otherwise.
class AnimatorStateView : public Component {
    HC_TYPE(AnimatorStateView)
  public:
    std::string stateName;
    Ref<SceneObject> target;
    static void Reflect(TypeBuilder<AnimatorStateView>& b);
    void AfterUpdate() override;
};

}  // namespace hc
