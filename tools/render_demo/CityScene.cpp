#include "tools/render_demo/CityScene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace hc::demo {

namespace {

// Small deterministic generator: the city must look the same every run.
struct Lcg {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
    int Pick(int n) { return std::min(static_cast<int>(Next() * n), n - 1); }
};

constexpr float kStreet = 14;   // asphalt width between sidewalks
constexpr float kSidewalk = 3;  // each side
constexpr float kLot = 21;      // building lot edge, 2 x 2 lots per block
constexpr float kBlock = kLot * 2 + kSidewalk * 2;
constexpr float kPitch = kBlock + kStreet;

DrawMaterial Plain(const Color& c) {
    return {c, Color::Black(), 0};
}

const Color kFacades[] = {
    {0.72f, 0.7f, 0.66f}, {0.62f, 0.64f, 0.68f}, {0.55f, 0.42f, 0.36f}, {0.78f, 0.74f, 0.62f},
    {0.45f, 0.5f, 0.58f}, {0.68f, 0.56f, 0.46f}, {0.82f, 0.8f, 0.78f},  {0.38f, 0.42f, 0.46f},
    {0.6f, 0.66f, 0.72f}, {0.7f, 0.5f, 0.42f},
};
const Color kPaints[] = {{0.75f, 0.08f, 0.07f}, {0.1f, 0.25f, 0.7f},  {0.92f, 0.92f, 0.9f},
                         {0.1f, 0.1f, 0.12f},   {0.95f, 0.75f, 0.1f}, {0.2f, 0.5f, 0.3f},
                         {0.55f, 0.55f, 0.6f}};

}  // namespace

void CityScene::Box(const Vec3& centre, const Vec3& size, const DrawMaterial& day,
                    const DrawMaterial& night, float yawDegrees) {
    Mat4 m = glm::translate(Mat4(1), centre);
    if (yawDegrees != 0) m = glm::rotate(m, yawDegrees * math::kDeg2Rad, Vec3{0, 1, 0});
    m = glm::scale(m, size);
    items_.push_back({cube_, m, day, night});
}

void CityScene::Car(const Vec3& p, float yaw, const Color& paint) {
    const Quat turn = math::Euler(0, yaw, 0);
    auto at = [&](Vec3 local) { return p + turn * local; };
    Box(at({0, 0.75f, 0}), {1.9f, 0.7f, 4.3f}, Plain(paint), yaw);
    Box(at({0, 1.35f, -0.3f}), {1.7f, 0.6f, 2.2f}, Plain({0.15f, 0.18f, 0.22f}), yaw);
    Box(at({0, 1.66f, -0.3f}), {1.6f, 0.04f, 2.0f}, Plain(paint), yaw);
    const DrawMaterial lamp{{1, 1, 0.9f}, {0.3f, 0.3f, 0.25f}, 0};
    const DrawMaterial lampOn{{1, 1, 0.9f}, {3, 2.8f, 2.2f}, 0};
    const DrawMaterial tail{{0.6f, 0.05f, 0.05f}, Color::Black(), 0};
    const DrawMaterial tailOn{{0.8f, 0.1f, 0.1f}, {2.5f, 0.1f, 0.1f}, 0};
    for (float side : {-0.65f, 0.65f}) {
        Box(at({side, 0.85f, 2.16f}), {0.4f, 0.18f, 0.05f}, lamp, lampOn, yaw);
        Box(at({side, 0.85f, -2.16f}), {0.4f, 0.18f, 0.05f}, tail, tailOn, yaw);
    }
    for (float x : {-0.92f, 0.92f})
        for (float z : {-1.35f, 1.35f}) {
            Mat4 m = glm::translate(Mat4(1), at({x, 0.36f, z}));
            m = m * glm::mat4_cast(turn) * glm::rotate(Mat4(1), math::kPi * 0.5f, Vec3{0, 0, 1});
            m = glm::scale(m, {0.72f, 0.13f, 0.72f});
            items_.push_back(
                {cylinder_, m, Plain({0.06f, 0.06f, 0.06f}), Plain({0.06f, 0.06f, 0.06f})});
        }
}

void CityScene::Person(const Vec3& p, float yaw, const Color& shirt, bool hero) {
    const Quat turn = math::Euler(0, yaw, 0);
    auto at = [&](Vec3 local) { return p + turn * local; };
    const Color skin{0.85f, 0.66f, 0.52f};
    const Color trousers = hero ? Color{0.1f, 0.1f, 0.35f} : Color{0.2f, 0.2f, 0.24f};
    const DrawMaterial glow{shirt, hero ? Color{0.25f, 0.02f, 0.02f} : Color::Black(), 0};
    Box(at({0, 1.28f, 0}), {0.5f, 0.62f, 0.28f}, glow, yaw);                  // torso
    Box(at({0, 1.75f, 0}), {0.26f, 0.28f, 0.26f}, Plain(skin), yaw);          // head
    Box(at({-0.13f, 0.48f, 0}), {0.2f, 0.96f, 0.22f}, Plain(trousers), yaw);  // legs
    Box(at({0.13f, 0.48f, 0}), {0.2f, 0.96f, 0.22f}, Plain(trousers), yaw);
    if (hero) {
        // Right arm raised toward the rope anchor.
        Box(at({0.33f, 1.75f, 0.05f}), {0.15f, 0.62f, 0.15f}, Plain(shirt), yaw);
        Box(at({-0.33f, 1.25f, 0}), {0.15f, 0.62f, 0.15f}, Plain(shirt), yaw);
        Box(at({0, 1.62f, -0.2f}), {0.5f, 0.9f, 0.05f}, Plain({0.75f, 0.05f, 0.05f}), yaw);  // cape
    } else {
        Box(at({-0.33f, 1.25f, 0}), {0.15f, 0.62f, 0.15f}, Plain(shirt), yaw);
        Box(at({0.33f, 1.25f, 0}), {0.15f, 0.62f, 0.15f}, Plain(shirt), yaw);
    }
}

void CityScene::Build(Renderer& renderer, const CitySceneOptions& options) {
    items_.clear();
    lampHeads_.clear();
    cube_ = renderer.Builtin(BuiltinMesh::Cube);
    cylinder_ = renderer.Builtin(BuiltinMesh::Cylinder);
    sphere_ = renderer.Builtin(BuiltinMesh::Sphere);
    plane_ = renderer.Builtin(BuiltinMesh::Plane);
    Lcg rng{options.seed * 2654435761u + 1};
    const int n = std::max(options.blocksPerSide, 1);
    extent_ = n * kPitch;
    const float origin = -extent_ * 0.5f;

    // Asphalt everywhere; blocks stand on it.
    const Mat4 ground = glm::scale(glm::translate(Mat4(1), Vec3{0, 0, 0}),
                                   Vec3{extent_ / 10 + 40, 1, extent_ / 10 + 40});
    items_.push_back({plane_, ground, Plain({0.2f, 0.2f, 0.22f}), Plain({0.12f, 0.12f, 0.14f})});

    const DrawMaterial sidewalk = Plain({0.6f, 0.59f, 0.56f});
    const DrawMaterial lot = Plain({0.42f, 0.44f, 0.4f});
    const DrawMaterial marking = Plain({0.92f, 0.9f, 0.8f});
    const DrawMaterial lampPost = Plain({0.25f, 0.26f, 0.28f});
    const DrawMaterial lampHead{{0.9f, 0.9f, 0.85f}, Color::Black(), 0};
    const DrawMaterial lampHeadOn{{1, 0.95f, 0.8f}, {3.0f, 2.6f, 1.8f}, 0};
    buildings_ = 0;
    for (int bx = 0; bx < n; ++bx) {
        for (int bz = 0; bz < n; ++bz) {
            const Vec3 corner{origin + bx * kPitch + kStreet * 0.5f, 0,
                              origin + bz * kPitch + kStreet * 0.5f};
            const Vec3 centre = corner + Vec3{kBlock * 0.5f, 0, kBlock * 0.5f};
            Box(centre + Vec3{0, 0.1f, 0}, {kBlock, 0.2f, kBlock}, sidewalk);
            Box(centre + Vec3{0, 0.22f, 0}, {kBlock - 2 * kSidewalk, 0.04f, kBlock - 2 * kSidewalk},
                lot);
            // Downtown in the middle is taller.
            const float fromCentre = glm::length(Vec2{centre.x, centre.z}) / (extent_ * 0.5f);
            const float tall = std::clamp(1.2f - fromCentre, 0.15f, 1.0f);
            for (int lx = 0; lx < 2; ++lx) {
                for (int lz = 0; lz < 2; ++lz) {
                    const Vec3 lotCentre = corner + Vec3{kSidewalk + kLot * (lx + 0.5f), 0,
                                                         kSidewalk + kLot * (lz + 0.5f)};
                    const float w = rng.Range(12, kLot - 2), d = rng.Range(12, kLot - 2);
                    float h = rng.Range(8, 22) + rng.Next() * rng.Next() * 110 * tall;
                    if (rng.Next() < 0.04f * tall) h += 60;  // a few towers
                    const Color c = kFacades[rng.Pick(10)];
                    const float shade = rng.Range(0.88f, 1.08f);
                    const DrawMaterial facade{
                        {c.r * shade, c.g * shade, c.b * shade, 1}, Color::Black(), 3.2f};
                    Box(lotCentre + Vec3{0, h * 0.5f + 0.2f, 0}, {w, h, d}, facade);
                    ++buildings_;
                }
            }
            // Lamps on the block corners.
            for (int k = 0; k < 4; ++k) {
                const Vec3 lampBase =
                    corner + Vec3{(k & 1) ? kBlock - 1 : 1, 0, (k & 2) ? kBlock - 1 : 1};
                Box(lampBase + Vec3{0, 3.2f, 0}, {0.18f, 6.4f, 0.18f}, lampPost);
                Box(lampBase + Vec3{0, 6.5f, 0}, {0.6f, 0.25f, 0.6f}, lampHead, lampHeadOn);
                lampHeads_.push_back(lampBase + Vec3{0, 6.3f, 0});
            }
        }
    }
    // Lane markings along every street.
    for (int s = 0; s <= n; ++s) {
        const float line = origin + s * kPitch;
        for (float t = origin; t < origin + extent_; t += 12) {
            Box({line, 0.02f, t}, {0.25f, 0.02f, 3.5f}, marking);
            Box({t, 0.02f, line}, {3.5f, 0.02f, 0.25f}, marking);
        }
    }

    // The hero stands at a crossing near the centre, looking down a long street (+Z).
    const float street = origin + (n / 2) * kPitch;
    hero_ = {street + 3, 0, street - 6};
    Person(hero_, 20, {0.8f, 0.1f, 0.1f}, true);
    ropeAnchor_ = {street + kStreet * 0.5f + kSidewalk + kLot * 0.5f - 6, 34, street + 30};
    cameraPosition_ = hero_ + Vec3{-5, 9, -16};
    cameraTarget_ = hero_ + Vec3{2, 6, 26};

    // Parked and stopped cars near the hero.
    const float lane = kStreet * 0.25f;
    Car({street + lane, 0, street + 14}, 0, kPaints[0]);
    Car({street - lane, 0, street + 26}, 180, kPaints[1]);
    Car({street + lane, 0, street + 34}, 4, kPaints[4]);
    Car({street - lane - 1.5f, 0, street + 6}, 170, kPaints[2]);
    wreck_ = {street - lane, 0, street + 44};
    Car(wreck_, 200, {0.12f, 0.1f, 0.09f});
    for (int i = 0; i < 6; ++i)
        Person({street + kStreet * 0.5f + 1.5f, 0.2f, street + 10 + i * 5.5f}, rng.Range(0, 360),
               kPaints[rng.Pick(7)], false);
    laserFrom_ = hero_ + Vec3{0.0f, 1.75f, 0.2f};
    laserTo_ = wreck_ + Vec3{0, 1, 0};

    // Benchmark population: traffic in both directions and crowds on the sidewalks.
    for (int i = 0; i < options.extraCars; ++i) {
        const int road = rng.Pick(n + 1);
        const bool alongZ = rng.Next() < 0.5f;
        const float t = origin + rng.Range(0, extent_);
        const float roadLine = origin + road * kPitch;
        const float side = rng.Next() < 0.5f ? -lane : lane;
        const Vec3 p = alongZ ? Vec3{roadLine + side, 0, t} : Vec3{t, 0, roadLine + side};
        Car(p, (alongZ ? 0.0f : 90.0f) + (side < 0 ? 180.0f : 0.0f), kPaints[rng.Pick(7)]);
    }
    for (int i = 0; i < options.extraBodies; ++i) {
        const int bx = rng.Pick(n), bz = rng.Pick(n);
        const Vec3 corner{origin + bx * kPitch + kStreet * 0.5f, 0.2f,
                          origin + bz * kPitch + kStreet * 0.5f};
        const Vec3 p = corner + Vec3{1.5f, 0, rng.Range(1.5f, kBlock - 1.5f)};
        Person(p, rng.Range(0, 360), kPaints[rng.Pick(7)], false);
    }
}

void CityScene::Submit(Renderer& renderer, float time, bool night) const {
    for (const Item& item : items_)
        renderer.Submit(item.mesh, item.model, night ? item.night : item.day);

    // Grapple rope from the raised hand to a ledge, sagging a little.
    std::vector<Vec3> rope;
    const Vec3 hand = hero_ + math::Euler(0, 20, 0) * Vec3{0.33f, 2.05f, 0.05f};
    for (int i = 0; i <= 16; ++i) {
        const float t = i / 16.0f;
        rope.push_back(glm::mix(hand, ropeAnchor_, t) - Vec3{0, std::sin(t * math::kPi) * 1.2f, 0});
    }
    renderer.SubmitLine(rope, 0.07f, {0.92f, 0.9f, 0.85f, 1});

    // Eye laser into the wrecked car, capped at its range.
    renderer.SubmitBeam(laserFrom_, laserTo_, 0.12f, {1.0f, 0.15f, 0.1f, 1}, 80);

    // The wreck burns and smokes; sparks fly where the beam hits.
    for (int i = 0; i < 14; ++i) {
        const float phase = std::fmod(time * 0.6f + i * 0.37f, 1.0f);
        const Vec3 drift{std::sin(i * 2.1f) * 1.5f + phase * 2.0f, 2 + phase * 14,
                         std::cos(i * 1.3f) * 1.2f};
        const float grey = 0.22f + 0.1f * std::sin(i * 0.7f);
        renderer.SubmitBillboard(wreck_ + drift, 2.5f + phase * 5,
                                 {grey, grey, grey, 0.75f * (1 - phase)}, BillboardKind::Smoke,
                                 i * 40.0f);
    }
    for (int i = 0; i < 8; ++i) {
        const float phase = std::fmod(time * 1.7f + i * 0.23f, 1.0f);
        const Vec3 flame{std::sin(i * 1.9f) * 0.9f, 1.4f + phase * 2.2f, std::cos(i * 2.7f) * 1.4f};
        renderer.SubmitBillboard(wreck_ + flame, 1.8f * (1 - phase * 0.6f), {1.0f, 0.45f, 0.08f, 1},
                                 BillboardKind::Fire, i * 50.0f);
    }
    for (int i = 0; i < 12; ++i) {
        const float phase = std::fmod(time * 2.3f + i * 0.13f, 1.0f);
        const Vec3 spark{std::sin(i * 2.9f) * phase * 2.5f, 1 + phase * 2 - phase * phase * 2.5f,
                         std::cos(i * 2.9f) * phase * 2.5f};
        renderer.SubmitBillboard(laserTo_ + spark, 0.25f, {1.0f, 0.7f, 0.3f, 1},
                                 BillboardKind::Spark);
    }
    renderer.SubmitBillboard(laserTo_ + Vec3{0, 0.4f, 0}, 4.5f, {1.0f, 0.5f, 0.15f, 0.8f},
                             BillboardKind::Explosion, time * 30);
    // Dust kicked up at the hero's feet and a muzzle flash across the street.
    renderer.SubmitBillboard(hero_ + Vec3{0.6f, 0.3f, 0.5f}, 1.4f, {0.65f, 0.6f, 0.5f, 0.5f},
                             BillboardKind::Dust);
    renderer.SubmitBillboard(hero_ + Vec3{14.5f, 1.4f, 18}, 1.2f, {1.0f, 0.8f, 0.4f, 1},
                             BillboardKind::Flash, time * 90);
    if (night) {
        // Lamp glow near the camera (far ones are covered by fog anyway).
        for (const Vec3& head : lampHeads_)
            if (math::Distance(head, hero_) < 260)
                renderer.SubmitBillboard(head, 3.2f, {1.0f, 0.8f, 0.5f, 0.6f},
                                         BillboardKind::Spark);
    }
}

}  // namespace hc::demo
