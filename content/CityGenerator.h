#pragma once
// Builds a whole city under its object at OnCreate, deterministically from `seed` and a few
// numbers: tiled ground, raised sidewalks, lane markings and zebra crossings, buildings (layer
// "Impact"), a park, water along one edge (tag "Water"), street lamps, traffic-light posts and the
// road graph (a two-way VehiclePath of Node objects per street segment, meeting WaysControl
// junctions). It also labels the navigation floor: the roads (and the ground beyond the outer
// streets, and the seabed) as kRoadArea, the zebra crossings as kCrossingArea, the blocks as the
// plain walkable area, so that people whose agents walk kWalkerAreas keep to the sidewalks and
// cross the streets on the zebras.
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
    // Navigation areas of the generated ground (the blocks are area 1, the plain walkable area).
    static constexpr int kRoadArea = 2;
    static constexpr int kCrossingArea = 3;
    // Area mask of people on foot: the blocks and the zebra crossings.
    static constexpr int kWalkerAreas = 1 << (1 - 1) | 1 << (kCrossingArea - 1);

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
    // Zebra crossings (kerb to kerb across the street, the zebra's depth along it), world space.
    std::vector<GroundRect> CrossingRects() const;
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
    void BuildKerbRamps(Transform& root);
    void BuildWalkAreas(Transform& root);
    void Collect(Transform& root);

    CityLayout layout_;
    std::vector<Building> buildings_;
    std::vector<Ref<WaysControl>> junctions_;
    std::vector<Ref<VehiclePath>> paths_;
};

}  // namespace hc
