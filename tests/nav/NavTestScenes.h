#pragma once
// Small scenes shared by the navigation tests.
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hc::navtest {

// 40 x 40 m ground centred on the origin with a 1 m thick, 3 m high wall across x = 0 from
// z = -8 to z = 8, a 6 x 6 m raised platform of area 2 at (12, 0.3, -12) (a step up), a closed
// 4 x 4 m building at (-12, 0, 12) and a 10 m high roof island at (12, 10, 12).
inline NavGeometry WallScene() {
    NavGeometry g;
    g.AddGround(-20, -20, 20, 20, 0, nav::kWalkable);
    g.AddBox({0, 1.5f, 0}, {1, 3, 16}, nav::kNotWalkable);
    g.AddBox({12, 0.15f, -12}, {6, 0.3f, 6}, 2);
    g.AddBox({-12, 2, 12}, {4, 4, 4}, nav::kNotWalkable);
    g.AddBox({12, 5, 12}, {6, 10, 6}, nav::kWalkable);
    g.UpdateBounds();
    return g;
}

inline std::unique_ptr<NavMeshData> BuildOrFail(const NavGeometry& g,
                                                const NavMeshBuildSettings& s = {}) {
    std::string error;
    auto nav = NavMeshData::Build(g, s, &error);
    EXPECT_TRUE(nav) << error;
    return nav;
}

}  // namespace hc::navtest
