/*
 * Saves, damages and reloads a navmesh cache on disk, and checks what comes back. The fixture
 * gives a test its own temporary directory, a cache path and the wall scene; nothing is written
 * there until a test saves or calls LoadOrBuild. Damage cases start from the bytes of one good
 * save, alter a copy and write it back, so a row does not depend on the damage done by the row
 * before. Load is expected to refuse with a null result and an error text, while LoadOrBuild is
 * expected to recover by building again and rewriting the file.
 */
#include "engine/log/Log.h"
#include "engine/nav/NavMeshData.h"
#include "tests/nav/NavTestScenes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace hc;
using namespace hc::navtest;

namespace {

namespace fs = std::filesystem;

// Layout facts of the cache that the damage cases aim at.
constexpr std::size_t kHeaderSize = 56;  // magic .. payload hash
// The hash takes the last 8 bytes of the header, 48 to 55, so the payload it covers begins at byte
// 56.
constexpr std::size_t kPayloadHashAt = 48;
constexpr std::size_t kFirstTileAt = kHeaderSize + 12;  // after the first tile record
constexpr std::size_t kTileVertCountAt = 28;            // inside Detour's tile header

// Binary mode keeps newline bytes untouched on platforms that translate text. A file that cannot
// be opened yields an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the old content completely, so a shorter damaged version leaves no tail of the good
// one. The stream closes on return, which puts the bytes in place before the next Load.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Rewrites the payload hash so only the deeper tile checks can catch a change.
void Rehash(std::string& bytes) {
    // 64-bit FNV-1a over the bytes from kHeaderSize to the end: xor first, then multiply. The cast
    // to unsigned char matters, since a negative char would sign-extend and flip the upper bits of
    // the hash.
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = kHeaderSize; i < bytes.size(); ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    // The string must hold at least the 56 header bytes, or this copy runs past its end.
    std::memcpy(&bytes[kPayloadHashAt], &h, sizeof h);
}

class NavMeshCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name in the directory name keeps the tests of this fixture from sharing a cache
        // file.
        dir_ =
            fs::temp_directory_path() /
            ("hc_nav_cache_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "city.navcache").string();
        geometry_ = WallScene();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
    NavGeometry geometry_;
};

}  // namespace

TEST_F(NavMeshCacheTest, SavedMeshLoadsBackWithTheSameSurface) {
    auto built = BuildOrFail(geometry_);
    std::string error;
    ASSERT_TRUE(built->Save(path_, &error)) << error;
    auto loaded = NavMeshData::Load(path_, geometry_, {}, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->TileCount(), built->TileCount());
    EXPECT_EQ(loaded->PolygonCount(), built->PolygonCount());
    EXPECT_EQ(loaded->Triangles().indices.size(), built->Triangles().indices.size());
    // One probe for the ground, one for the area 2 platform and one for the roof island. Positions
    // are compared exactly, so the loaded tiles must give the same floats as the built ones.
    for (Vec3 p : {Vec3{-5, 1, -5}, Vec3{12, 1, -12}, Vec3{12, 10.5f, 12}}) {
        auto a = built->NearestPoint(p, 2), b = loaded->NearestPoint(p, 2);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->position, b->position);
        EXPECT_EQ(a->area, b->area);
    }
    EXPECT_NEAR(loaded->FindPath({-6, 0, 0}, {6, 0, 0}).Length(),
                built->FindPath({-6, 0, 0}, {6, 0, 0}).Length(), 1e-4f);
    // Obstacles still carve a loaded mesh (it keeps the geometry).
    loaded->AddObstacle(NavObstacleShape::Box({0, 1, -15}, {2, 2, 6}));
    EXPECT_GT(loaded->UpdateObstacles(), 0);
    EXPECT_FALSE(loaded->NearestPoint({0, 0, -15}, 0.5f).has_value());

    // Carving is not saved: a mesh saved with a live (or pending) obstacle loads without holes.
    loaded->AddObstacle(NavObstacleShape::Cylinder({-10, 1, -5}, 1, 2));
    // There is no UpdateObstacles call since the cylinder was added, so it is still pending here
    // while the box is already carved. The save overwrites the first cache.
    ASSERT_TRUE(loaded->Save(path_, &error)) << error;
    auto reloaded = NavMeshData::Load(path_, geometry_, {}, &error);
    ASSERT_TRUE(reloaded) << error;
    EXPECT_EQ(reloaded->PolygonCount(), built->PolygonCount());
    EXPECT_TRUE(reloaded->NearestPoint({0, 0, -15}, 0.5f).has_value());
    EXPECT_TRUE(reloaded->NearestPoint({-10, 0, -5}, 0.5f).has_value());
}

TEST_F(NavMeshCacheTest, StaleOrDamagedCacheIsRejectedAndRebuiltWithOneWarning) {
    auto built = BuildOrFail(geometry_);
    ASSERT_TRUE(built->Save(path_));
    const std::string good = ReadAll(path_);
    // With more than 168 bytes, cutting 100 off the end still leaves over 68, so that row keeps
    // its header and fails on the checksum instead. Byte 96, changed by the forged count, exists
    // too.
    ASSERT_GT(good.size(), kFirstTileAt + 100);

    struct Case {
        const char* name;
        // Takes the string by value, so `good` stays intact for the next row.
        std::string (*damage)(std::string);
        bool staleGeometry;  // the file is fine but the scene changed
        const char* reason;
    } cases[] = {
        {"empty file", [](std::string) { return std::string(); }, false, "header"},
        {"cut inside the header", [](std::string b) { return b.substr(0, 20); }, false, "header"},
        {"wrong signature",
         [](std::string b) {
             b[0] = 'X';
             return b;
         },
         false, "signature"},
        {"newer format version",
         [](std::string b) {
             b[4] = 9;
             return b;
         },
         false, "version"},
        {"cut inside the tiles", [](std::string b) { return b.substr(0, b.size() - 100); }, false,
         "checksum"},
        {"flipped byte in a tile",
         [](std::string b) {
             // Half of a size above 168 is at least 84, well past the header, so the flip lands in
             // hashed payload. The hash is left alone on purpose.
             b[b.size() / 2] ^= 0x5A;
             return b;
         },
         false, "checksum"},
        {"tile counts forged, checksum fixed",
         [](std::string b) {
             // Byte 68 + 28 = 96 belongs to the vertex count of the first tile.
             b[kFirstTileAt + kTileVertCountAt] += 7;
             Rehash(b);
             return b;
         },
         false, "does not match its counts"},
        {"tile cut short, checksum fixed",
         [](std::string b) {
             // Shorten before rehashing, because the hash runs to the end of the string.
             b.resize(b.size() - 8);
             Rehash(b);
             return b;
         },
         false, "byte"},
        {"scene geometry changed", [](std::string b) { return b; }, true, "stale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path_, c.damage(good));
        NavGeometry geometry = geometry_;
        if (c.staleGeometry) geometry.AddBox({5, 1, 5}, {2, 2, 2}, nav::kNotWalkable);

        std::string error;
        // Load runs before the log capture starts, so only what LoadOrBuild reports is counted
        // below.
        EXPECT_EQ(NavMeshData::Load(path_, geometry, {}, &error), nullptr);
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;

        Log::Capture capture;
        auto nav = NavMeshData::LoadOrBuild(path_, geometry);
        ASSERT_TRUE(nav);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
        // Together with the total of one above, this proves that the single warning is the one
        // naming the cache file.
        EXPECT_EQ(capture.Count(LogLevel::Warning, path_), 1);
        EXPECT_TRUE(nav->NearestPoint({-5, 1, -5}, 2).has_value());
        // The rewritten cache is good again: loading it is silent.
        Log::Capture second;
        EXPECT_TRUE(NavMeshData::LoadOrBuild(path_, geometry));
        EXPECT_EQ(second.Count(LogLevel::Off), 0);
    }
}

TEST_F(NavMeshCacheTest, MissingCacheIsBuiltAndWrittenSilently) {
    Log::Capture capture;
    auto nav = NavMeshData::LoadOrBuild(path_, geometry_);
    ASSERT_TRUE(nav);
    EXPECT_EQ(capture.Count(LogLevel::Off), 0);
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    // Other build settings make the cache stale, too.
    NavMeshBuildSettings wider;
    wider.agentRadius = 1.0f;
    std::string error;
    // Load is used rather than LoadOrBuild, which would replace the stale file instead of
    // returning the reason.
    EXPECT_EQ(NavMeshData::Load(path_, geometry_, wider, &error), nullptr);
    EXPECT_NE(error.find("stale"), std::string::npos) << error;
    // A cache that cannot be written is a warning, not a failure.
    Log::Capture unwritable;
    EXPECT_TRUE(
        NavMeshData::LoadOrBuild((dir_ / "no" / "such" / "dir.navcache").string(), geometry_));
    EXPECT_EQ(unwritable.Count(LogLevel::Warning, "cannot write"), 1);
}
