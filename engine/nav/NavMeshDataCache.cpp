// Cache file of a built NavMeshData: a header with a format version and the hash of the input, then
// the Detour tiles. Everything read is checked before Detour sees it.
#include "engine/nav/NavMeshData.h"

#include "engine/log/Log.h"
#include "engine/nav/NavTileBuilder.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hc {

namespace {

constexpr char kMagic[4] = {'H', 'C', 'N', 'V'};
// Raise this number when the layout of FileHeader or TileRecord changes: Load refuses a different
// one, and CacheKey mixes it in too.
constexpr std::uint32_t kVersion = 1;

// Folds n bytes into h and returns the new value, so calls can be chained: CacheKey continues from
// its own hash, while Save and Load start from one fixed seed and have to agree on it.
std::uint64_t Fnv(std::uint64_t h, const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Written and read as raw memory, so field order and sizes are the file format. There is no
// padding: key sits at byte 8 and orig at byte 16, the offsets Load names in its messages.
struct FileHeader {
    char magic[4];
    std::uint32_t version;
    std::uint64_t key;
    float orig[3];
    float tileWidth, tileHeight;
    std::int32_t maxTiles, maxPolys;
    std::uint32_t tileCount;
    std::uint64_t payloadHash;  // FNV-1a of everything after the header
};

struct TileRecord {
    std::int32_t x, z;
    std::uint32_t size;
};

template <typename T>
void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Sizes implied by the counts in a tile header must add up to the stored size, and every index
// must stay inside its array, or Detour would read past the data.
bool TileConsistent(const unsigned char* data, std::size_t size, int maxPolys, std::string* why) {
    if (size < sizeof(dtMeshHeader)) {
        *why = "tile shorter than its header";
        return false;
    }
    // Copied rather than cast, because a tile can lie at an odd offset in the file's bytes and
    // need not be aligned for the struct. The size test has to come first, as this reads a whole
    // header.
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        *why = "tile header is not a Detour tile of this version";
        return false;
    }
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap of 16,777,216 keeps the size products below in range: 4 * h.detailTriCount is plain
    // int arithmetic and reaches at most 67,108,864. Negative counts would turn into huge sizes
    // once multiplied by sizeof.
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) {
            *why = "tile counts out of range";
            return false;
        }
    // Detour looks up a polygon's detail mesh by the polygon's own index, so both arrays need the
    // same length.
    if (h.polyCount > maxPolys || h.detailMeshCount != h.polyCount) {
        *why = "tile polygon count out of range";
        return false;
    }
    // Adds up the blocks in the order Detour lays them out, each rounded up to 4 bytes. Only exact
    // equality passes, because Detour finds its arrays by stepping over the ones before, so one
    // wrong count would shift all later arrays.
    const std::size_t expected =
        dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * h.vertCount) +
        dtAlign4(sizeof(dtPoly) * h.polyCount) + dtAlign4(sizeof(dtLink) * h.maxLinkCount) +
        dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount) +
        dtAlign4(sizeof(float) * 3 * h.detailVertCount) + dtAlign4(4 * h.detailTriCount) +
        dtAlign4(sizeof(dtBVNode) * h.bvNodeCount) +
        dtAlign4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    if (expected != size) {
        *why = "tile size " + std::to_string(size) + " does not match its counts (" +
               std::to_string(expected) + ")";
        return false;
    }
    const unsigned char* p =
        data + dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * h.vertCount);
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, p + sizeof(dtPoly) * i, sizeof poly);
        // Has to precede the loop below, which indexes poly.verts, an array of
        // DT_VERTS_PER_POLYGON entries. Entries past vertCount are not looked at.
        if (poly.vertCount > DT_VERTS_PER_POLYGON) {
            *why = "polygon " + std::to_string(i) + " has too many vertices";
            return false;
        }
        for (int k = 0; k < poly.vertCount; ++k)
            if (poly.verts[k] >= h.vertCount) {
                *why = "polygon " + std::to_string(i) + " refers to a missing vertex";
                return false;
            }
    }
    const unsigned char* d =
        p + dtAlign4(sizeof(dtPoly) * h.polyCount) + dtAlign4(sizeof(dtLink) * h.maxLinkCount);
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail pd;
        std::memcpy(&pd, d + sizeof(dtPolyDetail) * i, sizeof pd);
        if (pd.vertBase + pd.vertCount > static_cast<unsigned>(h.detailVertCount) ||
            pd.triBase + pd.triCount > static_cast<unsigned>(h.detailTriCount)) {
            *why = "detail mesh " + std::to_string(i) + " out of range";
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint64_t NavMeshData::CacheKey(const NavGeometry& geometry,
                                    const NavMeshBuildSettings& settings) {
    // The factor 31 keeps two equal hashes from cancelling out: 5 ^ 5 is 0, but 5 ^ 155 is 158.
    // The bounds are mixed in because tile positions are counted from boundsMin, so a shift there
    // moves the whole grid.
    std::uint64_t h = geometry.Hash() ^ (settings.Hash() * 31);
    const float bounds[6] = {geometry.boundsMin.x, geometry.boundsMin.y, geometry.boundsMin.z,
                             geometry.boundsMax.x, geometry.boundsMax.y, geometry.boundsMax.z};
    h = Fnv(h, reinterpret_cast<const unsigned char*>(bounds), sizeof bounds);
    return Fnv(h, reinterpret_cast<const unsigned char*>(&kVersion), sizeof kVersion);
}

// Collects the tiles in memory first, since the header in front of them needs their count and
// hash. Tiles outside carved are copied from the live mesh; those in carved are built again into
// temporary data, and the live mesh stays as it is.
bool NavMeshData::Save(const std::string& path, std::string* error) const {
    std::string payload;
    std::uint32_t tileCount = 0;
    auto appendTile = [&](int x, int z, const unsigned char* data, int size) {
        Append(payload, TileRecord{x, z, static_cast<std::uint32_t>(size)});
        payload.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
        ++tileCount;
    };
    // Obstacles are run-time state: tiles they carve (or are about to) are saved as built from
    // the geometry alone, so a loaded mesh has no holes for obstacles that no longer exist.
    std::set<std::pair<int, int>> carved = dirtyTiles_;
    for (const auto& [id, o] : obstacles_) {
        const auto [x0, x1, z0, z1] = TilesTouching(o);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) carved.insert({x, z});
    }
    const dtNavMesh* mesh = mesh_;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // Detour keeps a fixed array of slots, and a free slot has no header. The header's y is
        // the grid's z, as BuildTile sets it.
        if (!tile || !tile->header || !tile->dataSize) continue;
        if (carved.count({tile->header->x, tile->header->y})) continue;
        appendTile(tile->header->x, tile->header->y, tile->data, tile->dataSize);
    }
    for (auto [x, z] : carved) {
        nav_detail::TileBuildInput in;
        in.geometry = &geometry_;
        in.settings = &settings_;
        // The per-tile lists are stored row by row: with tilesX_ = 10, tile x = 3, z = 2 is entry
        // 23.
        in.triangles = &tileTriangles_[static_cast<std::size_t>(z * tilesX_ + x)];
        in.solids = &tileSolids_[static_cast<std::size_t>(z * tilesX_ + x)];
        in.tileX = x;
        in.tileZ = z;
        in.maxPolys = mesh->getParams()->maxPolys;
        nav_detail::TileBuildResult r = nav_detail::BuildTile(in);
        if (!r.data) continue;
        appendTile(x, z, r.data, r.size);
        // appendTile has copied the bytes, and they came from Detour's allocator, so they go back
        // through dtFree.
        dtFree(r.data);
    }
    FileHeader h{};
    std::memcpy(h.magic, kMagic, 4);
    h.version = kVersion;
    h.key = key_;
    const dtNavMeshParams* p = mesh->getParams();
    std::memcpy(h.orig, p->orig, sizeof h.orig);
    h.tileWidth = p->tileWidth;
    h.tileHeight = p->tileHeight;
    h.maxTiles = p->maxTiles;
    h.maxPolys = p->maxPolys;
    h.tileCount = tileCount;
    h.payloadHash = Fnv(14695981039346656037ull,
                        reinterpret_cast<const unsigned char*>(payload.data()), payload.size());

    // Written beside the target and renamed, so an interrupted save never leaves half a cache.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        if (!out) {
            if (error) *error = "navigation cache '" + path + "': cannot write";
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is formed before the clean-up, because remove writes its own result into ec.
        if (error) *error = "navigation cache '" + path + "': " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// Returns a mesh only when the whole file passes; a failure drops nav together with the tiles
// added so far. Checks run from header to key to checksum to tiles, so a stale file is reported as
// stale before its tiles are hashed.
std::unique_ptr<NavMeshData> NavMeshData::Load(const std::string& path, const NavGeometry& geometry,
                                               const NavMeshBuildSettings& settings,
                                               std::string* error) {
    const auto t0 = std::chrono::steady_clock::now();
    auto fail = [&](std::size_t offset, const std::string& why) -> std::unique_ptr<NavMeshData> {
        if (error)
            *error =
                "navigation cache '" + path + "' at byte " + std::to_string(offset) + ": " + why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(0, "cannot open the file");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    FileHeader h;
    if (bytes.size() < sizeof h)
        return fail(bytes.size(), "expected a " + std::to_string(sizeof h) + "-byte header");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, 4) != 0) return fail(0, "expected the HCNV signature");
    if (h.version != kVersion)
        return fail(4, "expected format version " + std::to_string(kVersion) + ", found " +
                           std::to_string(h.version));

    std::unique_ptr<NavMeshData> nav(new NavMeshData());
    std::string why;
    // Init has to run before the comparisons below, which test the file against the key_ and mesh
    // parameters of this new object. Its error is passed on without a byte offset.
    if (!nav->Init(geometry, settings, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    if (h.key != nav->key_) return fail(8, "built from other geometry or settings (stale)");
    const dtNavMeshParams* p = nav->mesh_->getParams();
    if (std::memcmp(h.orig, p->orig, sizeof h.orig) != 0 || h.tileWidth != p->tileWidth ||
        h.tileHeight != p->tileHeight || h.maxTiles != p->maxTiles || h.maxPolys != p->maxPolys)
        return fail(16, "mesh parameters differ from this build (stale)");
    const auto* payload = reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof h;
    const std::size_t payloadSize = bytes.size() - sizeof h;
    if (Fnv(14695981039346656037ull, payload, payloadSize) != h.payloadHash)
        return fail(sizeof h, "tile data checksum mismatch (damaged)");

    std::size_t at = 0;
    for (std::uint32_t i = 0; i < h.tileCount; ++i) {
        TileRecord r;
        // at never exceeds payloadSize, so the subtraction cannot wrap. With 100 bytes of payload
        // and at = 92, 8 are left, fewer than the 12 of a record, and the load fails.
        if (payloadSize - at < sizeof r) return fail(sizeof h + at, "expected a tile record");
        std::memcpy(&r, payload + at, sizeof r);
        at += sizeof r;
        if (r.size > payloadSize - at) return fail(sizeof h + at, "tile data runs past the end");
        if (!TileConsistent(payload + at, r.size, p->maxPolys, &why))
            return fail(sizeof h + at, why);
        // DT_TILE_FREE_DATA makes Detour free the tile with dtFree, so the copy has to come from
        // dtAlloc; bytes itself goes away when Load returns.
        auto* data = static_cast<unsigned char*>(dtAlloc(r.size, DT_ALLOC_PERM));
        if (!data) return fail(sizeof h + at, "out of memory");
        std::memcpy(data, payload + at, r.size);
        if (dtStatusFailed(nav->mesh_->addTile(data, static_cast<int>(r.size), DT_TILE_FREE_DATA, 0,
                                               nullptr))) {
            // Detour takes ownership only when addTile succeeds, so a rejected copy is still ours
            // to free.
            dtFree(data);
            return fail(sizeof h + at, "Detour rejected tile " + std::to_string(i));
        }
        at += r.size;
    }
    if (at != payloadSize) return fail(sizeof h + at, "unexpected bytes after the last tile");
    // For a loaded mesh this holds the load time, Init included.
    nav->buildSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return nav;
}

// A stale or damaged cache costs a warning and a rebuild; null comes back only when Build fails. A
// failed Save is logged and the mesh is returned all the same.
std::unique_ptr<NavMeshData> NavMeshData::LoadOrBuild(const std::string& path,
                                                      const NavGeometry& geometry,
                                                      const NavMeshBuildSettings& settings) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string why;
        if (auto nav = Load(path, geometry, settings, &why)) return nav;
        Log::Write(LogLevel::Warning, why + "; rebuilding it");
    }
    std::string why;
    auto nav = Build(geometry, settings, &why);
    if (!nav) {
        Log::Write(LogLevel::Error, why);
        return nullptr;
    }
    if (!nav->Save(path, &why)) Log::Write(LogLevel::Warning, why);
    return nav;
}

}  // namespace hc
