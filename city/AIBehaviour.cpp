/*
 * Chooses each frame between empty hands, punching and holding a gun, from the person's character,
 * state and distance to the hero. OnCreate rolls the character once, Start reports bad values, and
 * Update runs the state machine, whose actions only set the punch input and the weapon slot.
 * Walking is done by AIAgent, which reads the behaviour, state and weapon distance kept here, so a
 * change to them alters movement as well.
 */
#include "city/AIBehaviour.h"

#include "core/IDamageable.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Random.h"
#include "engine/world/World.h"
#include "player/MeleeCombatSystem.h"
#include "vehicles/AIContoller.h"
#include "weapons/WeaponManager.h"

namespace hc {

void AIBehaviour::Reflect(TypeBuilder<AIBehaviour>& b) {
    b.Check(&AIBehaviour::CheckValues);
    b.Base<Component>()
        .Field("aggressionProbability", &AIBehaviour::aggressionProbability)
        .Field("armedProbability", &AIBehaviour::armedProbability)
        .Field("agentBehaviour", &AIBehaviour::agentBehaviour)
        .Field("agentCurrentState", &AIBehaviour::agentCurrentState)
        .Field("target", &AIBehaviour::target)
        .Field("minDistanceForWeaponAttack", &AIBehaviour::minDistanceForWeaponAttack)
        .Field("minDistanceForMeleeAttack", &AIBehaviour::minDistanceForMeleeAttack)
        .State("meleeCombat", &AIBehaviour::meleeCombat)
        .State("weaponManager", &AIBehaviour::weaponManager)
        .Method("UpdateAgentState", &AIBehaviour::UpdateAgentState);
}

// Shared by the type's check in Reflect and by Start, so both report the same faults. Nothing is
// corrected: the values stay as they were set.
void AIBehaviour::CheckValues(const AIBehaviour& a, std::vector<std::string>& faults) {
    auto chance = [&](const char* name, int v) {
        if (v < 0 || v > 10)
            faults.push_back(std::string(name) + " " + std::to_string(v) +
                             " is not a chance in tenths (0..10)");
    };
    chance("aggressionProbability", a.aggressionProbability);
    chance("armedProbability", a.armedProbability);
    auto distance = [&](const char* name, float v) {
        // The negated comparison catches NaN too.
        if (!(v >= 0))
            faults.push_back(std::string(name) + " " + std::to_string(v) +
                             " is not a distance (0 or more)");
    };
    distance("minDistanceForWeaponAttack", a.minDistanceForWeaponAttack);
    distance("minDistanceForMeleeAttack", a.minDistanceForMeleeAttack);
}

void AIBehaviour::OnCreate() {
    meleeCombat = Get<MeleeCombatSystem>();
    weaponManager = Get<WeaponManager>();
    bool gun = false;
    RandomGenerator& random = TrafficRandom(world());
    // With a probability of 3 the rolls 0, 1 and 2 make the person aggressive. Both outcomes
    // overwrite agentBehaviour, so a value set earlier is lost. The gun roll is drawn only for
    // aggressive people, so how many numbers are taken from the generator depends on the first
    // roll.
    if (random.Range(0, 10) < aggressionProbability) {
        agentBehaviour = AgentBehaviour::Aggressive;
        gun = random.Range(0, 10) < armedProbability;
    } else {
        agentBehaviour = AgentBehaviour::Normal;
    }
    if (WeaponManager* wm = weaponManager.get()) wm->setectRandomWeaponOnStart = gun;
}

void AIBehaviour::Start() {
    std::vector<std::string> faults;
    CheckValues(*this, faults);
    for (const std::string& f : faults) Log::Warning("{}: AIBehaviour.{}", sceneObject().path(), f);
    // Components added after the object woke are picked up here.
    if (!meleeCombat) meleeCombat = Get<MeleeCombatSystem>();
    if (!weaponManager) weaponManager = Get<WeaponManager>();
}

// Never sets RunTowards directly: an aggressive person made Insane passes into it through Update
// when the hero is out of reach.
void AIBehaviour::UpdateAgentState(bool normal) {
    agentCurrentState = normal ? AgentState::Normal : AgentState::Insane;
}

bool AIBehaviour::armed() const {
    const WeaponManager* wm = weaponManager.get();
    return wm && wm->equippedWeapons.size() >= 2;
}

// health_ is a plain pointer and is used only while healthOwner_ refers to the same component;
// once that reference is empty, both are looked up again. A person without an IDamageable
// component never counts as dead, and the lookup repeats on each call.
bool AIBehaviour::Dead() const {
    if (!healthOwner_) {
        health_ = Get<IDamageable>();
        healthOwner_ = dynamic_cast<Component*>(health_);
        if (!healthOwner_) health_ = nullptr;
    }
    return health_ && health_->GetCurrentHealth() <= 0;
}

void AIBehaviour::Update() {
    if (Dead()) {
        // A body on the ground neither shoots nor punches.
        Normal();
        // Normal has to run first: it clears the punch input and the weapon slot, which this
        // component will not touch again once disabled.
        SetEnabled(false);
        return;
    }
    if (!target)
        if (SceneObject* hero = world().FindTagged("Player")) target = &hero->transform();
    const Transform* hero = target.get();
    if (!hero) {
        Normal();
        return;
    }
    const float d = math::Distance(transform().position(), hero->position());
    // Distance plays no part for these people and their state is not changed here. Both calls just
    // empty the hands; AIAgent moves them away from the hero, walking in the Normal state and
    // running otherwise.
    if (agentBehaviour == AgentBehaviour::Normal) {
        if (agentCurrentState == AgentState::Normal)
            Normal();
        else
            RunTowards();
        return;
    }
    // A changed state is acted on in the next frame. With distances 2 and 10, an unarmed person at
    // 8 m keeps running, turns Insane below 2 m and punches one frame later; an armed one turns
    // Insane at 8 m and draws in the next frame.
    switch (agentCurrentState) {
        case AgentState::Insane:
            // Tested before the gun, so an armed person this close punches as well.
            if (d < minDistanceForMeleeAttack)
                MeleeAttack();
            else if (d < minDistanceForWeaponAttack && armed())
                WeaponAttack();
            else
                agentCurrentState = AgentState::RunTowards;
            break;
        case AgentState::RunTowards:
            if (d > minDistanceForWeaponAttack) {
                RunTowards();
            } else if (d < minDistanceForMeleeAttack) {
                agentCurrentState = AgentState::Insane;
            } else if (d < minDistanceForWeaponAttack) {
                if (armed()) agentCurrentState = AgentState::Insane;
                RunTowards();
            }
            break;
        // No case leads out of Normal; that takes UpdateAgentState(false) or another write from
        // outside.
        case AgentState::Normal:
            Normal();
            break;
    }
}

// The index is set before Switch, which takes no argument. Either component may be missing, and
// the other is still handled.
void AIBehaviour::FistsOnly(bool punch) {
    if (MeleeCombatSystem* melee = meleeCombat.get()) melee->SetMeleeAttackInput(punch);
    if (WeaponManager* wm = weaponManager.get()) {
        wm->index = 0;
        wm->Switch();
    }
}

void AIBehaviour::Normal() {
    FistsOnly(false);
}

void AIBehaviour::RunTowards() {
    FistsOnly(false);
}

void AIBehaviour::MeleeAttack() {
    FistsOnly(true);
}

// Stops punching and brings out slot 1. The index test makes the switch happen once, not on every
// frame of the attack, and leaves another slot already in hand alone.
void AIBehaviour::WeaponAttack() {
    if (MeleeCombatSystem* melee = meleeCombat.get()) melee->SetMeleeAttackInput(false);
    WeaponManager* wm = weaponManager.get();
    if (wm && wm->index == 0) {
        wm->index = 1;
        wm->Switch();
    }
}

}  // namespace hc
