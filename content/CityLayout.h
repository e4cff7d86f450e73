#pragma once
// The plan of a generated city, computed from a seed and a few numbers before any object exists:
// a grid of blocks between streets, junctions at every street crossing, lane node positions,
// buildings, park, water and street furniture. Coordinates are metres in the generator's local
// frame, the city centred on its origin, ground level y = 0.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/Random.h"

namespace hc {

// The city side that borders water (North = +Z, East = +X, South = -Z, West = -X).
enum class WaterEdge { None = 0, North = 1, East = 2, South = 3, West = 4 };
HC_ENUM_NAMES(WaterEdge, {"None", 0}, {"North", 1}, {"East", 2}, {"South", 3}, {"West", 4})

struct CityParams {
    uint64_t seed = 1;
    int blocksX = 8;               // blocks along X (1..40)
    int blocksZ = 8;               // blocks along Z (1..40)
    float blockSize = 60;          // block side between kerbs, metres (20..200)
    float streetWidth = 14;        // kerb to kerb, metres (6..30)
    int lanesPerDirection = 2;     // 1..4
    float sidewalkWidth = 3;       // metres, inside the block
    float minBuildingHeight = 8;   // metres
    float maxBuildingHeight = 60;  // metres
    int parkBlockX = -1;           // block of the park; -1 (either) = no park
    int parkBlockZ = -1;
    WaterEdge waterEdge = WaterEdge::West;
    float waterWidth = 80;   // metres of water beyond the quay
    float nodeSpacing = 12;  // target lane node spacing, metres (10..15 works best)
    float greenTime = 10;    // seconds of each green phase at lit junctions

    // Clamps every number into its working range.
    CityParams Sanitized() const;
};

// Axis-aligned rectangle on the ground (x, z), metres.
struct GroundRect {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    float width() const { return x1 - x0; }
    float depth() const { return z1 - z0; }
    Vec3 centre(float y = 0) const { return {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}; }
    bool Contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    // Overlap with a positive area (touching edges do not count).
    bool Overlaps(const GroundRect& o) const {
        return x0 < o.x1 && x1 > o.x0 && z0 < o.z1 && z1 > o.z0;
    }
};

// Arms of a junction, in the order its exits are numbered (way1 is the first present arm).
enum class Arm { North = 0, East = 1, South = 2, West = 3 };
// Unit direction of an arm.
Vec3 ArmDirection(Arm a);

struct JunctionPlan {
    Vec3 position;
    int gx = 0, gz = 0;                 // grid coordinates, 0..blocksX / 0..blocksZ
    int segment[4] = {-1, -1, -1, -1};  // street segment on each arm (Arm order), or -1
    int exitCount() const;
    bool lit() const { return exitCount() >= 3; }  // junctions with 3 or 4 exits run lights
};

// One street between two neighbouring junctions; its lane nodes run from `from` to `to`.
struct SegmentPlan {
    int from = 0, to = 0;     // junction indices; `from` has the lower coordinate
    bool alongX = true;       // runs along X (else along Z)
    std::vector<Vec3> nodes;  // lane node positions, from `from` to `to`
    float widthDistance = 3;  // lateral band of the two-way lane, metres
    std::string name;         // path name
};

// A whole street centre line, kerb to kerb `width` wide.
struct StreetLine {
    Vec3 a, b;
    float width = 0;
    bool alongX = true;
};

struct BlockPlan {
    GroundRect rect;  // kerb to kerb
    int bx = 0, bz = 0;
    bool park = false;
};

struct BuildingPlan {
    Vec3 base;  // centre of the footprint at ground level
    Vec3 size;  // width, height, depth
    Color color;
    int roof = 0;  // 0 none, 1 roof unit, 2 water tank
    int block = 0;
    GroundRect footprint() const {
        return {base.x - size.x * 0.5f, base.z - size.z * 0.5f, base.x + size.x * 0.5f,
                base.z + size.z * 0.5f};
    }
};

struct PostPlan {
    Vec3 position;
    float yaw = 0;  // degrees; the lamps face the approaching traffic
    int junction = 0;
    int exit = 1;  // the exit (1..4) whose node the post shows
};

struct CrossingPlan {
    Vec3 centre;
    bool stripesAlongX = true;  // long side of each stripe (the street's direction)
    float streetWidth = 0;
    float depth = 0;
};

struct TreePlan {
    Vec3 position;
    float scale = 1;
};

class CityLayout {
  public:
    static constexpr float kSidewalkHeight = 0.15f;  // kerb height, metres
    static constexpr float kNodeHeight = 0.5f;       // lane nodes float this far above the road
    static constexpr float kCrossingDepth = 3;       // zebra depth along the street, metres
    static constexpr float kStopRunUp = 10;          // last lane node to zebra, metres
    static constexpr float kMaxTile = 100;           // longest ground tile side, metres
    static constexpr float kMargin = 10;             // ground beyond the outer streets, metres
    static constexpr float kQuay = 6;                // ground between the outer street and water

    // Deterministic plan: the same parameters always give the same city.
    static CityLayout Plan(const CityParams& params);

    CityParams params;
    std::vector<JunctionPlan> junctions;
    std::vector<SegmentPlan> segments;
    std::vector<StreetLine> streets;
    std::vector<BlockPlan> blocks;
    std::vector<BuildingPlan> buildings;
    std::vector<GroundRect> groundTiles;
    std::vector<GroundRect> seabedTiles;
    bool hasWater = false;
    GroundRect water;
    std::vector<Vec3> lamps;
    std::vector<PostPlan> posts;
    std::vector<CrossingPlan> crossings;
    std::vector<TreePlan> trees;
    GroundRect ground;  // everything the ground tiles cover

    // Junction index at grid (gx, gz).
    int JunctionAt(int gx, int gz) const { return gz * (params.blocksX + 1) + gx; }
    // The four sidewalk strips of a block (south, north, west, east), kerb side outward.
    std::vector<GroundRect> Sidewalks(const BlockPlan& b) const;
    // The lot inside a block's sidewalks.
    GroundRect Lot(const BlockPlan& b) const;
    // A random point on a sidewalk, at sidewalk height.
    Vec3 RandomSidewalkPoint(RandomGenerator& rng) const;

  private:
    void PlanStreets();
    void PlanBlocks(RandomGenerator& rng);
    void PlanGround();
    void PlanFurniture();
};

}  // namespace hc
