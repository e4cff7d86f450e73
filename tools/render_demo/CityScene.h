#pragma once
// A generated city for the render demo and benchmarks: a grid of blocks with streets, sidewalks,
// 1,600 buildings, street lamps, parked cars, a few people, a rope, a laser and particles.
// Everything is built once; Submit() feeds the frame's draw list.
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace hc::demo {

struct CitySceneOptions {
    int blocksPerSide = 20;  // 20 x 20 blocks of 2 x 2 buildings: 1,600 buildings
    std::uint32_t seed = 7;
    int extraCars = 0;    // cars driving the streets around the hero
    int extraBodies = 0;  // people of boxes standing on the sidewalks
};

class CityScene {
  public:
    // Builds the static content (needs the renderer's built-in meshes).
    void Build(Renderer& renderer, const CitySceneOptions& options);
    // Submits everything for one frame; `time` in seconds animates effects, `night` turns lamps,
    // windows and car lights on.
    void Submit(Renderer& renderer, float time, bool night) const;
    // Where the demo camera looks from and at.
    Vec3 CameraPosition() const { return cameraPosition_; }
    Vec3 CameraTarget() const { return cameraTarget_; }
    Vec3 HeroPosition() const { return hero_; }
    float Extent() const { return extent_; }
    int BuildingCount() const { return buildings_; }

  private:
    struct Item {
        MeshId mesh;
        Mat4 model;
        DrawMaterial day, night;
    };
    void Box(const Vec3& centre, const Vec3& size, const DrawMaterial& day,
             const DrawMaterial& night, float yawDegrees = 0);
    void Box(const Vec3& centre, const Vec3& size, const DrawMaterial& m, float yawDegrees = 0) {
        Box(centre, size, m, m, yawDegrees);
    }
    void Car(const Vec3& position, float yawDegrees, const Color& paint);
    void Person(const Vec3& position, float yawDegrees, const Color& shirt, bool hero);

    std::vector<Item> items_;
    std::vector<Vec3> lampHeads_;
    MeshId cube_ = kNoMesh, cylinder_ = kNoMesh, sphere_ = kNoMesh, plane_ = kNoMesh;
    Vec3 cameraPosition_{0}, cameraTarget_{0}, hero_{0}, ropeAnchor_{0}, wreck_{0};
    Vec3 laserFrom_{0}, laserTo_{0};
    float extent_ = 0;
    int buildings_ = 0;
};

}  // namespace hc::demo
