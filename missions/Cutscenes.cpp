/*
 * Plays timeline assets on a timeline player and ties subtitles, letterbox bars and character
 * animators to them. A controller either asks the shared manager for an entry of its list or plays
 * its own asset directly on a player it is given. A skip does not stop playback: it moves the time
 * to just before the end and leaves the rest to the player. The manager holds the subtitles
 * object, but TimelineEvents switches it as its own object goes on and off.
 */
#include "missions/Cutscenes.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

Ref<TimelineManager> TimelineManager::_Instance;

// PlayFromTimelines is bound through PlayIndex because the method itself is overloaded, and its
// bare address would not say which overload is meant.
void TimelineManager::Reflect(TypeBuilder<TimelineManager>& b) {
    b.Base<Component>()
        .Field("playableDirector", &TimelineManager::playableDirector)
        .Field("Custscens", &TimelineManager::Custscens)
        .Field("CurrentCutscene", &TimelineManager::CurrentCutscene)
        .Field("AllCutscenesAssets", &TimelineManager::AllCutscenesAssets)
        .Field("CinematicBars", &TimelineManager::CinematicBars)
        .Field("Subtitles", &TimelineManager::Subtitles)
        .Method("PlayFromTimelines", &TimelineManager::PlayIndex)
        .Method("SkipCutscene", &TimelineManager::SkipCutscene)
        .Method("SetAllTimeLineAssets", &TimelineManager::SetAllTimeLineAssets);
}

// A search that finds nothing leaves the cache empty, so the next call searches again. Callers can
// therefore come before the manager's OnCreate and must handle null.
TimelineManager* TimelineManager::Instance() {
    if (TimelineManager* m = _Instance.get()) return m;
    _Instance = FindFirst<TimelineManager>();
    return _Instance.get();
}

void TimelineManager::OnCreate() {
    if (!_Instance.get()) _Instance = this;
}

// Only the instance in the cache clears it, so removing a second manager does not cut off the one
// in use.
void TimelineManager::OnRemove() {
    if (_Instance.get() == this) _Instance = {};
}

void TimelineManager::PlayFromTimelines(Cutscene c) {
    CurrentCutscene = c;
    PlayFromTimelines(static_cast<int>(c));
}

void TimelineManager::PlayFromTimelines(int index) {
    TimelinePlayer* director = playableDirector.get();
    const int count = static_cast<int>(Custscens.size());
    // An index past the end plays the last asset: with 3 assets, index 5 becomes 2. An empty list
    // gives -1 and a negative index stays negative; both reach Play as null. The count is made
    // signed first, since 0 - 1 in size_t would wrap to a huge value.
    const int i = std::min(index, count - 1);
    if (!director) {
        Log::Warning("TimelineManager '{}': cutscene {} cannot play; expected a timeline player",
                     sceneObject().path(), index);
        return;
    }
    // No asset for this entry: the director warns and ends at once, so the story goes on.
    director->Play(i < 0 ? nullptr : Custscens[static_cast<size_t>(i)]);
}

void TimelineManager::SkipCutscene() {
    // A 10 s timeline jumps to 9.9 s. The bars' exit below runs even when there is no player.
    if (TimelinePlayer* d = playableDirector.get()) d->set_time(d->duration() - kManagerSkipLead);
    if (Animator* bars = CinematicBars.get()) bars->Play("CinematicBarsOut");
}

void TimelineManager::SetAllTimeLineAssets() {
    SceneObject* all = AllCutscenesAssets.get();
    if (!all) return;
    for (Transform* child : all->transform().children()) child->sceneObject().SetActive(false);
}

void TimelineController::Reflect(TypeBuilder<TimelineController>& b) {
    b.Base<Component>()
        .Field("Cutscene", &TimelineController::cutscene)
        .Field("OverideThisTimeline", &TimelineController::OverideThisTimeline)
        .Field("SkipButton", &TimelineController::SkipButton)
        .Method("Play", &TimelineController::Play)
        .Method("PlayThisTimeline", &TimelineController::PlayThisTimeline)
        .Method("SkipCutscene", &TimelineController::SkipCutscene);
}

void TimelineController::Play() {
    if (TimelineManager* m = TimelineManager::Instance())
        m->PlayFromTimelines(cutscene);
    else
        Log::Warning("TimelineController '{}': the scene has no TimelineManager",
                     sceneObject().path());
}

// Playback starts before the button is wired, so a missing skip button costs the skip but not the
// cutscene. The player is remembered because SkipCutscene acts on it; before the first call here a
// skip does nothing.
void TimelineController::PlayThisTimeline(TimelinePlayer* playable) {
    if (!playable) {
        Log::Warning("TimelineController '{}': expected a timeline player to play on",
                     sceneObject().path());
        return;
    }
    playable->Play(OverideThisTimeline);
    playableDirector = playable;
    Button* skip = SkipButton.get();
    if (!skip) {
        Log::Error("NoSkipButtton");
        return;
    }
    // Removes every listener on the button, including those of other components, so that repeated
    // plays do not stack up skips.
    skip->onClick.ClearListeners();
    // The listener holds a Ref instead of a raw this: the button can outlive the controller, and a
    // click after that must find null.
    Ref<TimelineController> self = this;
    skipListener_ = skip->onClick.Listen([self] {
        if (TimelineController* c = self.get()) c->SkipCutscene();
    });
}

void TimelineController::SkipCutscene() {
    if (TimelinePlayer* d = playableDirector.get())
        d->set_time(d->duration() - kControllerSkipLead);
}

void TimelineEvents::Reflect(TypeBuilder<TimelineEvents>& b) {
    b.Base<Component>()
        .Field("OnTimelineStart", &TimelineEvents::OnTimelineStart)
        .Field("OnTimelineEnd", &TimelineEvents::OnTimelineEnd);
}

void TimelineEvents::OnSwitchOn() {
    if (TimelineManager* m = TimelineManager::Instance())
        if (SceneObject* s = m->Subtitles.get()) s->SetActive(true);
    OnTimelineStart.Invoke();
}

void TimelineEvents::OnSwitchOff() {
    if (TimelineManager* m = TimelineManager::Instance())
        if (SceneObject* s = m->Subtitles.get()) s->SetActive(false);
    OnTimelineEnd.Invoke();
}

void TimelineHandler::Reflect(TypeBuilder<TimelineHandler>& b) {
    b.Base<Component>()
        .Field("AnimatorController", &TimelineHandler::AnimatorController)
        .Method("IsTimeLine", &TimelineHandler::IsTimeLine);
}

void TimelineHandler::OnCreate() {
    animator_ = sceneObject().Get<Animator>();
}

void TimelineHandler::IsTimeLine(bool timeline) {
    // On an inactive object neither direction has an effect: the controller is neither taken away
    // nor put back.
    if (!sceneObject().activeInScene()) return;
    Animator* a = animator_.get();
    if (!a) return;
    if (timeline) {
        a->SetController(nullptr);
        Log::Info("Null Animator");
    } else {
        a->SetController(AnimatorController);
    }
}

void AnimatorStateView::Reflect(TypeBuilder<AnimatorStateView>& b) {
    b.Base<Component>()
        .Field("stateName", &AnimatorStateView::stateName)
        .Field("target", &AnimatorStateView::target);
}

void AnimatorStateView::AfterUpdate() {
    Animator* a = sceneObject().Get<Animator>();
    SceneObject* t = target.get();
    if (!a || !t) return;
    const bool on = a->CurrentState(0).name == stateName;
    // Switches the target only when its state differs, so SetActive is not called every frame.
    if (t->switchedOn() != on) t->SetActive(on);
}

}  // namespace hc
