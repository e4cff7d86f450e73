#pragma once
// Builds a whole city under its object at OnCreate, deterministically from `seed` and a few
// numbers: tiled ground, raised sidewalks, lane markings and zebra crossings, buildings (layer
// "Impact"), a park, water along one edge (tag "Water"), street lamps, traffic-light posts and the
// road graph (a two-way VehiclePath of Node objects per street segment, meeting WaysControl
// junctions).
//
// The city is built when the component wakes, so a generator made in code is added to an
// inactive object, given its numbers, and then switched on. Helpers below give world positions;
// they assume the generator object is neither rotated nor scaled (the city is placed by moving it).
#include <string>
#include <vector>

#include "content/CityLayout.h"
#include "engine/object/SceneObject.h"

namespace hc {

class WaysControl;
class VehiclePath;

class CityGenerator : public Component {
    HC_TYPE(CityGenerator)
  public:
    int seed = 1;
    int blocksX = 8;
    int blocksZ = 8;
    float blockSize = 60;    // metres between kerbs
    float streetWidth = 14;  // metres kerb to kerb
    int lanesPerDirection = 2;
    float sidewalkWidth = 3;       // metres
    float minBuildingHeight = 8;   // metres
    float maxBuildingHeight = 60;  // metres
    int parkBlockX = 3;            // park block; outside the grid = no park
    int parkBlockZ = 3;
    WaterEdge waterEdge = WaterEdge::West;
    float waterWidth = 80;   // metres
    float nodeSpacing = 12;  // metres between lane nodes
    float greenTime = 10;    // seconds of each green phase

    struct Building {
        BuildingPlan plan;  // world position
        Ref<SceneObject> object;
    };

    static void Reflect(TypeBuilder<CityGenerator>& b);
    // Plans the city and builds its objects (once: a copy of a built city keeps its objects).
    void OnCreate() override;

    // The parameters as given to the planner.
    CityParams params() const;
    // The plan (in the generator's local frame); empty before OnCreate.
    const CityLayout& layout() const { return layout_; }
    // Street centre lines, world space, one per street row or column.
    std::vector<StreetLine> StreetCentreLines() const;
    // Block rectangles (kerb to kerb), world space.
    std::vector<GroundRect> BlockRects() const;
    // A random point on a sidewalk, world space, at sidewalk height.
    Vec3 RandomSidewalkPoint(RandomGenerator& rng) const;
    // Every building with its object.
    const std::vector<Building>& buildings() const { return buildings_; }
    // Junctions in grid order (JunctionAt) and lane paths in segment order.
    const std::vector<Ref<WaysControl>>& junctions() const { return junctions_; }
    const std::vector<Ref<VehiclePath>>& paths() const { return paths_; }

  private:
    void Build(Transform& root);
    void BuildGround(Transform& root);
    void BuildEdges(Transform& root);
    void BuildBlocks(Transform& root);
    void BuildStreets(Transform& root);
    void BuildRoadGraph(Transform& root);
    void BuildFurniture(Transform& root);
    void Collect(Transform& root);

    CityLayout layout_;
    std::vector<Building> buildings_;
    std::vector<Ref<WaysControl>> junctions_;
    std::vector<Ref<VehiclePath>> paths_;
};

}  // namespace hc
