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
    FindParts();
}

void RagdollController::FindParts() {
    if (found_) return;
    found_ = true;
    std::vector<int> at;  // kParts index -> parts_ index, -1 when that part is missing
    for (const PartDef& d : kParts) {
        Transform* bone = FindBone(transform(), d.bone);
        Transform* end = FindBone(transform(), d.end);
        const int parent = d.parent >= 0 ? at[static_cast<size_t>(d.parent)] : -1;
        if (!bone || !end || (d.parent >= 0 && parent < 0)) {
            at.push_back(-1);
            continue;
        }
        at.push_back(static_cast<int>(parts_.size()));
        parts_.push_back({Ref<Transform>(bone), Ref<Transform>(end), static_cast<int>(&d - kParts),
                          parent, kNoId});
    }
    if (parts_.empty())
        Log::Warning("Ragdoll on '{}' found no humanoid skeleton", sceneObject().path());
}

void RagdollController::MakeBodies() {
    PhysicsWorld& pw = PhysicsSystem::Of(world()).world();
    // Hits on a part count as hits on the character's own collider (damage finds its owner).
    uint64_t user = 0;
    if (auto* own = Get<Collider>()) user = PhysicsSystem::UserOf(*own);
    // The parts start inside the character's own capsule: the two never collide.
    int group = 0;
    if (auto* own = Get<RigidBody>(); own && own->bodyId() != kNoId) {
        group = static_cast<int>(own->bodyId()) + 1;
        pw.SetCollisionGroup(own->bodyId(), group);
    }
    const float partMass = totalMass / static_cast<float>(std::size(kParts));
    for (PartBody& p : parts_) {
        Transform* bone = p.bone.get();
        Transform* end = p.end.get();
        const BodyId parent = p.parent >= 0 ? parts_[static_cast<size_t>(p.parent)].body : kNoId;
        if (!bone || !end || (p.parent >= 0 && parent == kNoId)) continue;
        const PartDef& d = kParts[p.def];
        BodyDesc bd;
        bd.pose = {bone->position(), bone->rotation()};
        bd.mass = partMass;
        bd.isKinematic = true;
        bd.angularDrag = 0.3f;
        bd.user = user;
        const BodyId id = pw.CreateBody(bd);
        pw.SetCollisionGroup(id, group);
        ColliderDesc cd;
        cd.shape = ColliderShape::Sphere;
        const float radius = d.torso ? torsoRadius : limbRadius;
        const Vec3 toEnd = glm::inverse(bone->rotation()) * (end->position() - bone->position());
        const float length = math::Magnitude(toEnd);
        if (length > 2 * radius) {
            cd.shape = ColliderShape::Capsule;
            // The capsule runs along whichever local axis points to the part's far end.
            const Vec3 a = glm::abs(toEnd);
            const int axis = a.x > a.y && a.x > a.z ? 0 : (a.y > a.z ? 1 : 2);
            cd.direction = static_cast<CapsuleDirection>(axis);
            cd.height = length;
        }
        cd.radius = radius;
        cd.center = toEnd * 0.5f;
        cd.layer = sceneObject().layer;
        cd.user = user;
        pw.AddCollider(id, cd);
        ragdoll_.AddBody(pw, id);
        if (parent != kNoId) {
            const Transform* parentBone = parts_[static_cast<size_t>(p.parent)].bone.get();
            Vec3 axis = math::Normalize(bone->position() -
                                        (parentBone ? parentBone->position() : bone->position()));
            if (axis == Vec3{0}) axis = math::kUp;
            ragdoll_.AddConeTwist(pw, parent, id, bone->position(), axis, 45, 45, 30);
        }
        p.body = id;
    }
}

bool RagdollController::atRest() const {
    PhysicsSystem* s = world().GetSystem<PhysicsSystem>();
    return s && ragdoll_.AtRest(s->world());
}

void RagdollController::AfterUpdate() {
    if (!ragdoll_.Released()) {
        // Alive the parts have no bodies; the person's own motion over the last frame is what
        // they take over at release.
        prevAt_ = lastAt_;
        lastAt_ = transform().position();
        lastDt_ = Time::frameTime();
        ++framesSeen_;
        return;
    }
    PhysicsWorld& pw = PhysicsSystem::Of(world()).world();
    // Asleep, the parts do not move: the bones already hold their poses.
    if (ragdoll_.AtRest(pw)) return;
    ragdoll_.Settle(pw, Time::frameTime());
    // Parents before children: each bone takes its part's pose in world space.
    for (const PartBody& p : parts_)
        if (Transform* b = p.bone.get(); b && p.body != kNoId) {
            Pose pose = pw.GetPose(p.body);
            b->SetPositionAndRotation(pose.position, pose.rotation);
        }
}

void RagdollController::Release() {
    if (ragdoll_.Released()) return;
    FindParts();
    if (auto* anim = Get<Animator>()) anim->SetEnabled(false);
    for (Collider* c : sceneObject().GetAll<Collider>()) c->SetEnabled(false);
    if (auto* rb = Get<RigidBody>()) rb->SetKinematic(true);
    MakeBodies();
    PhysicsWorld& pw = PhysicsSystem::Of(world()).world();
    ragdoll_.Release(pw);
    // The body falls on with the speed the person had, not from a standstill.
    if (framesSeen_ < 2 || lastDt_ <= 0) return;
    const Vec3 v = (lastAt_ - prevAt_) / lastDt_;
    for (const PartBody& p : parts_)
        if (p.body != kNoId) pw.SetVelocity(p.body, v);
}

void RagdollController::Clear() {
    if (PhysicsSystem* s = world().GetSystem<PhysicsSystem>())
        for (const PartBody& p : parts_)
            if (p.body != kNoId) s->world().DestroyBody(p.body);
    parts_.clear();
    ragdoll_ = Ragdoll{};
    found_ = false;
    framesSeen_ = 0;
}

void RagdollController::OnSwitchOff() {
    Clear();
}

}  // namespace hc
