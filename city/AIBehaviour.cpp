#include "city/AIBehaviour.h"

#include "engine/reflect/TypeBuilder.h"
#include "player/MeleeCombatSystem.h"
#include "weapons/WeaponManager.h"

namespace hc {

void AIBehaviour::Reflect(TypeBuilder<AIBehaviour>& b) {
    b.Base<Component>()
        .Field("aggressionProbability", &AIBehaviour::aggressionProbability)
        .Field("armedProbability", &AIBehaviour::armedProbability)
        .Field("agentBehaviour", &AIBehaviour::agentBehaviour)
        .Field("agentCurrentState", &AIBehaviour::agentCurrentState)
        .Field("target", &AIBehaviour::target)
        .Field("minDistanceForWeaponAttack", &AIBehaviour::minDistanceForWeaponAttack)
        .Field("minDistanceForMeleeAttack", &AIBehaviour::minDistanceForMeleeAttack)
        .Method("UpdateAgentState", &AIBehaviour::UpdateAgentState);
}

void AIBehaviour::UpdateAgentState(bool normal) {
    agentCurrentState = normal ? AgentState::Normal : AgentState::Insane;
}

}  // namespace hc
