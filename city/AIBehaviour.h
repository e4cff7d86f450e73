#pragma once
// How a person reacts to the hero: decided once at start (aggressive or normal, armed or not),
// then each frame an action from idle, running toward the hero, fists or a gun.
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class MeleeCombatSystem;
class WeaponManager;

enum class AgentBehaviour { Aggressive = 0, Normal = 1 };
HC_ENUM_NAMES(AgentBehaviour, {"Aggressive", 0}, {"Normal", 1})

enum class AgentState { Normal = 0, RunTowards = 1, Insane = 2 };
HC_ENUM_NAMES(AgentState, {"Normal", 0}, {"RunTowards", 1}, {"Insane", 2})

class AIBehaviour : public Component {
    HC_TYPE(AIBehaviour)
  public:
    int aggressionProbability = 0;  // chance in tenths that the person is aggressive
    int armedProbability = 0;       // chance in tenths that an aggressive person carries a gun
    AgentBehaviour agentBehaviour = AgentBehaviour::Normal;
    AgentState agentCurrentState = AgentState::Normal;
    Ref<Transform> target;                 // the hero, found on the first frame it exists
    float minDistanceForWeaponAttack = 0;  // metres; also where a chasing person stops walking
    float minDistanceForMeleeAttack = 0;   // metres

    static void Reflect(TypeBuilder<AIBehaviour>& b);

    // Bound to designer events: true → Normal, false → Insane.
    void UpdateAgentState(bool normal);

  private:
    Ref<MeleeCombatSystem> meleeCombat;
    Ref<WeaponManager> weaponManager;
};

}  // namespace hc
