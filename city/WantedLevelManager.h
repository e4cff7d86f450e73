#pragma once
// The city's memory of the hero's crimes: kills raise the wanted level star by star, each new
// level starts a routine that brings police officers and police cars, and a quiet period lowers
// it again one star at a time.
#include <vector>

#include "core/KillReport.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/routine/Routine.h"

namespace hc {

class GameplayUIHandler;
class My_Level;
class My_Level_Manager;

// Entry k describes wanted level k + 1.
struct WantedLevelData {
    int level = 0;                         // label only
    int killsRequiredToGainThisLevel = 0;  // kills needed at level k to reach level k + 1
    int numberOfCopVehicles = 0;           // police cars wanted in the scene at this level
    int numberOfCopNpcs = 0;               // police officers wanted in the scene at this level
    int coolDownTime = 0;                  // seconds without kills before this level falls back
    Event OnLevelReached;
    Event OnLevelDropped;
    static void Reflect(TypeBuilder<WantedLevelData>& b);
};

class WantedLevelManager : public Component, public IKillReport {
    HC_TYPE(WantedLevelManager)
  public:
    // A spawning round waits this long before the next one begins.
    static constexpr float kRoundPause = 10;
    // Where an officer is dropped: this far behind the camera's view, this high above the hero.
    static constexpr float kDropBehind = 20;
    static constexpr float kDropHeight = 5;

    int current_level_index = 0;  // the mission level played (saved key "CurrentLevel")
    Ref<My_Level_Manager> my_level_manager;
    Ref<My_Level> my_level;
    std::vector<WantedLevelData> wantedLevelData;
    int maxWantedLevel = 0;
    int maxCopVehiclesInScene = 0;
    int maxCopNpcsInScene = 0;
    float copGenerationWaitTime = 0;            // seconds between two spawns
    std::vector<Ref<SceneObject>> copVehicles;  // police car templates
    std::vector<Ref<SceneObject>> copNpc;       // police officer templates
    int currentNumberOfCopVehiclesInScene = 0;
    int currentNumberOfCopNpcsInScene = 0;
    int currentWantedLevel = 0;
    bool is_cool_down = false;

    static void Reflect(TypeBuilder<WantedLevelManager>& b);

    // Records one kill.
    void UpdateWantedLevel();
    // Mission hooks of the mission with index 4, bound to its events.
    void check_level_4();
    void check_cool_down();
    // Sets the level directly (the debug console), within 0 … the highest level.
    void SetWantedLevel(int level);

    void PersonKilled(SceneObject& person) override;
    void VehicleDestroyed(SceneObject& vehicle) override;

    void Start() override;
    void Update() override;

    int killCount() const { return currentKillCount; }
    float coolDownLength() const { return coolDownTimer; }

  private:
    Routine Generate();
    Routine SpawnPhase(const int* inScene, int sceneLimit, int WantedLevelData::*wanted,
                       void (WantedLevelManager::*spawn)());
    void GenerateNPC();
    void GenerateVehicle();
    // The highest level the data can describe.
    int TopLevel() const;
    int CoolDownOf(int level) const;
    const WantedLevelData* EntryOf(int level) const;
    void ShowStars();
    bool IsOfficer(const SceneObject& person);

    int currentKillCount = 0;
    float coolDownTimer = 0;
    float counter = 0;
    Ref<Transform> playerTransform;
    Ref<Transform> cameraTransform;
    Ref<GameplayUIHandler> ui;

    int shownLevel_ = -1;                     // the level the HUD shows
    std::vector<Ref<SceneObject>> officers_;  // officers spawned here, drivers included
};

}  // namespace hc
