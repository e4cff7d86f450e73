/*
 * Turns the plan made by CityLayout into scene objects under a child named "Generated", working in
 * the generator's local frame. OnCreate plans first, then either builds that child or, when it is
 * already there, gathers references from it. Both routes fill the same lists of junctions, lane
 * paths and buildings in plan order, so an index into the plan also serves as an index into the
 * list. The build steps have an order: the traffic lights read the junction list that the road
 * graph step fills. The world-space queries at the end are answered from the stored plan and the
 * generator's transform, not from the built objects.
 */
#include "content/CityGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/nav/NavArea.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FallLimit.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/world/World.h"
#include "vehicles/Node.h"
#include "vehicles/TrafficLight.h"
#include "vehicles/VehiclePath.h"
#include "vehicles/WaysControl.h"

namespace hc {

namespace {

const Color kAsphalt{0.20f, 0.20f, 0.22f, 1};
const Color kPavement{0.62f, 0.62f, 0.60f, 1};
const Color kLotConcrete{0.50f, 0.50f, 0.48f, 1};
const Color kGrass{0.30f, 0.55f, 0.25f, 1};
const Color kWater{0.15f, 0.35f, 0.60f, 1};
const Color kSeabed{0.35f, 0.32f, 0.25f, 1};
const Color kLineYellow{0.95f, 0.80f, 0.20f, 1};
const Color kLineWhite{0.92f, 0.92f, 0.90f, 1};
const Color kMetal{0.25f, 0.27f, 0.30f, 1};
const Color kBlack{0, 0, 0, 1};

// A negative lookup result is clamped to 0, so the return value can be assigned as a layer without
// a further check.
int LayerOf(World& w, const char* name) {
    return std::max(0, w.layers().LayerByName(name));
}

// A child object, optionally drawn as a built-in mesh.
SceneObject* Make(World& w, Transform& parent, std::string name, const Vec3& localPos,
                  const Vec3& scale = Vec3{1}, const char* mesh = nullptr,
                  const Color& color = Color::White(), const Color& emissive = kBlack) {
    SceneObject* g = w.CreateObject(std::move(name), &parent);
    g->transform().SetLocalPosition(localPos);
    // The scale sits on the object itself and children inherit it. Objects that get children, such
    // as the groups, the water and the light posts, are therefore made with the default scale of
    // 1, and their drawn parts carry the sizes.
    g->transform().SetLocalScale(scale);
    if (mesh) {
        auto* r = g->Add<MeshRenderer>();
        r->mesh = mesh;
        r->material.color = color;
        r->material.emissive = emissive;
    }
    return g;
}

// A static box collider filling the object's (scaled) unit cube.
void Solid(SceneObject* g, int layer, const char* tag = nullptr) {
    g->layer = layer;
    if (tag) g->SetTag(tag);
    g->Add<BoxCollider>();
}

// A flat box on the ground covering `r`, from y0 to y1.
SceneObject* Slab(World& w, Transform& parent, std::string name, const GroundRect& r, float y0,
                  float y1, const Color& c) {
    // The box is placed by its middle: y0 = -1 and y1 = 0 give a centre at -0.5 and a height of 1,
    // which puts the top face at road level 0.
    return Make(w, parent, std::move(name), r.centre((y0 + y1) * 0.5f),
                {r.width(), y1 - y0, r.depth()}, "cube", c);
}

}  // namespace

void CityGenerator::Reflect(TypeBuilder<CityGenerator>& b) {
    b.Base<Component>()
        .Field("seed", &CityGenerator::seed)
        .Field("blocksX", &CityGenerator::blocksX)
        .Field("blocksZ", &CityGenerator::blocksZ)
        .Field("blockSize", &CityGenerator::blockSize)
        .Field("streetWidth", &CityGenerator::streetWidth)
        .Field("lanesPerDirection", &CityGenerator::lanesPerDirection)
        .Field("sidewalkWidth", &CityGenerator::sidewalkWidth)
        .Field("minBuildingHeight", &CityGenerator::minBuildingHeight)
        .Field("maxBuildingHeight", &CityGenerator::maxBuildingHeight)
        .Field("parkBlockX", &CityGenerator::parkBlockX)
        .Field("parkBlockZ", &CityGenerator::parkBlockZ)
        .Field("waterEdge", &CityGenerator::waterEdge)
        .Field("waterWidth", &CityGenerator::waterWidth)
        .Field("nodeSpacing", &CityGenerator::nodeSpacing)
        .Field("greenTime", &CityGenerator::greenTime);
}

CityParams CityGenerator::params() const {
    CityParams p;
    // The step through uint32_t keeps a negative seed from being sign-extended: -1 reaches the
    // planner as 4294967295, not as the largest 64-bit value.
    p.seed = static_cast<uint64_t>(static_cast<uint32_t>(seed));
    p.blocksX = blocksX;
    p.blocksZ = blocksZ;
    p.blockSize = blockSize;
    p.streetWidth = streetWidth;
    p.lanesPerDirection = lanesPerDirection;
    p.sidewalkWidth = sidewalkWidth;
    p.minBuildingHeight = minBuildingHeight;
    p.maxBuildingHeight = maxBuildingHeight;
    p.parkBlockX = parkBlockX;
    p.parkBlockZ = parkBlockZ;
    p.waterEdge = waterEdge;
    p.waterWidth = waterWidth;
    p.nodeSpacing = nodeSpacing;
    p.greenTime = greenTime;
    return p;
}

void CityGenerator::OnCreate() {
    // Planned on both routes, because the plan itself is not taken from the existing objects: the
    // queries read it, and Collect pairs the buildings it finds with it by index. That pairing
    // holds as long as the parameters are still those the objects were built with.
    layout_ = CityLayout::Plan(params());
    if (Transform* existing = transform().Find("Generated")) {
        Collect(*existing);
        return;
    }
    // Built switched off, so that every part wakes up only once all references are in place.
    SceneObject* city = world().CreateObject("Generated", &transform());
    city->SetActive(false);
    Build(city->transform());
    city->SetActive(true);
}

void CityGenerator::Build(Transform& root) {
    BuildGround(root);
    BuildEdges(root);
    BuildBlocks(root);
    BuildStreets(root);
    // Must run before BuildFurniture, which indexes junctions_ to give each traffic light its lane
    // node.
    BuildRoadGraph(root);
    BuildFurniture(root);
    BuildKerbRamps(root);
    BuildWalkAreas(root);
}

void CityGenerator::BuildGround(Transform& root) {
    World& w = world();
    Transform& ground = Make(w, root, "Ground", {})->transform();
    const int groundLayer = LayerOf(w, "Ground");
    int i = 0;
    // Tiles, not one slab: short ground rays miss very large boxes.
    for (GroundRect r : layout_.groundTiles) {
        // Tiles reach into their neighbours so that rays on the seams hit (see kTileOverlap).
        r.x0 -= kTileOverlap;
        // The loop variable is a copy, so the plan keeps its exact tile borders; BuildEdges
        // measures the city from those and not from the widened boxes.
        r.x1 += kTileOverlap;
        r.z0 -= kTileOverlap;
        r.z1 += kTileOverlap;
        Solid(Slab(w, ground, "Tile " + std::to_string(i++), r, -1, 0, kAsphalt), groundLayer,
              "street");
    }
    if (!layout_.hasWater) return;
    const GroundRect& wr = layout_.water;
    // The centre at -1.5 and the trigger height of 3 make the water reach from -3, the top of the
    // seabed slabs, up to road level. The object stays unscaled, so the trigger size is in plain
    // units and the surface child is not stretched.
    SceneObject* water = Make(w, root, "Water", wr.centre(-1.5f));
    water->SetTag("Water");
    water->layer = LayerOf(w, "Water");
    auto* trigger = water->Add<BoxCollider>();
    trigger->SetTrigger(true);
    trigger->SetSize({wr.width(), 3, wr.depth()});
    // Local height 1.2 under a parent at -1.5 puts the middle of the drawn surface at -0.3, a
    // little below the road. It gets no collider; contact with water goes through the trigger.
    auto* surface = Make(w, water->transform(), "Surface", {0, 1.2f, 0},
                         {wr.width(), 0.1f, wr.depth()}, "cube", kWater);
    surface->Get<MeshRenderer>()->castShadows = false;
    i = 0;
    for (const GroundRect& r : layout_.seabedTiles)
        Solid(Slab(w, ground, "Seabed " + std::to_string(i++), r, -4, -3, kSeabed), groundLayer);
}

void CityGenerator::BuildEdges(Transform& root) {
    World& w = world();
    // Everything the city stands on: ground tiles, water and seabed.
    GroundRect all = layout_.groundTiles.empty() ? GroundRect{} : layout_.groundTiles.front();
    auto grow = [&all](const GroundRect& r) {
        all.x0 = std::min(all.x0, r.x0);
        all.z0 = std::min(all.z0, r.z0);
        all.x1 = std::max(all.x1, r.x1);
        all.z1 = std::max(all.z1, r.z1);
    };
    for (const GroundRect& r : layout_.groundTiles) grow(r);
    if (layout_.hasWater) grow(layout_.water);
    for (const GroundRect& r : layout_.seabedTiles) grow(r);

    // A concrete wall round the whole city, so that its end is plain to see and a walk stops
    // there: taller than a jump, and standing from the seabed's depth so that swimming out meets
    // it too. With it and behind it an unseen wall on a layer of its own, thick and going up well
    // over any flight, so that nobody glides or flies out over the top, stands on it, or is pushed
    // through the concrete; rope, climbing and feelers never see it.
    Transform& edges = Make(w, root, "Edges", {})->transform();
    const int groundLayer = LayerOf(w, "Ground");
    const int edgeLayer = LayerOf(w, "Boundary");
    constexpr float kThick = 1.5f, kBottom = -4, kTop = 6, kBehind = 10, kSky = 1000;
    // Makes four strips round the city, from `in` to `out` metres beyond its border. North and
    // south run the full length including the corners, and east and west fit between them, so the
    // corners are closed without overlap. With a border of 0 to 100 and sides(0, 1.5), north
    // covers x -1.5 to 101.5 and z 100 to 101.5, while east covers x 100 to 101.5 and z 0 to 100.
    auto sides = [&all](float in, float out) {
        return std::array<GroundRect, 4>{{
            {all.x0 - out, all.z1 + in, all.x1 + out, all.z1 + out},  // north
            {all.x0 - out, all.z0 - out, all.x1 + out, all.z0 - in},  // south
            {all.x1 + in, all.z0 - in, all.x1 + out, all.z1 + in},    // east
            {all.x0 - out, all.z0 - in, all.x0 - in, all.z1 + in},    // west
        }};
    };
    // Both sets begin at the city's border, so the two inner faces coincide; the unseen strips go
    // on to 11.5 m, 10 m past the back of the concrete.
    const auto concrete = sides(0, kThick), unseen = sides(0, kThick + kBehind);
    const char* names[4] = {"Barrier North", "Barrier South", "Barrier East", "Barrier West"};
    for (int i = 0; i < 4; ++i) {
        Solid(Slab(w, edges, names[i], concrete[i], kBottom, kTop, kLotConcrete), groundLayer);
        const GroundRect& r = unseen[i];
        // Made without a mesh, so there is only a collider. It stands from -4 to 1000, which gives
        // a centre at 498 and a height of 1004.
        Solid(Make(w, edges, std::string(names[i]) + " Unseen", r.centre((kBottom + kSky) * 0.5f),
                   {r.width(), kSky - kBottom, r.depth()}),
              edgeLayer);
    }

    // Anything that still gets out (over the barrier on the rope, through a seam) falls below the
    // world: the hero comes back to where it last stood, other bodies go.
    auto* limit = Make(w, edges, "Fall Limit", {})->Add<FallLimit>();
    // The limits are kept in world space. A turned generator can swap the two corners, a half turn
    // for example, so min and max sort them again before the area is drawn in by 2 m on each side.
    const Vec3 lo = transform().LocalToWorldPoint({all.x0, 0, all.z0});
    const Vec3 hi = transform().LocalToWorldPoint({all.x1, 0, all.z1});
    limit->areaMin = {std::min(lo.x, hi.x) + 2, std::min(lo.z, hi.z) + 2};
    limit->areaMax = {std::max(lo.x, hi.x) - 2, std::max(lo.z, hi.z) - 2};
    // The seabed slabs and the barrier end at -4, so a limit 30 below the generator lies 26 m
    // under the lowest of them and is not reached by a body still resting on the seabed.
    limit->floorHeight = transform().position().y - 30;
}

void CityGenerator::BuildBlocks(Transform& root) {
    World& w = world();
    const int groundLayer = LayerOf(w, "Ground");
    const int impact = LayerOf(w, "Impact");
    const float h = CityLayout::kSidewalkHeight;
    Transform& blocks = Make(w, root, "Blocks", {})->transform();
    for (size_t bi = 0; bi < layout_.blocks.size(); ++bi) {
        const BlockPlan& b = layout_.blocks[bi];
        std::string id = std::to_string(b.bx) + "-" + std::to_string(b.bz);
        // Letters are matched to strips by index, so the names depend on Sidewalks returning at
        // most four strips, in the order south, north, west, east.
        const char* side[] = {"S", "N", "W", "E"};
        auto strips = layout_.Sidewalks(b);
        for (size_t s = 0; s < strips.size(); ++s)
            Solid(Slab(w, blocks, "Sidewalk " + id + side[s], strips[s], 0, h, kPavement),
                  groundLayer);
        // The lot gets the same top height as the sidewalks round it, so a block is level from
        // kerb to kerb and there is no step between the two.
        Solid(Slab(w, blocks, (b.park ? "Park " : "Lot ") + id, layout_.Lot(b), 0, h,
                   b.park ? kGrass : kLotConcrete),
              groundLayer);
    }

    Transform& buildings = Make(w, root, "Buildings", {})->transform();
    for (size_t i = 0; i < layout_.buildings.size(); ++i) {
        const BuildingPlan& p = layout_.buildings[i];
        // The plan gives the foot of the building, while the cube is placed by its middle: a
        // height of 20 puts the centre 10 above the base.
        SceneObject* g = Make(w, buildings, "Building " + std::to_string(i),
                              p.base + Vec3{0, p.size.y * 0.5f, 0}, p.size, "cube", p.color);
        Solid(g, impact, "Building");
        // Facades get rows of windows (lit at night) about a storey apart.
        g->Get<MeshRenderer>()->material.windows = 3.5f;
        Vec3 top = p.base + Vec3{0, p.size.y, 0};
        // Roof pieces are siblings of the building, not children, because its scale would stretch
        // them. They must stay without a BoxCollider, since that is how Collect tells them from
        // the buildings in the same group. Any other roof value leaves the roof bare.
        if (p.roof == 1)
            Make(w, buildings, "RoofUnit " + std::to_string(i), top + Vec3{0, 1.25f, 0},
                 {p.size.x * 0.3f, 2.5f, p.size.z * 0.3f}, "cube", {0.55f, 0.55f, 0.55f, 1});
        else if (p.roof == 2)
            Make(w, buildings, "WaterTank " + std::to_string(i),
                 top + Vec3{p.size.x * 0.25f, 1.5f, -p.size.z * 0.25f}, {3, 1.5f, 3}, "cylinder",
                 {0.45f, 0.32f, 0.22f, 1});
        buildings_.push_back({p, g});
        // Only this copy of the plan is moved to world space; layout_.buildings stays local.
        // Collect does the same conversion, so both routes give equal entries.
        buildings_.back().plan.base = transform().LocalToWorldPoint(p.base);
    }

    Transform& park = Make(w, root, "Trees", {})->transform();
    for (size_t i = 0; i < layout_.trees.size(); ++i) {
        const TreePlan& t = layout_.trees[i];
        // Offsets and sizes are multiplied by the same factor, so a tree grows from its foot and
        // trunk and crown stay joined: a scale of 2 lifts the crown's centre from 3.8 to 7.6. The
        // trunk is solid, the crown is only drawn.
        float s = t.scale;
        SceneObject* trunk =
            Make(w, park, "Trunk " + std::to_string(i), t.position + Vec3{0, 1.5f * s, 0},
                 {0.4f * s, 1.5f * s, 0.4f * s}, "cylinder", {0.40f, 0.28f, 0.16f, 1});
        Solid(trunk, 0);
        Make(w, park, "Crown " + std::to_string(i), t.position + Vec3{0, 3.8f * s, 0},
             Vec3{3.2f * s}, "sphere", {0.20f, 0.48f, 0.18f, 1});
    }
}

void CityGenerator::BuildStreets(Transform& root) {
    World& w = world();
    const CityParams& p = layout_.params;
    Transform& streets = Make(w, root, "Markings", {})->transform();
    // The street is shared by both directions: 14 m with two lanes each way gives 14 / 4 = 3.5 m a
    // lane.
    const float laneWidth = p.streetWidth / static_cast<float>(2 * p.lanesPerDirection);
    // Measured from a junction's centre: half the crossing street plus the depth of a zebra, so
    // that lane lines stop short of the crossings.
    const float clear = p.streetWidth * 0.5f + CityLayout::kCrossingDepth;
    int n = 0;
    auto line = [&](const Vec3& a, const Vec3& b, bool alongX, float offset, float width,
                    const Color& c) {
        Vec3 mid = (a + b) * 0.5f;
        float len = math::Distance(a, b);
        Vec3 pos = mid + (alongX ? Vec3{0, 0, offset} : Vec3{offset, 0, 0});
        // With a thickness of 0.02 the box spans 0 to 0.02, so its top lies just above the asphalt
        // and does not share a plane with it.
        pos.y = 0.01f;
        Vec3 scale = alongX ? Vec3{len, 0.02f, width} : Vec3{width, 0.02f, len};
        Make(w, streets, "Line " + std::to_string(n++), pos, scale, "cube", c)
            ->Get<MeshRenderer>()
            ->castShadows = false;
    };
    for (const SegmentPlan& s : layout_.segments) {
        Vec3 a = layout_.junctions[static_cast<size_t>(s.from)].position;
        Vec3 b = layout_.junctions[static_cast<size_t>(s.to)].position;
        // Taken before the ends move, so both are drawn in along the same direction and the line
        // keeps its middle.
        Vec3 d = math::Normalize(b - a);
        a += d * clear;
        b -= d * clear;
        line(a, b, s.alongX, 0, 0.25f, kLineYellow);
        // Lines between lanes of one direction come in pairs about the yellow centre line. Two
        // lanes of 3.5 m give one pair at +3.5 and -3.5; a single lane gives none.
        for (int k = 1; k < p.lanesPerDirection; ++k) {
            float off = laneWidth * static_cast<float>(k);
            line(a, b, s.alongX, off, 0.12f, kLineWhite);
            line(a, b, s.alongX, -off, 0.12f, kLineWhite);
        }
    }
    Transform& zebras = Make(w, root, "Crossings", {})->transform();
    n = 0;
    for (const CrossingPlan& c : layout_.crossings) {
        const float stripe = 1.2f, pitch = 2.4f;
        // A 14 m street gives 14 / 2.4 = 5 stripes after rounding down. The first then sits at
        // -2.4 * 4 / 2 = -4.8 and the last at +4.8, so the row is centred on the crossing. A very
        // narrow street still gets one stripe.
        int count = std::max(1, static_cast<int>(c.streetWidth / pitch));
        float first = -pitch * static_cast<float>(count - 1) * 0.5f;
        for (int k = 0; k < count; ++k) {
            float off = first + pitch * static_cast<float>(k);
            // The stripes lie lengthwise along the traffic and are set out one after another
            // across the street, so the offset goes on the axis the stripes do not follow.
            Vec3 pos = c.centre + (c.stripesAlongX ? Vec3{0, 0, off} : Vec3{off, 0, 0});
            pos.y = 0.01f;
            Vec3 scale =
                c.stripesAlongX ? Vec3{c.depth, 0.02f, stripe} : Vec3{stripe, 0.02f, c.depth};
            Make(w, zebras, "Zebra " + std::to_string(n++), pos, scale, "cube", kLineWhite)
                ->Get<MeshRenderer>()
                ->castShadows = false;
        }
    }
}

void CityGenerator::BuildRoadGraph(Transform& root) {
    World& w = world();
    const int nodeLayer = LayerOf(w, "Node");
    Transform& graph = Make(w, root, "RoadGraph", {})->transform();
    // Junctions and lane nodes refer to each other, so the graph is made in three steps: bare
    // junction objects first, then the nodes that link to them, and last the WaysControl
    // components that need the finished nodes.
    std::vector<SceneObject*> junctionObjects;
    for (const JunctionPlan& j : layout_.junctions) {
        SceneObject* g =
            Make(w, graph, "Junction " + std::to_string(j.gx) + "-" + std::to_string(j.gz),
                 j.position + Vec3{0, CityLayout::kNodeHeight, 0});
        g->layer = nodeLayer;
        auto* sphere = g->Add<SphereCollider>();
        sphere->SetTrigger(true);
        sphere->SetRadius(1);
        junctionObjects.push_back(g);
    }
    // Lane nodes: exit "1" leaves its junction along nextNode links, exit "2" along previousNode.
    std::vector<std::vector<Transform*>> segNodes;
    for (const SegmentPlan& s : layout_.segments) {
        SceneObject* pathObj = Make(w, graph, "Path " + s.name, {});
        pathObj->layer = nodeLayer;
        std::vector<Transform*> nodes;
        for (size_t i = 0; i < s.nodes.size(); ++i) {
            // The end nodes are named for the exits they form. Four nodes become "1", "Node 1",
            // "Node 2" and "2"; a lone node is named "1".
            std::string name = i == 0                    ? "1"
                               : i + 1 == s.nodes.size() ? "2"
                                                         : "Node " + std::to_string(i);
            SceneObject* g = Make(w, pathObj->transform(), name, s.nodes[i]);
            g->layer = nodeLayer;
            auto* sphere = g->Add<SphereCollider>();
            sphere->SetTrigger(true);
            sphere->SetRadius(0.5f);
            nodes.push_back(&g->transform());
        }
        // A second pass, because nextNode points at a node later in the list, which has to exist
        // already.
        for (size_t i = 0; i < nodes.size(); ++i) {
            auto* n = nodes[i]->sceneObject().Add<Node>();
            n->widthDistance = s.widthDistance;
            n->parentPath = pathObj->name;
            n->firistNode = i == 0;
            n->lastNode = i + 1 == nodes.size();
            // The chain does not stop at its ends: the first node leads back to the junction the
            // segment starts from and the last leads on to the one it ends at, so every node has
            // both links set.
            n->previousNode =
                i == 0 ? &junctionObjects[static_cast<size_t>(s.from)]->transform() : nodes[i - 1];
            n->nextNode = i + 1 == nodes.size()
                              ? &junctionObjects[static_cast<size_t>(s.to)]->transform()
                              : nodes[i + 1];
        }
        // Added in segment order, as is segNodes, so that a segment number from a junction's plan
        // finds its nodes below. The node list is moved away here and must not be used after this.
        paths_.push_back(pathObj->Add<VehiclePath>());
        segNodes.push_back(std::move(nodes));
    }
    for (size_t ji = 0; ji < layout_.junctions.size(); ++ji) {
        const JunctionPlan& j = layout_.junctions[ji];
        auto* wc = junctionObjects[ji]->Add<WaysControl>();
        // Exits are packed: k advances only for arms that have a segment, so a junction with three
        // streets fills way1 to way3 and leaves way4 untouched, whichever arm is missing.
        Ref<Transform>* slots[] = {&wc->way1, &wc->way2, &wc->way3, &wc->way4};
        int* modes[] = {&wc->way1Mode, &wc->way2Mode, &wc->way3Mode, &wc->way4Mode};
        int k = 0;
        int phaseNS = 0, phaseEW = 0;
        for (int a = 0; a < 4; ++a) {
            int s = j.segment[a];
            if (s < 0) continue;
            const SegmentPlan& seg = layout_.segments[static_cast<size_t>(s)];
            // The exit is the end of the segment nearest this junction: the front node if the
            // segment starts here, the back node if it ends here. Bit k of the phase mask stands
            // for the same exit, so if north and south hold ways 1 and 3, phaseNS is 1 + 4 = 5 and
            // phaseEW is 2 + 8 = 10.
            const auto& nodes = segNodes[static_cast<size_t>(s)];
            *slots[k] = seg.from == static_cast<int>(ji) ? nodes.front() : nodes.back();
            *modes[k] = 1;
            (a == static_cast<int>(Arm::North) || a == static_cast<int>(Arm::South) ? phaseNS
                                                                                    : phaseEW) |=
                1 << k;
            ++k;
        }
        wc->ways = k;
        wc->TCActive = j.lit();
        wc->TrafficTime = layout_.params.greenTime;
        // Two phases, north-south and east-west, matching the first two masks below; the third
        // mask is left at 0. Junctions without lights get the same numbers and differ in TCActive.
        wc->TrafficWays = 2;
        wc->trafficNumbers = {phaseNS, phaseEW, 0};
        junctions_.push_back(wc);
    }
}

void CityGenerator::BuildFurniture(Transform& root) {
    World& w = world();
    Transform& lamps = Make(w, root, "Lamps", {})->transform();
    for (size_t i = 0; i < layout_.lamps.size(); ++i) {
        Vec3 p = layout_.lamps[i];
        Make(w, lamps, "Lamp " + std::to_string(i), p + Vec3{0, 3, 0}, {0.15f, 3, 0.15f},
             "cylinder", kMetal);
        // The head is 0.2 thick and centred at 6.1, so its underside is at 6.0. It glows through
        // its emissive colour, and no light source is added here.
        Make(w, lamps, "LampHead " + std::to_string(i), p + Vec3{0, 6.1f, 0}, {0.6f, 0.2f, 0.6f},
             "cube", {1, 0.95f, 0.8f, 1}, {1, 0.85f, 0.55f, 1})
            ->Get<MeshRenderer>()
            ->castShadows = false;
    }
    Transform& posts = Make(w, root, "TrafficLights", {})->transform();
    for (const PostPlan& p : layout_.posts) {
        const JunctionPlan& j = layout_.junctions[static_cast<size_t>(p.junction)];
        SceneObject* post = Make(w, posts,
                                 "TrafficLight " + std::to_string(j.gx) + "-" +
                                     std::to_string(j.gz) + " " + std::to_string(p.exit),
                                 p.position);
        // The parts below are placed in the post's own frame, so this one rotation turns pole,
        // housing and lamps together.
        post->transform().SetLocalRotation(math::Euler(0, p.yaw, 0));
        Transform& t = post->transform();
        Make(w, t, "Pole", {0, 1.6f, 0}, {0.12f, 1.6f, 0.12f}, "cylinder", kMetal);
        Make(w, t, "Housing", {0, 3.6f, 0}, {0.45f, 1.35f, 0.35f}, "cube", {0.1f, 0.1f, 0.1f, 1});
        auto lamp = [&](const char* name, float y, const Color& c) {
            // The housing is 0.35 deep, so its face is at 0.175; a lamp centred at 0.18 stands
            // about half out of it, on the post's local +z side. The colour is passed twice so
            // that the lamp is also emissive.
            SceneObject* g = Make(w, t, name, {0, y, 0.18f}, Vec3{0.3f}, "sphere", c, c);
            g->Get<MeshRenderer>()->castShadows = false;
            return g;
        };
        auto* tl = post->Add<TrafficLight>();
        tl->redLight = lamp("Red", 4.05f, {1, 0.1f, 0.1f, 1});
        tl->yellowLight = lamp("Yellow", 3.6f, {1, 0.75f, 0.1f, 1});
        tl->greenLight = lamp("Green", 3.15f, {0.1f, 1, 0.3f, 1});
        // Reads the exit from the WaysControl that BuildRoadGraph stored under the same junction
        // index.
        tl->currentNode = junctions_[static_cast<size_t>(p.junction)]->Way(p.exit);
    }
}

namespace {

// The footprint of a zebra crossing, local frame.
GroundRect CrossingRect(const CrossingPlan& c) {
    // Depth is measured along the traffic and streetWidth across it. With stripes along x, a depth
    // of 4 and a street of 14 give a rectangle 4 wide in x and 14 in z.
    const float along = c.depth * 0.5f, across = c.streetWidth * 0.5f;
    const float hx = c.stripesAlongX ? along : across, hz = c.stripesAlongX ? across : along;
    return {c.centre.x - hx, c.centre.z - hz, c.centre.x + hx, c.centre.z + hz};
}

// A NavArea over `r` from y0 to y1 (local frame of `owner`).
void AreaBox(SceneObject& owner, const GroundRect& r, float y0, float y1, int area) {
    auto* a = owner.Add<NavArea>();
    a->center = r.centre((y0 + y1) * 0.5f);
    a->size = {r.width(), y1 - y0, r.depth()};
    a->area = area;
}

}  // namespace

void CityGenerator::BuildKerbRamps(Transform& root) {
    // A dropped kerb where each zebra meets the sidewalk: a walking body does not step up even
    // a kerb's height, so the road rises to it over a short ramp in front of the kerb.
    constexpr float kRun = 0.35f, kThick = 0.2f;
    World& w = world();
    const int groundLayer = LayerOf(w, "Ground");
    const float rise = CityLayout::kSidewalkHeight;
    // The slab lies along the slope, so its length is the hypotenuse of run and rise; a rise of
    // 0.15, for example, would need about 0.38.
    const float length = std::sqrt(kRun * kRun + rise * rise);
    Transform& ramps = Make(w, root, "Kerb Ramps", {})->transform();
    int n = 0;
    for (const CrossingPlan& c : layout_.crossings) {
        const Vec3 across = c.stripesAlongX ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 u = across * side;  // from the road toward the kerb
            const Vec3 kerb = c.centre + u * (c.streetWidth * 0.5f);
            const Vec3 slope = math::Normalize(u * kRun + math::kUp * rise);
            const Quat rot = math::FacingRotation(slope);
            // The middle of the ramp's sloping top face: half a run back from the kerb and half
            // the rise up. The crossing's own height is dropped, so the ramp starts from road
            // level. With the kerb at 7 and a rise of 0.15, this is 6.825 along and 0.075 up.
            const Vec3 top =
                Vec3{kerb.x, 0, kerb.z} - u * (kRun * 0.5f) + math::kUp * (rise * 0.5f);
            SceneObject* g = Make(w, ramps, "Ramp " + std::to_string(n++),
                                  top - rot * math::kUp * (kThick * 0.5f),
                                  {c.depth, kThick, length}, "cube", kPavement);
            g->transform().SetLocalRotation(rot);
            Solid(g, groundLayer, "street");
        }
    }
}

void CityGenerator::BuildWalkAreas(Transform& root) {
    // Marked in this order, later boxes winning: everything is road first (the streets, the
    // ground beyond the outer streets, the seabed, the barrier), then the raised blocks are taken
    // back less a band along the kerb (the mesh keeps no margin along an area border, and a
    // person walking the very edge would have one foot in the road), then the zebras' middles,
    // reaching through the bands. The boxes part by footprint, not by height, so the kerb's few
    // centimetres never decide which side a floor cell falls on.
    constexpr float kKerbBand = 0.6f;
    World& w = world();
    GroundRect all = layout_.ground;
    if (layout_.hasWater) {
        all.x0 = std::min(all.x0, layout_.water.x0);
        all.z0 = std::min(all.z0, layout_.water.z0);
        all.x1 = std::max(all.x1, layout_.water.x1);
        all.z1 = std::max(all.z1, layout_.water.z1);
    }
    // The margin of 2 m takes in the concrete barrier, which is 1.5 m thick.
    all = {all.x0 - 2, all.z0 - 2, all.x1 + 2, all.z1 + 2};  // over the barrier's top too
    SceneObject* roads = Make(w, root, "Road Areas", {});
    AreaBox(*roads, all, -6, 4, kRoadArea);
    SceneObject* blocks = Make(w, root, "Walkway Areas", {});
    for (const BlockPlan& b : layout_.blocks) {
        const GroundRect& r = b.rect;
        // A block from 0 to 60 is marked walkable from 0.6 to 59.4; the rim keeps the road area
        // set above.
        AreaBox(*blocks, {r.x0 + kKerbBand, r.z0 + kKerbBand, r.x1 - kKerbBand, r.z1 - kKerbBand},
                -1, 1, nav::kWalkable);
    }
    SceneObject* zebras = Make(w, root, "Crossing Areas", {});
    for (const CrossingPlan& c : layout_.crossings) {
        // Works on a copy, so the drawn zebra and CrossingRects keep the true size. A 14 m street
        // becomes 15.2, reaching 0.6 past each kerb to exactly where the block's walkable box
        // begins; without that, the kerb band would cut the crossing off from the sidewalk. The
        // depth loses 0.6 at each side.
        CrossingPlan walk = c;
        walk.streetWidth += 2 * kKerbBand;
        walk.depth -= 2 * kKerbBand;
        AreaBox(*zebras, CrossingRect(walk), -1, 1, kCrossingArea);
    }
}

void CityGenerator::Collect(Transform& root) {
    // Junctions and paths are direct children of this group, made in plan order, so visiting the
    // children restores both lists in that order. Lane nodes lie one level deeper and are not
    // visited. If the group is gone, the lists stay empty.
    if (Transform* graph = root.Find("RoadGraph"))
        for (Transform* c : graph->children()) {
            if (auto* wc = c->sceneObject().Get<WaysControl>()) junctions_.push_back(wc);
            if (auto* vp = c->sceneObject().Get<VehiclePath>()) paths_.push_back(vp);
        }
    if (Transform* b = root.Find("Buildings")) {
        size_t i = 0;
        for (Transform* c : b->children()) {
            // Roof pieces have no BoxCollider and are passed over without advancing i, so
            // "Building 0", "RoofUnit 0", "Building 1" pair with plans 0 and 1. The second test
            // keeps surplus solid children from reading past the end of the plan.
            if (!c->sceneObject().Get<BoxCollider>() || i >= layout_.buildings.size()) continue;
            Building entry{layout_.buildings[i++], &c->sceneObject()};
            entry.plan.base = transform().LocalToWorldPoint(entry.plan.base);
            buildings_.push_back(entry);
        }
    }
}

std::vector<StreetLine> CityGenerator::StreetCentreLines() const {
    // A copy, so that moving the ends to world space leaves the stored plan local.
    std::vector<StreetLine> out = layout_.streets;
    for (StreetLine& s : out) {
        s.a = transform().LocalToWorldPoint(s.a);
        s.b = transform().LocalToWorldPoint(s.b);
    }
    return out;
}

std::vector<GroundRect> CityGenerator::BlockRects() const {
    // Only the position is added, since a GroundRect is aligned to the axes and could not hold a
    // turned block: a generator at x = 100 moves 0 to 60 to 100 to 160.
    Vec3 o = transform().position();
    std::vector<GroundRect> out;
    for (const BlockPlan& b : layout_.blocks)
        out.push_back({b.rect.x0 + o.x, b.rect.z0 + o.z, b.rect.x1 + o.x, b.rect.z1 + o.z});
    return out;
}

std::vector<GroundRect> CityGenerator::CrossingRects() const {
    const Vec3 o = transform().position();
    std::vector<GroundRect> out;
    for (const CrossingPlan& c : layout_.crossings) {
        // Uses the planned crossing, not the one lengthened and narrowed for the walk areas, so
        // these rectangles end at the kerbs.
        const GroundRect r = CrossingRect(c);
        out.push_back({r.x0 + o.x, r.z0 + o.z, r.x1 + o.x, r.z1 + o.z});
    }
    return out;
}

Vec3 CityGenerator::RandomSidewalkPoint(RandomGenerator& rng) const {
    // The point is picked in the local frame, from the caller's own generator, and then moved to
    // world space.
    return transform().LocalToWorldPoint(layout_.RandomSidewalkPoint(rng));
}

}  // namespace hc
