/*
 * Builds stylised human bodies in a live test world and checks their skeleton, visible parts,
 * cape, animation and templates. Most bodies follow one path: a SceneObject is made inactive,
 * HumanoidModel gets its fields, and activation builds bones and meshes as child objects. An
 * Animator then finds those bones and poses them as the world steps frames. Checks therefore come
 * after the activation or frame they depend on. Bones are measured through Local, in the body's
 * own frame, so where a body stands or faces does not change the expected numbers.
 */
#include <algorithm>
#include <cmath>

#include "content/HumanoidModel.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "tests/anim/AnimWorld.h"

using namespace hc;
using namespace hc::test;

namespace {

using HumanoidBody = AnimWorld;

// Recursive count over the descendants of `t`; `t` itself is not counted, so a root sharing the
// searched name adds nothing. Each child contributes 0 or 1 for its own name plus the count from
// its subtree. Tests use a result of 1 to prove that a part exists and was not built twice.
int CountNamed(const Transform& t, std::string_view name) {
    int n = 0;
    for (Transform* c : t.children()) n += (c->sceneObject().name == name) + CountNamed(*c, name);
    return n;
}

// A bone's position in the body's own frame (metres, facing +Z).
Vec3 Local(Animator* a, HumanBone b) {
    // Reads the bone's world position and takes it back through the body's transform, which
    // cancels position and yaw. That lets the case at (5, 2, -3) turned 90 degrees share its
    // limits with a body at the origin.
    return a->transform().WorldToLocalPoint(a->Bone(b)->position());
}

// Each case runs the whole life of a body: place, build, animate, measure, destroy. Lengths are
// compared as a standard measure times `s`, the scale the model should really end up with, so the
// rejected height of -2 is measured against 1.
TEST_F(HumanoidBody, BuildsTheNamedSkeletonStandingOnTheGround) {
    struct Case {
        float heightScale;
        Vec3 at;
        float yaw;
        float expectScale;  // a broken height falls back to the standard body, with a warning
    } cases[] = {{1, {0, 0, 0}, 0, 1},
                 {1.1f, {5, 2, -3}, 90, 1.1f},
                 {0.9f, {0, 0, 0}, 200, 0.9f},
                 {-2, {0, 0, 0}, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightScale);
        // Opened per case and before the build, so that a warning raised while building is caught
        // and is not counted towards the next case.
        Log::Capture cap;
        SceneObject* g = world.CreateObject("Body");
        g->transform().SetPositionAndRotation(c.at, math::Euler(0, c.yaw, 0));
        // The object has to be inactive while the component is added, otherwise the body would be
        // built before heightScale is set.
        g->SetActive(false);
        auto* model = g->Add<HumanoidModel>();
        model->heightScale = c.heightScale;
        g->SetActive(true);
        model->Build();  // OnCreate has built it: building again adds nothing
        auto* a = g->Add<Animator>();
        a->SetController(Humanoid());
        world.Frame(0.05f);  // posed at idle: the hips keep the model's height
        const auto& rest = StandardHumanSkeleton();
        for (const HumanBoneRest& r : rest) {
            SCOPED_TRACE(std::string(HumanBoneName(r.bone)));
            EXPECT_EQ(CountNamed(g->transform(), HumanBoneName(r.bone)), 1);
            Transform* t = a->Bone(r.bone);
            ASSERT_NE(t, nullptr);
            // HumanBone::Count in the parent field marks the root bone, which hangs directly on
            // the body's own object. Other bones must sit under the bone their table entry names.
            Transform* parent = r.parent == HumanBone::Count ? &g->transform() : a->Bone(r.parent);
            EXPECT_EQ(t->parent(), parent);
        }
        // The comparison gives 0 or 1, so the broken height must warn exactly once even though
        // Build ran twice, and valid heights must not warn at all.
        EXPECT_EQ(cap.Count(LogLevel::Warning, "heightScale"), c.expectScale != c.heightScale);
        const float s = c.expectScale;
        const Vec3 hips = Local(a, HumanBone::Hips), head = Local(a, HumanBone::Head);
        const Vec3 lh = Local(a, HumanBone::LeftHand), rh = Local(a, HumanBone::RightHand);
        // At scale 1.1 the hips belong at 0.95 * 1.1 = 1.045 m, at 0.9 they belong at 0.855 m. The
        // narrow tolerance also proves that the idle pose does not shift them.
        EXPECT_NEAR(hips.y, 0.95f * s, 1e-4f);
        EXPECT_GT(head.y, hips.y + 0.5f * s);
        EXPECT_NEAR(head.x, 0, 1e-4f);
        // Hands hang at the sides, between hips and chest height.
        EXPECT_LT(lh.x, -0.15f * s);
        // The body faces +Z with its right side on +X, so the right hand has a positive x and the
        // left hand a negative one.
        EXPECT_GT(rh.x, 0.15f * s);
        EXPECT_GT(lh.y, hips.y - 0.25f * s);
        EXPECT_LT(lh.y, hips.y + 0.2f * s);
        for (HumanBone foot : {HumanBone::LeftFoot, HumanBone::RightFoot, HumanBone::LeftToes}) {
            EXPECT_GE(Local(a, foot).y, 0);
            EXPECT_LT(Local(a, foot).y, 0.1f * s);
        }
        // Toes point the way the body faces.
        EXPECT_GT(Local(a, HumanBone::LeftToes).z, Local(a, HumanBone::LeftFoot).z);
        // Every part is drawn, none carries a bone's name.
        auto parts = g->FindAllInChildren<MeshRenderer>();
        // Part names such as "Chest Mesh" only contain a bone name. A part called exactly "Chest"
        // would raise the bone count above to 2.
        EXPECT_GE(parts.size(), 20u);
        for (MeshRenderer* m : parts)
            EXPECT_FALSE(HumanBoneFromName(m->sceneObject().name)) << m->sceneObject().name;
        world.DestroyNow(g);
    }
}

// Each case lists parts that must appear once and parts that must be absent. Style and accessory
// are separate choices: the same Pedestrian style comes without a mask in one case and with one in
// the next.
TEST_F(HumanoidBody, StylesAndAccessoriesShowTheirOwnParts) {
    struct Case {
        HumanoidStyle style;
        HumanoidAccessory accessory;
        std::vector<std::string> has, hasNot;
    } cases[] = {
        {HumanoidStyle::Hero,
         HumanoidAccessory::Cape,
         {"Chest Emblem", "Chest Cape"},
         {"Chest Badge", "Head Cap"}},
        {HumanoidStyle::Police,
         HumanoidAccessory::Cap,
         {"Chest Badge", "Hips Belt", "Head Cap"},
         {"Chest Emblem", "Chest Cape"}},
        {HumanoidStyle::Pedestrian,
         HumanoidAccessory::None,
         {"Head Hair"},
         {"Chest Emblem", "Chest Badge", "Hips Belt", "Head Mask"}},
        {HumanoidStyle::Pedestrian, HumanoidAccessory::Mask, {"Head Mask"}, {"Chest Cape"}},
    };
    for (const Case& c : cases) {
        SceneObject* g = world.CreateObject("Body");
        g->SetActive(false);
        auto* m = g->Add<HumanoidModel>();
        m->style = c.style;
        m->accessory = c.accessory;
        // An unusual colour, so that finding it on the chest mesh shows it came from this field
        // and not from a default.
        m->shirtColor = Color(0.1f, 0.2f, 0.3f);
        g->SetActive(true);  // OnCreate builds with the fields as set
        for (const auto& name : c.has) EXPECT_EQ(CountNamed(g->transform(), name), 1) << name;
        for (const auto& name : c.hasNot) EXPECT_EQ(CountNamed(g->transform(), name), 0) << name;
        // The path walks the bones from the root down, so this lookup also fails if the chest's
        // parents change or the mesh moves to another bone.
        const Transform* chest = g->transform().Find("Hips/Spine/Chest/Chest Mesh");
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->sceneObject().Get<MeshRenderer>()->material.color,
                  Color(0.1f, 0.2f, 0.3f));
        world.DestroyNow(g);
    }
}

// Checks the shape of the torso, then drives the cape through standing, running and standing
// again, and finally copies the body. Later measurements are relative to the first standing one,
// so the order of the runs matters.
TEST_F(HumanoidBody, RoundBodyABlobShadowAndACapeThatSwingsWithTheRun) {
    SceneObject* g = world.CreateObject("Hero");
    g->SetActive(false);
    auto* m = g->Add<HumanoidModel>();
    m->style = HumanoidStyle::Hero;
    m->accessory = HumanoidAccessory::Cape;
    g->SetActive(true);
    // No flat boards: the torso is made of round shapes.
    for (const char* part :
         {"Hips/Hips Mesh", "Hips/Spine/Spine Mesh", "Hips/Spine/Chest/Chest Mesh"}) {
        const Transform* t = g->transform().Find(part);
        ASSERT_NE(t, nullptr) << part;
        EXPECT_NE(t->sceneObject().Get<MeshRenderer>()->mesh, "cube") << part;
    }
    ASSERT_NE(g->Get<BlobShadow>(), nullptr) << "people sit on the ground without sun shadows";
    Transform* capeTop = g->transform().Find("Hips/Spine/Chest/Chest Cape");
    ASSERT_NE(capeTop, nullptr);
    auto* cape = capeTop->sceneObject().Get<CapeSway>();
    ASSERT_NE(cape, nullptr);
    ASSERT_EQ(cape->hinges.size(), static_cast<size_t>(CapeSway::kPanels));

    // Where the cape's lower edge hangs, in the body's frame (+Z forward).
    auto hem = [&] {
        // The last hinge carries the lowest panel. Its free edge lies one panel length down the
        // hinge's local -Y, so the point follows the swing of the hinges above it as well.
        Transform* last = cape->hinges.back().get();
        return g->transform().WorldToLocalPoint(
            last->LocalToWorldPoint({0, -CapeSway::kPanelLength, 0}));
    };
    // Moves the body by hand before each frame, with no physics or animation involved. At speed 7
    // that is 7 * 0.05 = 0.35 m per frame, so 40 frames make a two second run of 14 m.
    auto run = [&](float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            g->transform().SetPosition(g->transform().position() +
                                       g->transform().forward() * speed * 0.05f);
            world.Frame(0.05f);
        }
    };
    // One second at rest lets the cape settle before its standing position is taken as the
    // reference.
    run(0, 20);
    const Vec3 standing = hem();
    EXPECT_LT(standing.y, 0.9f) << "it hangs down the back";
    EXPECT_LT(standing.z, -0.1f) << "behind the body, not through it";
    run(7, 40);
    const Vec3 running = hem();
    EXPECT_LT(running.z, standing.z - 0.25f) << "running lifts it back";
    EXPECT_GT(running.y, standing.y + 0.15f);
    run(0, 60);
    // Three seconds of standing must bring the hem back to within 5 cm of the reference, so the
    // swing leaves no lasting offset.
    EXPECT_NEAR(hem().z, standing.z, 0.05f) << "standing again, it falls back";

    SceneObject* copy = world.Spawn(*g);
    auto* copied =
        copy->transform().Find("Hips/Spine/Chest/Chest Cape")->sceneObject().Get<CapeSway>();
    ASSERT_EQ(copied->hinges.size(), cape->hinges.size());
    // The hinges are references to other objects. If a copy kept the original's, its sway would
    // turn the cape on the wrong body.
    EXPECT_TRUE(copied->hinges.back()->IsChildOf(copy->transform()))
        << "a copy swings its own cape";
}

// The source already has its bones as children, and these are copied along with the model
// component. The copy must adopt them instead of building a second set, and its Animator must
// resolve bones inside the copy, not in the source.
TEST_F(HumanoidBody, ACopyOfABuiltBodyKeepsOneSkeleton) {
    Animator* a = MakeHumanoid();
    SceneObject* copy = world.Spawn(a->sceneObject());
    EXPECT_EQ(CountNamed(copy->transform(), "Hips"), 1);
    EXPECT_EQ(CountNamed(copy->transform(), "Head Mesh"), 1);
    auto* ca = copy->Get<Animator>();
    Transform* head = ca->Bone(HumanBone::Head);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->IsChildOf(copy->transform()));
    EXPECT_NE(head, a->Bone(HumanBone::Head));
}

using HumanoidPosing = AnimWorld;

// The gap is positive with the left foot ahead and negative with the right foot ahead. Idle is
// sampled for 18 frames of 0.05 s and must stay near zero; walking must swing the gap past 0.15 m
// in both directions.
TEST_F(HumanoidPosing, AWalkMovesTheFeetAlternatelyAndIdleKeepsThemTogether) {
    Animator* a = MakeHumanoid();
    auto footGap = [&] {
        return Local(a, HumanBone::LeftFoot).z - Local(a, HumanBone::RightFoot).z;
    };
    world.Frame(0.05f);
    float idleMax = 0;
    for (int i = 0; i < 18; ++i) {
        world.Frame(0.05f);
        idleMax = std::max(idleMax, std::fabs(footGap()));
    }
    EXPECT_LT(idleMax, 0.05f);

    a->SetFloat("Forward", 0.5f);
    // Starting both extremes at 0 means a gait with one foot constantly in front fails one of the
    // two checks at the end.
    float lo = 0, hi = 0;
    for (int i = 0; i < 18; ++i) {  // one loop of the 0.9 s gait
        world.Frame(0.05f);
        lo = std::min(lo, footGap());
        hi = std::max(hi, footGap());
        // Feet stay near the ground while walking.
        EXPECT_LT(std::min(Local(a, HumanBone::LeftFoot).y, Local(a, HumanBone::RightFoot).y),
                  0.2f);
    }
    EXPECT_GT(hi, 0.15f);
    EXPECT_LT(lo, -0.15f);
}

// Jumps straight into a state and checks that the hips reach the height that state calls for, with
// both an upper and a lower limit.
TEST_F(HumanoidPosing, ThePoseFollowsTheState) {
    struct Case {
        const char* state;
        const char* boolParam;
        float hipsBelow;  // hips at most this high (metres)
        float hipsAbove;
    } cases[] = {
        {"Grounded", nullptr, 0.96f, 0.9f},
        {"Crouch", "Crouch", 0.7f, 0.3f},
        {"Drive Car.Drive", "DriveCar", 0.6f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Animator* a = MakeHumanoid();
        if (c.boolParam) a->SetBool(c.boolParam, true);
        a->Play(c.state, 0, 0.3f);
        // A tiny step evaluates the pose while leaving hardly any time for the state to move on.
        world.Frame(0.001f);
        EXPECT_TRUE(a->CurrentState(0).IsName(c.state));
        const float hips = Local(a, HumanBone::Hips).y;
        EXPECT_LT(hips, c.hipsBelow);
        EXPECT_GT(hips, c.hipsAbove);
        // The bones carry exactly the evaluated pose.
        for (HumanBone b : {HumanBone::LeftUpperLeg, HumanBone::RightLowerLeg, HumanBone::Spine})
            EXPECT_LT(math::Angle(a->Bone(b)->localRotation(), a->pose()[b]), 0.01f);
        world.DestroyNow(&a->sceneObject());
    }
}

// The body stands away from the origin, so the aim only works if the world target is converted to
// the body's frame. The target lies 5 to the right and 1 ahead, about 79 degrees; a forward x
// above 0.5 asks for roughly 30 degrees of turn.
TEST_F(HumanoidPosing, LookAtFromOnAnimatorIKTurnsTheHeadForThatFrameOnly) {
    Animator* a = MakeHumanoid();
    auto* hooks = a->sceneObject().Add<AnimHooks>();
    a->transform().SetPosition({3, 0, 3});
    hooks->aim = true;
    hooks->aimAt = Vec3{3 + 5, 1.6f, 3 + 1};  // to the body's right
    Frames(2);
    const Vec3 aimed = a->Bone(HumanBone::Head)->forward();
    EXPECT_GT(aimed.x, 0.5f);
    hooks->aim = false;
    // A single frame without aiming must bring the head back, so the look must not be carried over
    // in the pose.
    Frames(1);
    const Vec3 ahead = a->Bone(HumanBone::Head)->forward();
    EXPECT_LT(std::fabs(ahead.x), 0.1f);
    EXPECT_GT(ahead.z, 0.9f);
}

using HumanoidTemplates = AnimWorld;

// Loads each template, spawns it and lets it walk, which covers the style, collider, controller
// and root motion together.
TEST_F(HumanoidTemplates, EachTemplateLoadsAndInstantiatesAWorkingBody) {
    struct Case {
        const char* file;
        HumanoidStyle style;
        const char* part;
    } cases[] = {
        {"templates/humanoid_hero.json", HumanoidStyle::Hero, "Chest Emblem"},
        {"templates/humanoid_police.json", HumanoidStyle::Police, "Chest Badge"},
        {"templates/humanoid_pedestrian.json", HumanoidStyle::Pedestrian, "Head Hair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Log::Capture cap;
        std::string error;
        SceneObject* tpl = world.scenes().LoadTemplate(c.file, error);
        ASSERT_NE(tpl, nullptr) << error;
        EXPECT_EQ(tpl->transform().childCount(), 0);  // dormant: nothing built yet
        SceneObject* g = world.Spawn(*tpl, Vec3{2, 0, 7}, math::kIdentity);
        auto* a = g->Get<Animator>();
        auto* model = g->Get<HumanoidModel>();
        auto* capsule = g->Get<CapsuleCollider>();
        // Stops here if a component is absent, since the checks below dereference these pointers.
        ASSERT_TRUE(a && model && capsule);
        EXPECT_EQ(model->style, c.style);
        EXPECT_EQ(CountNamed(g->transform(), c.part), 1);
        ASSERT_TRUE(a->controller());
        EXPECT_EQ(a->controller()->name, "Humanoid");
        EXPECT_TRUE(a->applyRootMotion);
        EXPECT_FLOAT_EQ(capsule->radius(), 0.3f);
        EXPECT_FLOAT_EQ(capsule->height(), 1.8f);
        EXPECT_EQ(capsule->center(), Vec3(0, 0.9f, 0));
        // The body spawns at z = 7 facing +Z and nothing here moves it by hand, so passing 7.3
        // must come from the animation.
        a->SetFloat("Forward", 1);
        Frames(3);
        EXPECT_TRUE(a->CurrentState(0).IsName("Grounded"));
        EXPECT_GT(g->transform().position().z, 7.3f);  // walked forward by root motion
        EXPECT_NE(a->Bone(HumanBone::Head), nullptr);
        EXPECT_EQ(cap.Count(LogLevel::Error), 0);
        EXPECT_EQ(cap.Count(LogLevel::Warning), 0);
    }
}

// Places templates through scene data. The "set" block must reach heightScale before the body is
// built: the walker's hips are expected at 0.95 * 1.2 = 1.14 m.
TEST_F(HumanoidTemplates, AScenePlacesTemplatesThatBuildTheirBodiesWhenItGoesLive) {
    Log::Capture cap;
    LoadResult r = world.scenes().LoadSceneFromJson(json::parse(R"({ "objects": [
        { "template": "templates/humanoid_police.json", "name": "Cop", "position": [4, 0, 1] },
        { "template": "templates/humanoid_pedestrian.json", "name": "Walker",
          "set": { "HumanoidModel": { "heightScale": 1.2 } } } ] })"),
                                                    "street.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
    world.Frame(0.05f);
    SceneObject* cop = world.Find("/Cop");
    ASSERT_NE(cop, nullptr);
    EXPECT_EQ(CountNamed(cop->transform(), "Hips"), 1);
    // The hips sit on the body's centre line, so their world x equals the x the scene gives the
    // object.
    EXPECT_NEAR(cop->Get<Animator>()->Bone(HumanBone::Hips)->position().x, 4, 1e-4f);
    auto* walker = world.Find("/Walker")->Get<Animator>();
    EXPECT_NEAR(Local(walker, HumanBone::Hips).y, 0.95f * 1.2f, 1e-3f);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

}  // namespace
