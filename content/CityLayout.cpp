/*
 * Computes a whole city as plain lists of positions, rectangles and indices, without creating a
 * world object. Plan clamps the parameters, then runs four passes whose order matters because each
 * reads what earlier ones stored: blocks take their corners from the junctions, the ground its
 * extent from the first and last junction, and the furniture both blocks and junctions. Lists
 * refer to each other by index, so their order must not change once filled. Only the block pass
 * draws random numbers, all from one seeded generator, so adding, removing or reordering a draw
 * changes every later choice for the same seed.
 */
#include "content/CityLayout.h"

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

// Splits [a, b] into equal pieces no longer than `maxLen`.
std::vector<std::pair<float, float>> SplitSpan(float a, float b, float maxLen) {
    // The small slack keeps rounding noise from adding a piece when the span is an exact multiple
    // of maxLen. A span of 250 with maxLen 100 gives 2.5, so three pieces of 83.3. An empty span
    // still yields one piece of zero length.
    int n = std::max(1, static_cast<int>(std::ceil((b - a) / maxLen - 1e-4f)));
    std::vector<std::pair<float, float>> out;
    float step = (b - a) / static_cast<float>(n);
    // Each inner edge comes from the same expression in both neighbouring pieces, and the last
    // piece ends on b itself, so rounding leaves no gap or overhang.
    for (int i = 0; i < n; ++i)
        out.emplace_back(a + step * static_cast<float>(i),
                         i == n - 1 ? b : a + step * static_cast<float>(i + 1));
    return out;
}

// Cuts both axes separately and combines them row by row, x running fastest: 250 by 120 metres
// with maxLen 100 gives 3 times 2 tiles.
std::vector<GroundRect> Tiles(const GroundRect& r, float maxLen) {
    std::vector<GroundRect> out;
    for (auto [z0, z1] : SplitSpan(r.z0, r.z1, maxLen))
        for (auto [x0, x1] : SplitSpan(r.x0, r.x1, maxLen)) out.push_back({x0, z0, x1, z1});
    return out;
}

// PlanBlocks draws an index from the array's size, so an entry can be added without touching other
// code, though existing seeds may then get other colours.
const Color kFacades[] = {
    {0.78f, 0.72f, 0.62f, 1}, {0.62f, 0.66f, 0.72f, 1}, {0.72f, 0.52f, 0.42f, 1},
    {0.85f, 0.82f, 0.75f, 1}, {0.50f, 0.56f, 0.62f, 1}, {0.66f, 0.60f, 0.52f, 1},
    {0.58f, 0.70f, 0.74f, 1}, {0.80f, 0.66f, 0.50f, 1},
};

}  // namespace

Vec3 ArmDirection(Arm a) {
    switch (a) {
        case Arm::North:
            return {0, 0, 1};
        case Arm::East:
            return {1, 0, 0};
        case Arm::South:
            return {0, 0, -1};
        case Arm::West:
            return {-1, 0, 0};
    }
    // Reached only by a value outside the four arms, since the switch returns for each of them.
    return {0, 0, 1};
}

// A corner of the grid counts 2, an outer edge 3 and an inner junction 4, so lit() is false just
// at the four corners.
int JunctionPlan::exitCount() const {
    int n = 0;
    for (int s : segment) n += s >= 0 ? 1 : 0;
    return n;
}

// Works on a copy, from top to bottom, because some limits depend on values clamped before them.
// The park indices pass through unchanged: a pair outside the grid simply matches no block.
CityParams CityParams::Sanitized() const {
    CityParams p = *this;
    // At least one block each way means at least four junctions, which PlanGround needs when it
    // takes the first and the last.
    p.blocksX = math::Clamp(p.blocksX, 1, 40);
    p.blocksZ = math::Clamp(p.blocksZ, 1, 40);
    p.blockSize = math::Clamp(p.blockSize, 20.0f, 200.0f);
    p.streetWidth = math::Clamp(p.streetWidth, 6.0f, 30.0f);
    p.lanesPerDirection = math::Clamp(p.lanesPerDirection, 1, 4);
    // Needs the clamped blockSize. A quarter of the block at most on each side leaves a lot of at
    // least half the block: 20 m blocks allow 5 m sidewalks and keep a 10 m lot.
    p.sidewalkWidth = math::Clamp(p.sidewalkWidth, 1.0f, p.blockSize * 0.25f);
    p.minBuildingHeight = std::max(3.0f, p.minBuildingHeight);
    // Must follow the line above, so the range can't be inverted: a minimum of 50 with a maximum
    // of 40 gives 50 for both.
    p.maxBuildingHeight = std::max(p.minBuildingHeight, p.maxBuildingHeight);
    p.waterWidth = math::Clamp(p.waterWidth, 10.0f, 1000.0f);
    p.nodeSpacing = math::Clamp(p.nodeSpacing, 5.0f, 50.0f);
    p.greenTime = std::max(1.0f, p.greenTime);
    return p;
}

CityLayout CityLayout::Plan(const CityParams& in) {
    CityLayout c;
    // Has to come first, because JunctionAt and all four passes read the clamped params.
    c.params = in.Sanitized();
    RandomGenerator rng(c.params.seed);
    c.PlanStreets();
    c.PlanBlocks(rng);
    c.PlanGround();
    c.PlanFurniture();
    return c;
}

void CityLayout::PlanStreets() {
    const CityParams& p = params;
    // Distance between neighbouring street centre lines. The defaults give 60 + 14 = 74 m, so
    // eight blocks reach from -296 to 296.
    const float pitch = p.blockSize + p.streetWidth;
    const float halfX = static_cast<float>(p.blocksX) * pitch * 0.5f;
    const float halfZ = static_cast<float>(p.blocksZ) * pitch * 0.5f;
    // Row by row with gx fastest, the order JunctionAt computes its index from; swapping the loops
    // would break every lookup.
    for (int gz = 0; gz <= p.blocksZ; ++gz)
        for (int gx = 0; gx <= p.blocksX; ++gx) {
            JunctionPlan j;
            j.gx = gx;
            j.gz = gz;
            j.position = {-halfX + static_cast<float>(gx) * pitch, 0,
                          -halfZ + static_cast<float>(gz) * pitch};
            junctions.push_back(j);
        }

    const float laneWidth = p.streetWidth / static_cast<float>(2 * p.lanesPerDirection);
    // Distance from the centre line to the middle of the outermost lane, but at least 3 m. A 14 m
    // street with two lanes each way has 3.5 m lanes and a band of 7 - 1.75 = 5.25.
    const float band = std::max(3.0f, p.streetWidth * 0.5f - laneWidth * 0.5f);
    // Nodes keep clear of the junction box and its zebra crossing, and the last one before a
    // junction lies far enough out that a street car seeing red there stops before the crossing:
    // it brakes from its arrival radius (10 m) round that node until it is 10 m from the junction.
    const float clear = std::min(p.streetWidth * 0.5f + kCrossingDepth + kStopRunUp,
                                 (p.blockSize + p.streetWidth) * 0.4f);
    auto addSegment = [&](int from, int to, bool alongX, std::string name) {
        SegmentPlan s;
        s.from = from;
        s.to = to;
        s.alongX = alongX;
        s.widthDistance = band;
        s.name = std::move(name);
        Vec3 a = junctions[static_cast<size_t>(from)].position;
        Vec3 b = junctions[static_cast<size_t>(to)].position;
        Vec3 d = math::Normalize(b - a);
        Vec3 start = a + d * clear, end = b - d * clear;
        float len = math::Distance(start, end);
        // Rounds to the spacing nearest the target. With defaults 34 m remain, 34 / 12 rounds to 3
        // gaps, hence 4 nodes 11.3 m apart. The minimum of two keeps the division by n - 1 below
        // valid.
        int n = std::max(2, static_cast<int>(std::lround(len / p.nodeSpacing)) + 1);
        for (int i = 0; i < n; ++i) {
            Vec3 q = math::Lerp(start, end, static_cast<float>(i) / static_cast<float>(n - 1));
            q.y = kNodeHeight;
            s.nodes.push_back(q);
        }
        int idx = static_cast<int>(segments.size());
        segments.push_back(std::move(s));
        return idx;
    };
    // A segment is entered at both its ends: as the east arm of its lower junction and the west
    // arm of the upper one. Arms on the city's rim keep -1, which is what exitCount relies on.
    for (int gz = 0; gz <= p.blocksZ; ++gz)
        for (int gx = 0; gx < p.blocksX; ++gx) {
            int a = JunctionAt(gx, gz), b = JunctionAt(gx + 1, gz);
            int s =
                addSegment(a, b, true, "Street X" + std::to_string(gz) + "-" + std::to_string(gx));
            junctions[static_cast<size_t>(a)].segment[static_cast<int>(Arm::East)] = s;
            junctions[static_cast<size_t>(b)].segment[static_cast<int>(Arm::West)] = s;
        }
    for (int gx = 0; gx <= p.blocksX; ++gx)
        for (int gz = 0; gz < p.blocksZ; ++gz) {
            int a = JunctionAt(gx, gz), b = JunctionAt(gx, gz + 1);
            int s =
                addSegment(a, b, false, "Street Z" + std::to_string(gx) + "-" + std::to_string(gz));
            junctions[static_cast<size_t>(a)].segment[static_cast<int>(Arm::North)] = s;
            junctions[static_cast<size_t>(b)].segment[static_cast<int>(Arm::South)] = s;
        }

    // These lines run unbroken through the junctions, one per grid line, and end at the centres of
    // the outermost junctions.
    for (int gz = 0; gz <= p.blocksZ; ++gz)
        streets.push_back({junctions[static_cast<size_t>(JunctionAt(0, gz))].position,
                           junctions[static_cast<size_t>(JunctionAt(p.blocksX, gz))].position,
                           p.streetWidth, true});
    for (int gx = 0; gx <= p.blocksX; ++gx)
        streets.push_back({junctions[static_cast<size_t>(JunctionAt(gx, 0))].position,
                           junctions[static_cast<size_t>(JunctionAt(gx, p.blocksZ))].position,
                           p.streetWidth, false});
}

void CityLayout::PlanBlocks(RandomGenerator& rng) {
    const CityParams& p = params;
    const float hs = p.streetWidth * 0.5f;
    for (int bz = 0; bz < p.blocksZ; ++bz)
        for (int bx = 0; bx < p.blocksX; ++bx) {
            // Opposite corner junctions, each moved inward by half a street, give the kerb
            // rectangle: centres at -296 and -222 with 14 m streets leave -289 to -229, the 60 m
            // block.
            Vec3 sw = junctions[static_cast<size_t>(JunctionAt(bx, bz))].position;
            Vec3 ne = junctions[static_cast<size_t>(JunctionAt(bx + 1, bz + 1))].position;
            BlockPlan b;
            b.rect = {sw.x + hs, sw.z + hs, ne.x - hs, ne.z - hs};
            b.bx = bx;
            b.bz = bz;
            // Both indices must match, so -1 in either one means no park.
            b.park = bx == p.parkBlockX && bz == p.parkBlockZ;
            blocks.push_back(b);
        }

    const float centreX = static_cast<float>(p.blocksX - 1) * 0.5f;
    const float centreZ = static_cast<float>(p.blocksZ - 1) * 0.5f;
    // The floor of 1 avoids dividing by zero in a city of one block. With eight blocks the centre
    // is 3.5, so a corner block gets ring 1 and the middle ones 0.5 / 3.5 = 0.14.
    const float maxRing = std::max(1.0f, std::max(centreX, centreZ));
    for (size_t bi = 0; bi < blocks.size(); ++bi) {
        const BlockPlan& b = blocks[bi];
        GroundRect lot = Lot(b);
        if (b.park) {
            // A ring of trees round a clearing (room for a helicopter).
            for (int iz = 0; iz < 3; ++iz)
                for (int ix = 0; ix < 3; ++ix) {
                    if (ix == 1 && iz == 1) continue;
                    // Cell centres lie at 1/6, 1/2 and 5/6 of the lot. The jitter of 0.08 is less
                    // than 1/6, so a tree stays inside the lot.
                    float fx = (static_cast<float>(ix) + 0.5f) / 3,
                          fz = (static_cast<float>(iz) + 0.5f) / 3;
                    float jx = rng.Range(-0.08f, 0.08f), jz = rng.Range(-0.08f, 0.08f);
                    trees.push_back({{lot.x0 + lot.width() * (fx + jx), kSidewalkHeight,
                                      lot.z0 + lot.depth() * (fz + jz)},
                                     rng.Range(0.8f, 1.3f)});
                }
            continue;
        }
        // Taller towers towards the middle of the city.
        float ring = std::max(std::abs(static_cast<float>(b.bx) - centreX),
                              std::abs(static_cast<float>(b.bz) - centreZ)) /
                     maxRing;
        int split = rng.Range(0, 4);  // 0 whole lot, 1 two along X, 2 two along Z, 3 four
        int nx = (split == 1 || split == 3) ? 2 : 1, nz = (split == 2 || split == 3) ? 2 : 1;
        for (int iz = 0; iz < nz; ++iz)
            for (int ix = 0; ix < nx; ++ix) {
                GroundRect plot{
                    lot.x0 + lot.width() * static_cast<float>(ix) / static_cast<float>(nx),
                    lot.z0 + lot.depth() * static_cast<float>(iz) / static_cast<float>(nz),
                    lot.x0 + lot.width() * static_cast<float>(ix + 1) / static_cast<float>(nx),
                    lot.z0 + lot.depth() * static_cast<float>(iz + 1) / static_cast<float>(nz)};
                // The gap is taken off all four sides, so two buildings sharing a lot stand 2 to 6
                // m apart.
                float gap = rng.Range(1.0f, 3.0f);
                GroundRect f{plot.x0 + gap, plot.z0 + gap, plot.x1 - gap, plot.z1 - gap};
                // Drops plots too narrow to build on: a 10 m lot cut in two leaves 5 m, and even a
                // gap of 1 m leaves only 3. The remaining draws for that plot are skipped too.
                if (f.width() < 4 || f.depth() < 4) continue;
                float v = rng.Value();
                // Scales the height range from 1 at the centre down to 0.4 on the outermost ring.
                float tall = 1.0f - 0.6f * ring;
                // The power favours low buildings: with heights 8 to 60 and tall = 1, v = 0.5
                // gives 8 + 52 * 0.354 = 26.4 m rather than 34.
                float h = p.minBuildingHeight +
                          (p.maxBuildingHeight - p.minBuildingHeight) * std::pow(v, 1.5f) * tall;
                BuildingPlan bp;
                bp.base = f.centre(kSidewalkHeight);
                bp.size = {f.width(), h, f.depth()};
                Color c = kFacades[rng.Range(0, static_cast<int>(std::size(kFacades)))];
                // One factor for all three channels varies the brightness and keeps the hue.
                float shade = rng.Range(0.9f, 1.1f);
                bp.color = {math::Saturate(c.r * shade), math::Saturate(c.g * shade),
                            math::Saturate(c.b * shade), 1};
                float r = rng.Value();
                bp.roof = r < 0.2f ? 1 : (r < 0.3f ? 2 : 0);
                bp.block = static_cast<int>(bi);
                buildings.push_back(bp);
            }
    }
}

void CityLayout::PlanGround() {
    const CityParams& p = params;
    const float hs = p.streetWidth * 0.5f;
    // Row order puts the south-west corner first and the north-east corner last, so these two
    // bound the grid.
    const Vec3 lo = junctions.front().position, hi = junctions.back().position;
    auto margin = [&](WaterEdge side) { return p.waterEdge == side ? kQuay : kMargin; };
    // The water side gets the narrower quay and the others the margin. With defaults and water to
    // the west, x runs from -296 - 7 - 6 = -309 to 296 + 7 + 10 = 313.
    ground = {lo.x - hs - margin(WaterEdge::West), lo.z - hs - margin(WaterEdge::South),
              hi.x + hs + margin(WaterEdge::East), hi.z + hs + margin(WaterEdge::North)};
    groundTiles = Tiles(ground, kMaxTile);
    hasWater = p.waterEdge != WaterEdge::None;
    const float w = p.waterWidth;
    // The water starts exactly on the ground's edge and spans its full length, so the two meet
    // without gap or overlap.
    switch (p.waterEdge) {
        case WaterEdge::North:
            water = {ground.x0, ground.z1, ground.x1, ground.z1 + w};
            break;
        case WaterEdge::South:
            water = {ground.x0, ground.z0 - w, ground.x1, ground.z0};
            break;
        case WaterEdge::East:
            water = {ground.x1, ground.z0, ground.x1 + w, ground.z1};
            break;
        case WaterEdge::West:
            water = {ground.x0 - w, ground.z0, ground.x0, ground.z1};
            break;
        case WaterEdge::None:
            break;
    }
    if (hasWater) seabedTiles = Tiles(water, kMaxTile);
}

void CityLayout::PlanFurniture() {
    const CityParams& p = params;
    const float hs = p.streetWidth * 0.5f;
    for (const BlockPlan& b : blocks) {
        float cx = (b.rect.x0 + b.rect.x1) * 0.5f;
        lamps.push_back({cx, kSidewalkHeight, b.rect.z0 + 0.6f});
        lamps.push_back({cx, kSidewalkHeight, b.rect.z1 - 0.6f});
    }
    for (size_t ji = 0; ji < junctions.size(); ++ji) {
        const JunctionPlan& j = junctions[ji];
        if (!j.lit()) continue;
        // Counts present arms only, in Arm order, starting at 1. On the south edge there is no
        // south arm, so north, east and west become exits 1, 2 and 3.
        int exit = 0;
        for (int a = 0; a < 4; ++a) {
            if (j.segment[a] < 0) continue;
            ++exit;
            Vec3 d = ArmDirection(static_cast<Arm>(a));
            Vec3 travel = -d;  // vehicles approach the junction against the arm's direction
            // Right of a heading with north +Z and east +X. On the north arm, traffic heads south
            // and its right is west, so the post lands on the north-west corner, 1 m behind both
            // kerbs.
            Vec3 right{travel.z, 0, -travel.x};
            PostPlan post;
            post.position = j.position + d * (hs + 1.0f) + right * (hs + 1.0f);
            post.yaw = math::Yaw(d);
            post.junction = static_cast<int>(ji);
            post.exit = exit;
            posts.push_back(post);
            CrossingPlan cr;
            // The zebra starts at the edge of the junction box. With 14 m streets it covers 7 to
            // 10 m from the centre, ending kStopRunUp short of the first lane node at 20 m.
            cr.centre = j.position + d * (hs + kCrossingDepth * 0.5f);
            cr.stripesAlongX = std::abs(d.x) > 0.5f;
            cr.streetWidth = p.streetWidth;
            cr.depth = kCrossingDepth;
            crossings.push_back(cr);
        }
    }
}

// The south and north strips take the corners and the other two are shortened by s at each end, so
// no spot is covered twice.
std::vector<GroundRect> CityLayout::Sidewalks(const BlockPlan& b) const {
    const float s = params.sidewalkWidth;
    const GroundRect& r = b.rect;
    return {{r.x0, r.z0, r.x1, r.z0 + s},
            {r.x0, r.z1 - s, r.x1, r.z1},
            {r.x0, r.z0 + s, r.x0 + s, r.z1 - s},
            {r.x1 - s, r.z0 + s, r.x1, r.z1 - s}};
}

GroundRect CityLayout::Lot(const BlockPlan& b) const {
    const float s = params.sidewalkWidth;
    return {b.rect.x0 + s, b.rect.z0 + s, b.rect.x1 - s, b.rect.z1 - s};
}

// Picks a block, then a strip, then a point in it. Strips are equally likely whatever their area,
// so points lie slightly denser on the shorter west and east ones.
Vec3 CityLayout::RandomSidewalkPoint(RandomGenerator& rng) const {
    if (blocks.empty()) return {0, kSidewalkHeight, 0};
    const BlockPlan& b = blocks[static_cast<size_t>(rng.Range(0, static_cast<int>(blocks.size())))];
    auto strips = Sidewalks(b);
    const GroundRect& r = strips[static_cast<size_t>(rng.Range(0, 4))];
    // A braced list is evaluated left to right, so x is drawn before z on every compiler; a plain
    // function call would not promise that.
    return {r.x0 + r.width() * rng.Value(), kSidewalkHeight, r.z0 + r.depth() * rng.Value()};
}

}  // namespace hc
