#pragma once
// How a person reacts to the hero: decided once when the person comes into the scene (aggressive
// or normal, armed or not), then each frame an action from idle, running toward the hero, fists
// or a gun. The state is also written from outside (police spawning, a driver pulled from the
// seat, designer events through UpdateAgentState).
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class IDamageable;
class MeleeCombatSystem;
class WeaponManager;

enum class AgentBehaviour { Aggressive = 0, Normal = 1 };
HC_ENUM_NAMES(AgentBehaviour, {"Aggressive", 0}, {"Normal", 1})

enum class AgentState { Normal = 0, RunTowards = 1, Insane = 2 };
HC_ENUM_NAMES(AgentState, {"Normal", 0}, {"RunTowards", 1}, {"Insane", 2})

class AIBehaviour : public Component {
    HC_TYPE(AIBehaviour)
  public:
    int aggressionProbability = 0;  // chance in tenths (0..10) that the person is aggressive
    int armedProbability = 0;       // chance in tenths (0..10) that an aggressive one has a gun
    AgentBehaviour agentBehaviour = AgentBehaviour::Normal;
    AgentState agentCurrentState = AgentState::Normal;
    Ref<Transform> target;                 // the hero, found on the first frame it exists
    float minDistanceForWeaponAttack = 0;  // metres; also where a chasing person stops walking
    float minDistanceForMeleeAttack = 0;   // metres

    static void Reflect(TypeBuilder<AIBehaviour>& b);
    // The designer values refused: probabilities outside 0..10, negative distances.
    static void CheckValues(const AIBehaviour& a, std::vector<std::string>& faults);

    // Bound to designer events: true → Normal, false → Insane.
    void UpdateAgentState(bool normal);

    // The weapon manager holds a gun slot besides the empty hand.
    bool armed() const;

    // The decision is made here, not in Start: the weapon manager on the same person reads
    // setectRandomWeaponOnStart in its own Start, and every OnCreate of an object runs before
    // any Start of it, whatever the order of its components.
    void OnCreate() override;
    void Start() override;
    void Update() override;

  private:
    Ref<MeleeCombatSystem> meleeCombat;
    Ref<WeaponManager> weaponManager;

    void Normal();
    void RunTowards();
    void MeleeAttack();
    void WeaponAttack();
    // Punch input off or on, and the empty hand shown.
    void FistsOnly(bool punch);
    // The person's own health ran out: weapons away, no more punches.
    bool Dead() const;
    // The person's health, looked up once (asked every frame): the component and its interface.
    mutable Ref<Component> healthOwner_;
    mutable IDamageable* health_ = nullptr;
};

}  // namespace hc
