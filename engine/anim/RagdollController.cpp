#include "engine/anim/RagdollController.h"

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/Time.h"

namespace hc {

void RagdollController::Reflect(TypeBuilder<RagdollController>& b) {
    b.Base<Component>()
        .Field("totalMass", &RagdollController::totalMass)
        .Field("limbRadius", &RagdollController::limbRadius)
        .Field("torsoRadius", &RagdollController::torsoRadius)
        .Method("Release", &RagdollController::Release);
}

namespace {
// The parts: a bone, the bone its body reaches to (the far end), the parent part, and whether
// the part is torso-thick. Joints sit at each part's bone.
struct PartDef {
    HumanBone bone, end;
    int parent;
    bool torso;
};
const PartDef kParts[] = {
    {HumanBone::Hips, HumanBone::Spine, -1, true},
    {HumanBone::Chest, HumanBone::Neck, 0, true},
    {HumanBone::Head, HumanBone::Head, 1, true},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, 1, false},
    {HumanBone::LeftLowerArm, HumanBone::LeftHand, 3, false},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, 1, false},
    {HumanBone::RightLowerArm, HumanBone::RightHand, 5, false},
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, 0, false},
    {HumanBone::LeftLowerLeg, HumanBone::LeftFoot, 7, false},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, 0, false},
    {HumanBone::RightLowerLeg, HumanBone::RightFoot, 9, false},
};

Transform* FindBone(Transform& root, HumanBone b) {
    const std::string name(HumanBoneName(b));
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->sceneObject().name == name) return t;
        for (Transform* c : t->children()) stack.push_back(c);
    }
    return nullptr;
}
}  // namespace

void RagdollController::Start() {
    Build();
}

void RagdollController::Build() {
    if (built_) return;
    built_ = true;
    PhysicsWorld& pw = PhysicsSystem::Of(world()).world();
    // Hits on a part count as hits on the character's own collider (damage finds its owner).
    uint64_t user = 0;
    if (auto* own = Get<Collider>()) user = PhysicsSystem::UserOf(*own);
    // The parts sit inside the character's own capsule: a walking (dynamic) body would be
    // pushed about by them, so the two never collide.
    int group = 0;
    if (auto* own = Get<RigidBody>(); own && own->bodyId() != kNoId) {
        group = static_cast<int>(own->bodyId()) + 1;
        pw.SetCollisionGroup(own->bodyId(), group);
    }
    const float partMass = totalMass / static_cast<float>(std::size(kParts));
    std::vector<BodyId> ids;
    for (const PartDef& d : kParts) {
        Transform* bone = FindBone(transform(), d.bone);
        Transform* end = FindBone(transform(), d.end);
        if (!bone || !end || (d.parent >= 0 && ids[static_cast<size_t>(d.parent)] == kNoId)) {
            ids.push_back(kNoId);
            continue;
        }
        BodyDesc bd;
        bd.pose = {bone->position(), bone->rotation()};
        bd.mass = partMass;
        bd.isKinematic = true;
        bd.angularDrag = 0.3f;
        bd.user = user;
        BodyId id = pw.CreateBody(bd);
        pw.SetCollisionGroup(id, group);
        ColliderDesc cd;
        cd.shape = ColliderShape::Sphere;
        float radius = d.torso ? torsoRadius : limbRadius;
        Vec3 toEnd = glm::inverse(bone->rotation()) * (end->position() - bone->position());
        float length = math::Magnitude(toEnd);
        if (length > 2 * radius) {
            cd.shape = ColliderShape::Capsule;
            // The capsule runs along whichever local axis points to the part's far end.
            Vec3 a = glm::abs(toEnd);
            int axis = a.x > a.y && a.x > a.z ? 0 : (a.y > a.z ? 1 : 2);
            cd.direction = static_cast<CapsuleDirection>(axis);
            cd.height = length;
        }
        cd.radius = radius;
        cd.center = toEnd * 0.5f;
        cd.layer = sceneObject().layer;
        cd.user = user;
        pw.AddCollider(id, cd);
        ragdoll_.AddBody(pw, id);
        if (d.parent >= 0) {
            BodyId parent = ids[static_cast<size_t>(d.parent)];
            Transform* parentBone = parts_.back().bone.get();
            Vec3 axis = math::Normalize(bone->position() -
                                        (parentBone ? parentBone->position() : bone->position()));
            if (axis == Vec3{0}) axis = math::kUp;
            ragdoll_.AddConeTwist(pw, parent, id, bone->position(), axis, 45, 45, 30);
        }
        parts_.push_back({Ref<Transform>(bone), id});
        ids.push_back(id);
    }
    if (parts_.empty())
        Log::Warning("Ragdoll on '{}' found no humanoid skeleton", sceneObject().path());
}

void RagdollController::PhysicsStep() {
    if (ragdoll_.Released()) return;
    // Alive: the parts follow the animated bones, so that at release they carry the motion.
    PhysicsWorld& pw = PhysicsSystem::Of(world()).world();
    for (const PartBody& p : parts_)
        if (Transform* b = p.bone.get()) pw.MovePose(p.body, {b->position(), b->rotation()});
}

bool RagdollController::atRest() const {
    PhysicsSystem* s = world().GetSystem<PhysicsSystem>();
    return s && ragdoll_.AtRest(s->world());
}

void RagdollController::AfterUpdate() {
    if (!ragdoll_.Released()) return;
    PhysicsWorld& pw = PhysicsSystem::Of(world()).world();
    // Asleep, the parts do not move: the bones already hold their poses.
    if (ragdoll_.AtRest(pw)) return;
    ragdoll_.Settle(pw, Time::frameTime());
    // Parents before children: each bone takes its part's pose in world space.
    for (const PartBody& p : parts_)
        if (Transform* b = p.bone.get()) {
            Pose pose = pw.GetPose(p.body);
            b->SetPositionAndRotation(pose.position, pose.rotation);
        }
}

void RagdollController::Release() {
    if (ragdoll_.Released()) return;
    if (!built_) Build();
    if (auto* anim = Get<Animator>()) anim->SetEnabled(false);
    for (Collider* c : sceneObject().GetAll<Collider>()) c->SetEnabled(false);
    if (auto* rb = Get<RigidBody>()) rb->SetKinematic(true);
    ragdoll_.Release(PhysicsSystem::Of(world()).world());
}

void RagdollController::Clear() {
    if (PhysicsSystem* s = world().GetSystem<PhysicsSystem>())
        for (const PartBody& p : parts_) s->world().DestroyBody(p.body);
    parts_.clear();
    ragdoll_ = Ragdoll{};
    built_ = false;
}

void RagdollController::OnSwitchOff() {
    Clear();
}

}  // namespace hc
