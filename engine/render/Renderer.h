#pragma once
// The 3D renderer: a per-frame draw list of meshes, lines, beams, particles and debug shapes,
// drawn with instancing (one draw per mesh and blend state). Each pass (camera, sun shadow)
// uploads the instances inside its view volume in one buffer upload.
// Needs a current GL 3.3 core context (RenderDevice) for everything except construction.
//
// Per frame: BeginFrame(w, h); Submit...; Render(camera, env[, target]) once per camera (the
// list stays valid until the next BeginFrame); then the UI.
#include "engine/math/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Environment.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hc {

using MeshId = int;
inline constexpr MeshId kNoMesh = -1;

struct DrawMaterial {
    Color colour = Color::White();    // base colour; alpha < 1 draws blended after opaque meshes
    Color emissive = Color::Black();  // light the surface gives off (rgb, may exceed 1)
    float windows = 0;        // > 0: the sides show a facade of windows this many metres apart
    bool castShadows = true;  // opaque surfaces only; blended ones never cast
};

enum class BillboardKind {
    Flash,      // bright additive burst (muzzle flash)
    Spark,      // small hot additive point
    Fire,       // additive flame, hot core
    Smoke,      // soft blended puff
    Dust,       // soft blended puff, faint
    Explosion,  // large additive fireball
};

// What one camera pass keeps: its view volume, and the smallest objects it still draws (see
// Renderer::SetDetailCulling).
struct ViewReach {
    Frustum frustum;
    Vec3 eye{0};
    float minSize = 0;    // perspective: radius / distance under which an object is dropped
    float minRadius = 0;  // any view: radius in metres under which an object is dropped
    // Whether the pass may draw any of a group of objects that lie within `radius` metres of
    // `centre`, the largest of them `largest` metres in radius (false only when every one is
    // surely out of view or too small).
    bool MaySee(const Vec3& centre, float radius, float largest) const;
};

// Counters of the last Render call (summed over the frame in FrameStats).
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders and uploads the built-in meshes; false with Error() set on failure.
    // `shadowMapSize` in texels: 0 (default) gives no sun shadows, only the darkened bases of
    // walls; 1024 gives a sun shadow map, which costs llvmpipe about 4 ms a frame.
    bool Init(int shadowMapSize = 0);
    const std::string& Error() const { return error_; }

    // Id of a built-in shape (valid after Init).
    MeshId Builtin(BuiltinMesh kind) const;
    // Uploads a mesh for the lifetime of the renderer; kNoMesh (and Error() set) when malformed.
    MeshId UploadMesh(const MeshData& mesh);
    MeshId UploadMesh(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                      const std::vector<Color>& colours, const std::vector<std::uint32_t>& indices);

    // Starts a frame for a window of `width` x `height` pixels: empties the draw list.
    void BeginFrame(int width, int height);
    // Draws `mesh` with the model matrix (mesh to world: translate * rotate * scale, no shear,
    // for correct lighting) and material. Returns the copy's bounding sphere in world space
    // (centre, radius); unknown ids are ignored and give a negative radius.
    Vec4 Submit(MeshId mesh, const Mat4& model, const DrawMaterial& material);
    // A camera-facing strip through `points` (world), `width` metres wide (a rope).
    void SubmitLine(const std::vector<Vec3>& points, float width, const Color& colour);
    // A glowing thick line from `from` toward `to`, cut at `maxLength` metres (a laser).
    void SubmitBeam(const Vec3& from, const Vec3& to, float width, const Color& colour,
                    float maxLength = math::kInfinity);
    // A camera-facing particle `size` metres across, turned by `rotation` degrees.
    void SubmitBillboard(const Vec3& position, float size, const Color& colour, BillboardKind kind,
                         float rotation = 0);
    // A soft dark patch on the ground under a person or vehicle: `centre` on the ground, its
    // length along `forward` (flattened onto the ground) and width across, metres; `opacity`
    // 0..1. Drawn only while the sun shadow map is off, which shows the real shadow instead.
    void SubmitGroundShadow(const Vec3& centre, const Vec3& forward, Vec2 size, float opacity);
    // Debug view: a box outline (centre, full size, rotation) and a line, 1 pixel wide.
    void SubmitWireBox(const Vec3& centre, const Vec3& size, const Quat& rotation,
                       const Color& colour);
    void SubmitDebugLine(const Vec3& from, const Vec3& to, const Color& colour);

    // Draws the frame's list as seen by `camera` into `target` (null: the window), clearing as
    // the camera says, within its viewport rectangle.
    void Render(const CameraView& camera, const Environment& environment,
                const RenderTarget* target = nullptr);

    // Cameras skip objects whose bounding radius is less than `fraction` of the view's half
    // height at their distance (default 0.01: a radius under about 3 pixels at 540; maps drop
    // people and props). 0 draws everything in view.
    void SetDetailCulling(float fraction) { detailCulling_ = std::max(fraction, 0.0f); }
    // The view volume and detail limits Render uses for `camera` on a viewport of `aspect`.
    ViewReach ReachOf(const CameraView& camera, float aspect) const;
    // Bounding sphere of a mesh in its own space; false for unknown ids.
    bool MeshBounds(MeshId mesh, Vec3& centre, float& radius) const;
    // Whether passes draw sun shadows (casters out of view then matter).
    bool HasSunShadows() const;

    // Counters of the last Render call and totals since BeginFrame.
    const RenderStats& LastStats() const { return last_; }
    const RenderStats& FrameStats() const { return frame_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    RenderStats last_, frame_;
    float detailCulling_ = 0.01f;
};

}  // namespace hc
