/*
 * Turns reported kills into a wanted level and keeps police coming to match it. PersonKilled and
 * VehicleDestroyed correct the live counts and then call UpdateWantedLevel, which may raise the
 * level and start a Generate routine. That routine compares the live counts with the level's entry
 * and spawns what is lacking. Update measures the quiet time and lowers the level. The parts work
 * together through currentWantedLevel and the two live counts, which the routines read afresh
 * after every wait.
 */
#include "city/WantedLevelManager.h"

#include <algorithm>

#include "city/AIBehaviour.h"
#include "city/CopVehicleAI.h"
#include "core/PrefKeys.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/store/SettingsStore.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
#include "missions/GameplayUIHandler.h"
#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveManager.h"
#include "vehicles/DestroyEntity.h"
#include "vehicles/DriveVehicle.h"

namespace hc {

void WantedLevelData::Reflect(TypeBuilder<WantedLevelData>& b) {
    b.Field("level", &WantedLevelData::level)
        .Field("killsRequiredToGainThisLevel", &WantedLevelData::killsRequiredToGainThisLevel)
        .Field("numberOfCopVehicles", &WantedLevelData::numberOfCopVehicles)
        .Field("numberOfCopNpcs", &WantedLevelData::numberOfCopNpcs)
        .Field("coolDownTime", &WantedLevelData::coolDownTime)
        .Field("OnLevelReached", &WantedLevelData::OnLevelReached)
        .Field("OnLevelDropped", &WantedLevelData::OnLevelDropped);
}

void WantedLevelManager::Reflect(TypeBuilder<WantedLevelManager>& b) {
    using W = WantedLevelManager;
    b.Base<Component>()
        .Field("current_level_index", &W::current_level_index)
        .Field("my_level_manager", &W::my_level_manager)
        .Field("my_level", &W::my_level)
        .Field("wantedLevelData", &W::wantedLevelData)
        .Field("maxWantedLevel", &W::maxWantedLevel)
        .Field("maxCopVehiclesInScene", &W::maxCopVehiclesInScene)
        .Field("maxCopNpcsInScene", &W::maxCopNpcsInScene)
        .Field("copGenerationWaitTime", &W::copGenerationWaitTime)
        .Field("copVehicles", &W::copVehicles)
        .Field("copNpc", &W::copNpc)
        .State("currentNumberOfCopVehiclesInScene", &W::currentNumberOfCopVehiclesInScene)
        .State("currentNumberOfCopNpcsInScene", &W::currentNumberOfCopNpcsInScene)
        .State("currentWantedLevel", &W::currentWantedLevel)
        .State("is_cool_down", &W::is_cool_down)
        .State("currentKillCount", &W::currentKillCount)
        .State("coolDownTimer", &W::coolDownTimer)
        .State("counter", &W::counter)
        .Method("UpdateWantedLevel", &W::UpdateWantedLevel)
        .Method("check_level_4", &W::check_level_4)
        .Method("check_cool_down", &W::check_cool_down)
        .Method("SetWantedLevel", &W::SetWantedLevel);
}

void WantedLevelManager::Start() {
    // The saved level replaces whatever value the scene gave this field.
    current_level_index = world().store().GetInt(prefs::kCurrentLevel, 0);
    if (Camera* cam = Camera::Main()) cameraTransform = &cam->transform();
    ui = GameplayUIHandler::Instance();
    // Levels the data does not describe cannot be reached: the highest level is cut to fit.
    if (static_cast<int>(wantedLevelData.size()) < maxWantedLevel)
        Log::Error(
            "{}: WantedLevelManager.wantedLevelData has {} entries, maxWantedLevel {} needs "
            "one per level; the wanted level stops at {}",
            sceneObject().path(), wantedLevelData.size(), maxWantedLevel, TopLevel());
    if (copNpc.empty())
        Log::Error("{}: WantedLevelManager.copNpc is empty: no police officer can be sent",
                   sceneObject().path());
    if (copVehicles.empty())
        Log::Error("{}: WantedLevelManager.copVehicles is empty: no police car can be sent",
                   sceneObject().path());
    ShowStars();
}

// The smaller of the configured limit and the number of entries, never negative: limit 5 with 3
// entries gives 3. Code that raises the level relies on this to stay inside wantedLevelData.
int WantedLevelManager::TopLevel() const {
    return std::max(0, std::min(maxWantedLevel, static_cast<int>(wantedLevelData.size())));
}

// Levels count from 1 and entries from 0. Level 0 has no entry, so callers get null when the hero
// is not wanted.
const WantedLevelData* WantedLevelManager::EntryOf(int level) const {
    if (level < 1 || level > static_cast<int>(wantedLevelData.size())) return nullptr;
    return &wantedLevelData[static_cast<size_t>(level - 1)];
}

int WantedLevelManager::CoolDownOf(int level) const {
    const WantedLevelData* e = EntryOf(level);
    return e ? e->coolDownTime : 0;
}

void WantedLevelManager::ShowStars() {
    // Noted even when there is no HUD, otherwise Update would see a difference and call this again
    // every frame.
    shownLevel_ = currentWantedLevel;
    if (GameplayUIHandler* hud = ui.get()) hud->UpdateWantedLevelStars(currentWantedLevel);
}

void WantedLevelManager::UpdateWantedLevel() {
    if (currentWantedLevel >= TopLevel()) return;
    // The entry at the index of the current level describes the next one. The guard above keeps
    // that index inside the vector.
    const WantedLevelData& e =
        wantedLevelData[static_cast<size_t>(std::max(0, currentWantedLevel))];
    if (currentKillCount < e.killsRequiredToGainThisLevel) {
        ++currentKillCount;
        // Each kill starts the quiet period again.
        if (currentWantedLevel >= 1)
            coolDownTimer = static_cast<float>(CoolDownOf(currentWantedLevel));
        counter = 0;
    }
    // Tested again after counting, so the deciding kill raises the level in the same call. With 3
    // kills required, the first two only count; the third raises the level and the count restarts
    // at 0. One call raises at most one level.
    if (currentKillCount < e.killsRequiredToGainThisLevel) return;
    currentWantedLevel = std::max(0, currentWantedLevel) + 1;
    ShowStars();
    currentKillCount = 0;
    // Routines started for earlier levels go on running; they share the same live counts with this
    // one.
    StartRoutine(Generate());
    const WantedLevelData* reached = EntryOf(currentWantedLevel);
    // coolDownTimer holds the length of the quiet period, while counter holds the time passed in
    // it. The entry cannot be null here, as the new level lies between 1 and TopLevel().
    coolDownTimer = static_cast<float>(reached->coolDownTime);
    reached->OnLevelReached.Invoke();
}

// Unlike a level gained by kills, this invokes neither OnLevelReached nor OnLevelDropped. Lowering
// the level starts no routine, since those already running read the new level by themselves.
void WantedLevelManager::SetWantedLevel(int level) {
    const int was = currentWantedLevel;
    currentWantedLevel = std::clamp(level, 0, TopLevel());
    currentKillCount = 0;
    counter = 0;
    coolDownTimer = static_cast<float>(CoolDownOf(currentWantedLevel));
    ShowStars();
    if (currentWantedLevel > was) StartRoutine(Generate());
}

void WantedLevelManager::Update() {
    if (!playerTransform)
        if (SceneObject* hero = world().FindTagged("Player")) playerTransform = &hero->transform();
    if (!cameraTransform)
        if (Camera* cam = Camera::Main()) cameraTransform = &cam->transform();
    // The mission flow clears the level without telling the HUD.
    if (shownLevel_ != currentWantedLevel) ShowStars();

    if (counter < coolDownTimer) counter += world().time().frameTime;
    if (counter < coolDownTimer) return;
    counter = 0;
    if (currentWantedLevel < 1) return;
    // The next step down waits the cool-down of the level being left.
    coolDownTimer = static_cast<float>(CoolDownOf(currentWantedLevel));
    --currentWantedLevel;
    ShowStars();
    // Entry k describes level k + 1: the entry at the new level is the one just left.
    if (const WantedLevelData* left = EntryOf(currentWantedLevel + 1))
        left->OnLevelDropped.Invoke();
}

// One phase of a round: a spawn every copGenerationWaitTime seconds while the scene holds fewer
// than the current level wants. The scene-wide limit is looked at only on entry.
Routine WantedLevelManager::SpawnPhase(const int* inScene, int sceneLimit,
                                       int WantedLevelData::*wanted,
                                       void (WantedLevelManager::*spawn)()) {
    // The count comes as a pointer because it changes while the routine waits; a copy would go
    // stale. The two member pointers let officers and cars share this loop.
    if (*inScene >= sceneLimit || currentWantedLevel == 0) co_return;
    // The entry is looked up again after each wait, so a changed level takes effect at the next
    // spawn, and a fall to level 0 yields null and ends the phase.
    for (const WantedLevelData* e = EntryOf(currentWantedLevel); e && *inScene < e->*wanted;
         e = EntryOf(currentWantedLevel)) {
        (this->*spawn)();
        // Waits even if the spawn put nothing down, for instance with no hero found yet; the count
        // is then unchanged and the loop tries again.
        co_await WaitSeconds{copGenerationWaitTime};
    }
}

// Round after round for as long as the manager lives (each round is what a fresh routine would
// do: officers, then cars, then a pause).
Routine WantedLevelManager::Generate() {
    for (;;) {
        // Cars wait until the officers' phase has ended. With 2 officers and 1 car wanted, an
        // empty scene gets two officers and then the car, whose driver brings the officer count to
        // 3.
        co_await SpawnPhase(&currentNumberOfCopNpcsInScene, maxCopNpcsInScene,
                            &WantedLevelData::numberOfCopNpcs, &WantedLevelManager::GenerateNPC);
        co_await SpawnPhase(&currentNumberOfCopVehiclesInScene, maxCopVehiclesInScene,
                            &WantedLevelData::numberOfCopVehicles,
                            &WantedLevelManager::GenerateVehicle);
        // At level 0 both phases return at once, and this pause is what keeps the endless loop
        // from spinning.
        co_await WaitSeconds{kRoundPause};
    }
}

static SceneObject* PickTemplate(const std::vector<Ref<SceneObject>>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].get();
}

void WantedLevelManager::GenerateNPC() {
    Transform* hero = playerTransform.get();
    Transform* cam = cameraTransform.get();
    SceneObject* model = PickTemplate(copNpc);
    if (!hero || !cam || !model) return;
    // With the hero at the origin and the camera looking along +z, the officer appears at (0, 5,
    // -20). The view direction is not flattened, so a camera looking down raises the spot.
    const Vec3 at = hero->position() - kDropBehind * cam->forward() + kDropHeight * math::kUp;
    SceneObject* cop = world().Spawn(*model, at, model->transform().rotation());
    cop->SetActive(true);
    if (auto* brain = cop->Get<AIBehaviour>()) brain->agentCurrentState = AgentState::Insane;
    if (auto* seat = cop->Get<DriveVehicle>()) seat->SetEnabled(false);
    officers_.emplace_back(cop);
    ++currentNumberOfCopNpcsInScene;
}

void WantedLevelManager::GenerateVehicle() {
    SceneObject* model = PickTemplate(copVehicles);
    if (!model) return;
    // The car appears at its template's own position and rotation; the hero's place plays no part
    // here.
    SceneObject* car =
        world().Spawn(*model, model->transform().position(), model->transform().rotation());
    car->SetActive(true);
    // The driver is remembered like an officer on foot, so that IsOfficer recognises him when he
    // is killed.
    if (auto* cop = car->Get<CopVehicleAI>())
        if (Transform* driver = cop->driver.get()) officers_.emplace_back(&driver->sceneObject());
    ++currentNumberOfCopVehiclesInScene;
    ++currentNumberOfCopNpcsInScene;  // the car brings its driver
}

bool WantedLevelManager::IsOfficer(const SceneObject& person) {
    // References to removed officers are dropped first, which keeps the list from growing with
    // every spawn and is why this query is not const.
    std::erase_if(officers_, [](const Ref<SceneObject>& r) { return !r; });
    return std::any_of(officers_.begin(), officers_.end(),
                       [&](const Ref<SceneObject>& r) { return r.get() == &person; });
}

// The dead leave the live counts at once, through their remover when they have one (which then
// does not count them again when it takes the body away), else here for the police.
void WantedLevelManager::PersonKilled(SceneObject& person) {
    if (auto* remover = person.Get<DestroyEntity>())
        remover->CountOut();
    else if (IsOfficer(person) && currentNumberOfCopNpcsInScene > 0)
        --currentNumberOfCopNpcsInScene;
    // Any person's death counts as a kill, police or not. It comes after the live count is
    // corrected, so a routine started by it works with the new number.
    UpdateWantedLevel();
}

void WantedLevelManager::VehicleDestroyed(SceneObject& vehicle) {
    // A police car is known by its CopVehicleAI, so no list of spawned cars is needed. The test
    // for a count above zero keeps it from going negative.
    if (auto* remover = vehicle.Get<DestroyEntity>())
        remover->CountOut();
    else if (vehicle.Get<CopVehicleAI>() && currentNumberOfCopVehiclesInScene > 0)
        --currentNumberOfCopVehiclesInScene;
    UpdateWantedLevel();
}

void WantedLevelManager::check_level_4() {
    if (currentWantedLevel < 4 || current_level_index != 4) return;
    My_Level* level = my_level.get();
    if (!level || level->objectives.size() < 2) return;
    if (SceneObject* objective = level->objectives[1].get()) {
        // Switching the objective off first makes the following switch-on a real change even if it
        // was already active.
        objective->SetActive(false);
        objective->SetActive(true);
    }
    world().time().timeScale = 0;
    // check_cool_down does nothing until this is set, so the objective can be completed there only
    // after level 4 was reached.
    is_cool_down = true;
}

void WantedLevelManager::check_cool_down() {
    if (!is_cool_down || current_level_index != 4) return;
    My_Level* level = my_level.get();
    if (!level || level->objectives.size() < 2) return;
    if (SceneObject* objective = level->objectives[1].get())
        if (auto* om = objective->Get<ObjectiveManager>()) om->ObjectiveCompleted();
}

}  // namespace hc
