/*
 * Collects the meshes, lines, billboards, ground shadows and debug lines submitted for a frame and
 * draws them with OpenGL, once for each camera passed to Render. Init must succeed first, then
 * BeginFrame empties the lists, the Submit calls fill them, and Render reads them without emptying
 * them, so several cameras can share one set of submissions. Each Render culls and sorts the
 * instances into one staging list, uploads it to a buffer texture and draws it in batches, first
 * for the sun's shadow map when shadows are on and then for the view. Sky, blended meshes, effects
 * and debug lines follow in that order. The staging list, the batches and the GL instance buffer
 * are shared by both passes, so one pass must be drawn before the next is uploaded.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <utility>

#include "engine/render/Gl.h"
#include "engine/render/RendererShaders.h"
#include "engine/render/ShaderProgram.h"

namespace hc {

namespace {

// The field order is free, but each field's type must match the attribute pointers set in
// UploadMesh, which feed locations 0 to 3.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 colour;
    float copy;  // which of the mesh's stored copies this vertex belongs to
};

// How many copies of a mesh one GL instance draws: small meshes many, big ones one.
constexpr int kCopyVertexBudget = 4096;
// Caps the copies of very small meshes: a 10-vertex mesh would fit 409 times into the vertex
// budget but is stored 256 times.
constexpr int kMaxCopies = 256;

// One drawn copy of a mesh, as the GPU reads it.
struct InstanceGpu {
    // Read through an RGBA32F buffer texture, so the struct must stay a whole number of four-float
    // texels: four for the matrix and one for each vector, six in all.
    Mat4 model;
    Vec4 colour;
    Vec4 emissive;  // rgb light, a: window spacing (0: plain)
};

// A submitted copy with its bounding sphere in world space, worked out once at submission and
// read by every pass's culling and level of detail.
struct SubmittedInstance {
    // Kept as the first member so that blended draws can point at the GPU part without copying it.
    InstanceGpu gpu;
    Vec3 centre;
    float radius;
};

// The uv runs from -1 to 1 across a quad. Init describes this layout to GL by offset, so a new
// field needs a new attribute there.
struct EffectVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 colour;
    Vec2 params;  // kind, seed
};

struct DebugVertex {
    Vec3 position;
    Vec4 colour;
};

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    // DrawBatches multiplies this by the number of copies wanted, because the index buffer holds
    // the copies one after another.
    GLsizei indexCount = 0;  // of one copy
    int copies = 1;
    Vec3 centre{0};  // bounding sphere in mesh space
    float radius = 0;
    // Forms a chain that ends at kNoMesh. Init links it for the round built-in shapes; other
    // meshes keep kNoMesh and are drawn at full detail at any distance.
    MeshId lowDetail = kNoMesh;  // coarser copy drawn when the mesh is small on screen
};

// Round shapes come in four levels of detail; each share below is the radius / distance under
// which the next coarser level is drawn (at 540 pixels with a 60 degree view: about 70, 19 and 6
// pixels of radius). Each level keeps the outline within about 2.5 pixels of a true circle; a
// crowd is many small round parts, and llvmpipe pays for every vertex.
constexpr std::array<float, 3> kDetailSteps = {0.15f, 0.04f, 0.012f};
// Shadow casters start at this level: the shadow map is too coarse for the finer ones.
constexpr std::size_t kShadowDetailSteps = 2;

// A run of `count` entries of the staging list starting at `first`, which share a mesh and so can
// share draw calls.
struct Batch {
    MeshId mesh;
    int first, count;
    bool transparent;
};

// A camera-facing primitive awaiting sorting: its vertices and its distance key.
struct EffectPrimitive {
    float distance;
    std::array<EffectVertex, 6> quad;  // two triangles
};

// Passed to the effect shader as a float in params.x. A billboard sends kBillboardBase plus its
// BillboardKind, so kinds 0 to 5 fit in 2 to 7; a kind of 6 would collide with the ground shadow's
// 8.
enum EffectKind { kLineEffect = 0, kBeamEffect = 1, kBillboardBase = 2, kGroundShadowEffect = 8 };

struct GroundShadowRequest {
    Vec3 centre;
    Vec3 forward;  // unit, on the ground plane
    Vec2 size;     // across, along
    float opacity;
};

// Holds its own copy of the points, so the caller may drop or change its vector after submitting.
struct LineRequest {
    std::vector<Vec3> points;
    float width;
    Color colour;
    int kind;
};

struct BillboardRequest {
    Vec3 position;
    float size;
    Color colour;
    BillboardKind kind;
    float rotation;
};

}  // namespace

// Owns the GL objects, the frame's submissions and the scratch lists of a pass. The scratch lists
// are members so that their memory is reused from one pass to the next.
struct Renderer::Impl {
    ShaderProgram mesh, shadow, sky, effect, debug;
    std::vector<GpuMesh> meshes;
    std::array<MeshId, kBuiltinMeshCount> builtins{};
    GLuint instanceBuffer = 0, instanceTexture = 0, effectVao = 0, effectBuffer = 0, debugVao = 0,
           debugBuffer = 0, emptyVao = 0;
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    int shadowSize = 0;

    int width = 960, height = 540;
    // Indexed by MeshId like `meshes`; UploadMesh grows all three together, and Submit relies on
    // that when it indexes them.
    std::vector<std::vector<SubmittedInstance>> opaque;      // per mesh
    std::vector<std::vector<SubmittedInstance>> shadowless;  // per mesh: opaque, casting no shadow
    std::vector<std::pair<MeshId, SubmittedInstance>> transparent;
    std::vector<LineRequest> lines;
    std::vector<BillboardRequest> billboards;
    std::vector<GroundShadowRequest> groundShadows;
    std::vector<DebugVertex> debugLines;
    // Points into `transparent`, so it holds only while that list is unchanged. UploadInstances
    // rebuilds the list and uses it up within one call.
    struct BlendedDraw {
        float distance2;  // squared distance of the bounding sphere's centre from the eye
        MeshId mesh;
        const InstanceGpu* instance;
    };
    std::vector<BlendedDraw> blended;
    // CPU copy of what the instance buffer holds; the batches index into it. Each UploadInstances
    // call replaces both.
    std::vector<InstanceGpu> staging;
    std::vector<std::pair<float, std::uint32_t>> instanceOrder;  // squared distance, instance
    std::vector<InstanceGpu> sorted;
    std::vector<std::vector<InstanceGpu>> lowDetailLists;  // per coarse mesh, this pass
    std::vector<Batch> batches;
    std::vector<EffectPrimitive> primitives;
    std::vector<std::pair<float, std::uint32_t>> primitiveOrder;  // distance, primitive
    std::vector<EffectVertex> effectVertices;

    // Needs the GL context to be current. GL ignores the name 0 in delete calls, so objects that
    // Init did not reach do no harm here.
    ~Impl() {
        for (GpuMesh& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
        }
        const GLuint buffers[] = {instanceBuffer, effectBuffer, debugBuffer};
        glDeleteBuffers(3, buffers);
        const GLuint arrays[] = {effectVao, debugVao, emptyVao};
        glDeleteVertexArrays(3, arrays);
        if (shadowMap) glDeleteTextures(1, &shadowMap);
        if (instanceTexture) glDeleteTextures(1, &instanceTexture);
        if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    }

    // Skips instances whose bounding radius is under `minSize` times their distance from `eye`
    // (perspective views) or under `minRadius` metres (any view).
    void UploadInstances(const Mat4& viewProjection, const Vec3& eye, float minSize,
                         float minRadius, bool shadowPass);
    // Draws what the latest UploadInstances prepared, either its opaque or its blended batches,
    // and adds to `stats`.
    void DrawBatches(bool transparentPass, ShaderProgram& program, RenderStats& stats);
    Mat4 LightMatrix(const CameraView& camera, const Environment& env) const;
    void BuildEffects(const CameraView& camera, bool groundShadows);
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

// Compiles the programs, creates the shared buffers, the optional shadow map and then the built-in
// meshes. A shader or mesh failure returns false, while a refused shadow map merely leaves shadows
// off. Needs a current GL context.
bool Renderer::Init(int shadowMapSize) {
    Impl& r = *impl_;
    // The define goes right after the #version line, which must come first.
    auto withShadows = [shadowMapSize](const char* source) {
        std::string s = source;
        if (shadowMapSize > 0) s.insert(s.find('\n') + 1, "#define SUN_SHADOWS\n");
        return s;
    };
    // Both mesh stages get the same define, so what the vertex stage hands to the fragment stage
    // stays matched.
    const std::string meshVertex = withShadows(shaders::kMeshVertex);
    const std::string meshFragment = withShadows(shaders::kMeshFragment);
    if (!r.mesh.Build("mesh", meshVertex.c_str(), meshFragment.c_str()) ||
        !r.shadow.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) ||
        !r.sky.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment) ||
        !r.effect.Build("effect", shaders::kEffectVertex, shaders::kEffectFragment) ||
        !r.debug.Build("debug", shaders::kDebugVertex, shaders::kDebugFragment)) {
        // The || chain stops at the first failure, so the programs after it were not built. This
        // loop finds the text to report; if several had one, the last would win.
        for (ShaderProgram* p : {&r.mesh, &r.shadow, &r.sky, &r.effect, &r.debug})
            if (!p->Error().empty()) error_ = p->Error();
        return false;
    }
    glGenBuffers(1, &r.instanceBuffer);
    glBindBuffer(GL_TEXTURE_BUFFER, r.instanceBuffer);
    // Gives the buffer storage for one instance before the texture is attached. The texture refers
    // to the buffer object, so it follows when UploadInstances later gives the buffer new storage.
    glBufferData(GL_TEXTURE_BUFFER, sizeof(InstanceGpu), nullptr, GL_STREAM_DRAW);
    glGenTextures(1, &r.instanceTexture);
    glBindTexture(GL_TEXTURE_BUFFER, r.instanceTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, r.instanceBuffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    // Core GL refuses to draw without a vertex array bound, even when no attributes are read, as
    // in the sky pass.
    glGenVertexArrays(1, &r.emptyVao);

    glGenVertexArrays(1, &r.effectVao);
    glGenBuffers(1, &r.effectBuffer);
    // The vertex array records, for each attribute, the buffer bound at the glVertexAttribPointer
    // call. Both binds must therefore come before the pointers, and Render then needs to bind just
    // the vertex array to draw.
    glBindVertexArray(r.effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.effectBuffer);
    const GLsizei es = sizeof(EffectVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, es, (void*)offsetof(EffectVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, es, (void*)offsetof(EffectVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, es, (void*)offsetof(EffectVertex, colour));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, es, (void*)offsetof(EffectVertex, params));

    // Same scheme for debug lines, with position and colour only.
    glGenVertexArrays(1, &r.debugVao);
    glGenBuffers(1, &r.debugBuffer);
    glBindVertexArray(r.debugVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.debugBuffer);
    const GLsizei ds = sizeof(DebugVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ds, (void*)offsetof(DebugVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ds, (void*)offsetof(DebugVertex, colour));
    glBindVertexArray(0);

    if (shadowMapSize > 0) {
        r.shadowSize = shadowMapSize;
        glGenTextures(1, &r.shadowMap);
        glBindTexture(GL_TEXTURE_2D, r.shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Read with texelFetch and compared in the shader: hard edges, cheap on software GL.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glGenFramebuffers(1, &r.shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowMap, 0);
        // The framebuffer has depth but no colour attachment. Without these two calls some GL
        // versions report it as incomplete, which would turn shadows off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Shadows are optional: go on without them.
            glDeleteFramebuffers(1, &r.shadowFramebuffer);
            glDeleteTextures(1, &r.shadowMap);
            // Zeroed names keep ~Impl from deleting them again, and a shadowSize of 0 makes Render
            // skip the shadow pass and HasSunShadows return false.
            r.shadowFramebuffer = r.shadowMap = 0;
            r.shadowSize = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    for (int i = 0; i < kBuiltinMeshCount; ++i) {
        const auto kind = static_cast<BuiltinMesh>(i);
        // The finest level has 20 segments; shapes that are not round have just this one mesh.
        r.builtins[i] = UploadMesh(MakeBuiltinMesh(kind, 20));
        if (r.builtins[i] == kNoMesh) return false;
        // Crowds are many small round parts: far ones need few triangles (llvmpipe pays per
        // vertex).
        if (kind == BuiltinMesh::Sphere || kind == BuiltinMesh::Capsule ||
            kind == BuiltinMesh::Cylinder || kind == BuiltinMesh::Cone) {
            MeshId finer = r.builtins[i];
            // Links 20 to 12 to 6 to 4 segments. The three links pair up with the three entries of
            // kDetailSteps, so adding a level means changing both.
            for (int segments : {12, 6, 4}) {
                const MeshId coarser = UploadMesh(MakeBuiltinMesh(kind, segments));
                if (coarser == kNoMesh) return false;
                // Looked up by id after the upload, because UploadMesh appends to `meshes` and may
                // move its elements; a reference taken earlier could dangle.
                r.meshes[static_cast<std::size_t>(finer)].lowDetail = coarser;
                finer = coarser;
            }
        }
    }
    return true;
}

// Meaningful after Init has succeeded, since that is what fills the table.
MeshId Renderer::Builtin(BuiltinMesh kind) const {
    return impl_->builtins[static_cast<int>(kind)];
}

// Copies the arrays into a MeshData so that both overloads share one validation and upload path.
MeshId Renderer::UploadMesh(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                            const std::vector<Color>& colours,
                            const std::vector<std::uint32_t>& indices) {
    MeshData data{positions, normals, colours, indices};
    return UploadMesh(data);
}

// Stores the mesh several times over in one vertex and one index buffer, each copy tagged with its
// number, so that one draw can show many instances. Returns kNoMesh and sets error_ when the data
// is refused, before any GL object is made.
MeshId Renderer::UploadMesh(const MeshData& data) {
    if (std::string why = data.Validate(); !why.empty()) {
        error_ = "UploadMesh: " + why;
        return kNoMesh;
    }
    Impl& r = *impl_;
    GpuMesh m;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    // Starts inside out, so the first point sets both corners.
    Vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    for (const Vec3& p : data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The sphere sits at the middle of the bounding box and reaches the farthest vertex. It may be
    // larger than the tightest sphere, but it leaves no vertex outside, which culling relies on.
    m.centre = (lo + hi) * 0.5f;
    for (const Vec3& p : data.positions) m.radius = std::max(m.radius, glm::length(p - m.centre));
    const std::size_t count = data.positions.size();
    // With 100 vertices this gives 40 copies. With 5000 the division gives 0, raised to 1 so that
    // the mesh is still stored once. `count` must not be zero here.
    m.copies = static_cast<int>(std::clamp<std::size_t>(kCopyVertexBudget / count, 1,
                                                        static_cast<std::size_t>(kMaxCopies)));
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(count * m.copies);
    indices.reserve(data.indices.size() * m.copies);
    for (int copy = 0; copy < m.copies; ++copy) {
        // Indices are relative to their own copy: in copy 2 of a 100-vertex mesh the base is 200,
        // so index 7 becomes 207.
        const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t i = 0; i < count; ++i) {
            // A mesh without colours is white, leaving the instance colour to decide.
            const Color c = data.colours.empty() ? Color::White() : data.colours[i];
            vertices.push_back({data.positions[i],
                                data.normals[i],
                                {c.r, c.g, c.b, c.a},
                                static_cast<float>(copy)});
        }
        // Copy follows copy in the index buffer, so its first indexCount * n entries draw exactly
        // n whole copies. DrawBatches uses this for the remainder of a batch.
        for (std::uint32_t index : data.indices) indices.push_back(base + index);
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(MeshVertex), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei vs = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(MeshVertex, colour));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, vs, (void*)offsetof(MeshVertex, copy));
    // The index buffer binding is part of the vertex array's state, so it must be made while m.vao
    // is bound, and the array is unbound before other code can change it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(std::uint32_t), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    // The id is the position in `meshes`, so entries must not be removed or reordered once handed
    // out. The two instance lists grow in step.
    r.meshes.push_back(m);
    r.opaque.emplace_back();
    r.shadowless.emplace_back();
    return static_cast<MeshId>(r.meshes.size() - 1);
}

// Starts a frame by dropping the last one's submissions and both sets of statistics. Meshes stay,
// and the cleared lists keep their memory.
void Renderer::BeginFrame(int width, int height) {
    Impl& r = *impl_;
    // At least 1, so that a minimised window does not lead to an empty size.
    r.width = std::max(width, 1);
    r.height = std::max(height, 1);
    for (auto& list : r.opaque) list.clear();
    for (auto& list : r.shadowless) list.clear();
    r.transparent.clear();
    r.lines.clear();
    r.billboards.clear();
    r.groundShadows.clear();
    r.debugLines.clear();
    frame_ = {};
    last_ = {};
}

// Files one copy of a mesh for this frame and returns its world bounding sphere, centre in xyz and
// radius in w. An unknown id files nothing and returns a radius of -1.
Vec4 Renderer::Submit(MeshId mesh, const Mat4& model, const DrawMaterial& m) {
    Impl& r = *impl_;
    if (mesh < 0 || mesh >= static_cast<MeshId>(r.meshes.size())) return Vec4{0, 0, 0, -1};
    const GpuMesh& gm = r.meshes[static_cast<std::size_t>(mesh)];
    // The length of a matrix column is the scale along that axis. The largest is used, so the
    // sphere still encloses an unevenly scaled mesh: scales 1, 3 and 2 turn a radius of 0.5 into
    // 1.5.
    const float scale = std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])),
                                            glm::dot(Vec3(model[1]), Vec3(model[1])),
                                            glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    // Negative window spacing becomes 0, which means plain.
    const SubmittedInstance instance{
        {model, Rgba(m.colour), Vec4(Rgb(m.emissive), std::max(m.windows, 0.0f))},
        Vec3(model * Vec4(gm.centre, 1)),
        gm.radius * scale};
    // Anything visibly see-through goes to the sorted list, which the shadow pass does not read.
    // Such a copy casts no sun shadow, whatever castShadows says.
    if (m.colour.a < 0.999f) {
        r.transparent.emplace_back(mesh, instance);
    } else {
        (m.castShadows ? r.opaque : r.shadowless)[mesh].push_back(instance);
    }
    return Vec4(instance.centre, instance.radius);
}

void Renderer::SubmitLine(const std::vector<Vec3>& points, float width, const Color& colour) {
    // Written as !(width > 0) so that a NaN width is refused too; the other submit methods do the
    // same.
    if (points.size() < 2 || !(width > 0)) return;
    impl_->lines.push_back({points, width, colour, kLineEffect});
}

// Adds a glowing strip with a flash at its start and a spark at its end. A negative maxLength
// means no limit.
void Renderer::SubmitBeam(const Vec3& from, const Vec3& to, float width, const Color& colour,
                          float maxLength) {
    Vec3 end = to;
    const float length = math::Distance(from, to);
    if (length < 1e-4f || !(width > 0)) return;
    // Shortens along the same direction: a 10 m beam with a limit of 4 ends at 0.4 of the way.
    if (maxLength >= 0 && length > maxLength) end = from + (to - from) * (maxLength / length);
    // The glow is wider than the core the caller asked for.
    impl_->lines.push_back({{from, end}, width * 3.0f, colour, kBeamEffect});
    // Sizes follow the core width: for 0.1 the strip is 0.3 wide, the flash 0.5 and the spark 0.4.
    impl_->billboards.push_back({from, width * 5.0f, colour, BillboardKind::Flash, 0});
    impl_->billboards.push_back({end, width * 4.0f, colour, BillboardKind::Spark, 0});
}

// `size` is the full width of the square and `rotation` is in degrees; BuildEffects halves the one
// and converts the other.
void Renderer::SubmitBillboard(const Vec3& position, float size, const Color& colour,
                               BillboardKind kind, float rotation) {
    if (!(size > 0)) return;
    impl_->billboards.push_back({position, size, colour, kind, rotation});
}

// Records a dark patch under an object. Render draws these when it has no sun shadows, so callers
// can submit them either way.
void Renderer::SubmitGroundShadow(const Vec3& centre, const Vec3& forward, Vec2 size,
                                  float opacity) {
    // Flattened to the ground plane. A forward that points straight up or down leaves nothing, and
    // the patch then lies along +z.
    Vec3 f{forward.x, 0, forward.z};
    f = math::Normalize(f);
    if (f == Vec3{0}) f = Vec3{0, 0, 1};
    if (!(size.x > 0) || !(size.y > 0) || !(opacity > 0)) return;
    impl_->groundShadows.push_back({centre, f, size, std::min(opacity, 1.0f)});
}

void Renderer::SubmitWireBox(const Vec3& centre, const Vec3& size, const Quat& rotation,
                             const Color& colour) {
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the side on x, y and z: corner 5 (binary 101) is +x, -y,
        // +z.
        const Vec3 local{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        // Scale, then rotation, then position, so `size` is measured along the box's own axes.
        corners[i] = centre + rotation * (local * size);
    }
    // Each pair differs in a single bit, so it joins corners that are neighbours along one axis:
    // the first four pairs run along x, the next four along y, the last four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) SubmitDebugLine(corners[e[0]], corners[e[1]], colour);
}

// Adds two vertices per line, as GL_LINES expects; the list must keep an even length.
void Renderer::SubmitDebugLine(const Vec3& from, const Vec3& to, const Color& colour) {
    impl_->debugLines.push_back({from, Rgba(colour)});
    impl_->debugLines.push_back({to, Rgba(colour)});
}

// Culls the frame's instances for one pass, picks their level of detail, groups them by mesh into
// `staging` and `batches`, and uploads the result. In the shadow pass the volume is the light's
// but `eye` is still the camera, so size and detail follow what the viewer sees.
void Renderer::Impl::UploadInstances(const Mat4& viewProjection, const Vec3& eye, float minSize,
                                     float minRadius, bool shadowPass) {
    // Only what the view volume can see goes to the GPU: a street-level camera sees a small
    // part of a city, and llvmpipe pays for every vertex.
    const Frustum frustum(viewProjection);
    // `visible` leaves these two values for `place` and for the blended list, so it must be called
    // on the same instance right before either uses them.
    float lodRadius = 0, lodDistance2 = 0;  // of the last instance `visible` looked at
    auto visible = [&](const SubmittedInstance& instance) {
        const float radius = instance.radius;
        lodRadius = radius;
        // Squares are compared to avoid a root. With minSize 0.01, a radius of 0.5 at 60 m is
        // dropped (0.25 < 0.36) but at 40 m it stays (0.25 > 0.16).
        lodDistance2 = math::SqrMagnitude(instance.centre - eye);
        // Too small to matter from here: under minSize of the view height (see SetDetailCulling).
        if (radius < minRadius || radius * radius < minSize * minSize * lodDistance2) return false;
        return frustum.Sphere(instance.centre, radius);
    };
    staging.clear();
    batches.clear();
    lowDetailLists.resize(meshes.size());
    for (auto& l : lowDetailLists) l.clear();
    // Follows the lowDetail chain while the radius / distance share is under each step. A radius
    // of 0.3 at 10 m is a share of 0.03, under 0.15 and 0.04 but not 0.012, so a round shape goes
    // two links down, to 6 segments. In the shadow pass the first two links are taken whatever the
    // distance.
    auto place = [&](MeshId m, const InstanceGpu& instance) {
        const float r2 = lodRadius * lodRadius;
        MeshId drawn = m;
        for (std::size_t step = 0; step < kDetailSteps.size(); ++step) {
            const MeshId coarser = meshes[static_cast<std::size_t>(drawn)].lowDetail;
            const float share = kDetailSteps[step];
            if (coarser == kNoMesh ||
                !((shadowPass && step < kShadowDetailSteps) || r2 < share * share * lodDistance2))
                break;
            drawn = coarser;
        }
        // Full-detail copies join the run of the mesh being walked. Coarser ones belong to another
        // mesh and would break that run, so they wait in their own list.
        if (drawn == m)
            staging.push_back(instance);
        else
            lowDetailLists[static_cast<std::size_t>(drawn)].push_back(instance);
    };
    // Sorts from `first` to the end of `staging`, so it must run before the next mesh's instances
    // are added.
    auto sortNearFirst = [&](int first) {
        // Near first, so the depth test rejects hidden fragments before they are shaded. The
        // distances are sorted and the instances moved once.
        instanceOrder.clear();
        for (std::size_t i = static_cast<std::size_t>(first); i < staging.size(); ++i)
            instanceOrder.push_back({math::SqrMagnitude(Vec3(staging[i].model[3]) - eye),
                                     static_cast<std::uint32_t>(i)});
        std::sort(instanceOrder.begin(), instanceOrder.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted.clear();
        // Built in a second list, because moving entries in place would overwrite ones still to be
        // read.
        for (const auto& [distance2, i] : instanceOrder) sorted.push_back(staging[i]);
        std::copy(sorted.begin(), sorted.end(), staging.begin() + first);
    };
    // Copies that cast no shadow join the same run as the casters in the view pass and are left
    // out of the shadow pass.
    for (MeshId m = 0; m < static_cast<MeshId>(opaque.size()); ++m) {
        const int first = static_cast<int>(staging.size());
        for (const SubmittedInstance& instance : opaque[m])
            if (visible(instance)) place(m, instance.gpu);
        if (!shadowPass)
            for (const SubmittedInstance& instance : shadowless[m])
                if (visible(instance)) place(m, instance.gpu);
        // Counted from the growth of `staging`, which leaves out culled copies and those handed to
        // a coarser mesh.
        const int count = static_cast<int>(staging.size()) - first;
        if (count == 0) continue;
        if (!shadowPass) sortNearFirst(first);
        batches.push_back({m, first, count, false});
    }
    // Runs after all meshes are walked, since several meshes may have sent copies to the same
    // list. A mesh also submitted directly gets a second batch here.
    for (MeshId m = 0; m < static_cast<MeshId>(lowDetailLists.size()); ++m) {
        auto& list = lowDetailLists[static_cast<std::size_t>(m)];
        if (list.empty()) continue;
        const int first = static_cast<int>(staging.size());
        staging.insert(staging.end(), list.begin(), list.end());
        if (!shadowPass) sortNearFirst(first);
        batches.push_back({m, first, static_cast<int>(list.size()), false});
    }
    // Blended surfaces far to near, so nearer ones blend over farther ones; runs of the same
    // mesh still share a draw call.
    if (!shadowPass) {
        blended.clear();
        // Blended copies keep the mesh they were submitted with, as they do not go through
        // `place`.
        for (const auto& [m, instance] : transparent)
            if (visible(instance)) blended.push_back({lodDistance2, m, &instance.gpu});
        // Stable, so surfaces at equal distance keep their submission order and do not swap from
        // frame to frame.
        std::stable_sort(
            blended.begin(), blended.end(),
            [](const BlendedDraw& a, const BlendedDraw& b) { return a.distance2 > b.distance2; });
        for (const BlendedDraw& d : blended) {
            // Only neighbours in the sorted order are merged. Meshes A, A, B, A make three batches
            // of 2, 1 and 1; joining all the As would break the far-to-near order.
            if (batches.empty() || !batches.back().transparent || batches.back().mesh != d.mesh)
                batches.push_back({d.mesh, static_cast<int>(staging.size()), 0, true});
            ++batches.back().count;
            staging.push_back(*d.instance);
        }
    }
    glBindBuffer(GL_TEXTURE_BUFFER, instanceBuffer);
    // New storage each time, so shadow draws already issued keep their data when the view pass
    // uploads. At least one entry is allocated, so the buffer texture does not end up without
    // storage.
    glBufferData(GL_TEXTURE_BUFFER, std::max<std::size_t>(staging.size(), 1) * sizeof(InstanceGpu),
                 staging.empty() ? nullptr : staging.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

// Draws each batch with at most two calls, one for whole groups of stored copies and one for the
// rest. The caller must have made `program` current.
void Renderer::Impl::DrawBatches(bool transparentPass, ShaderProgram& program, RenderStats& stats) {
    // The instance texture uses unit 1, since Render keeps the shadow map on unit 0. Unit 0 is
    // made active again for the code that follows.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, instanceTexture);
    glActiveTexture(GL_TEXTURE0);
    program.Set("uInstances", 1);
    for (const Batch& b : batches) {
        if (b.transparent != transparentPass) continue;
        const GpuMesh& m = meshes[b.mesh];
        glBindVertexArray(m.vao);
        program.Set("uCopies", m.copies);
        // One GL instance draws m.copies entries of the staging list. For 100 entries and 40
        // copies that is 2 groups, covering 80, and a rest of 20.
        const int groups = b.count / m.copies, rest = b.count % m.copies;
        if (groups > 0) {
            program.Set("uFirst", b.first);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount * m.copies, GL_UNSIGNED_INT, nullptr,
                                    groups);
            stats.drawCalls += 1;
        }
        if (rest > 0) {
            // An ordinary draw has instance number 0, so the start must move past the grouped
            // entries: with first 10 in the case above, to 90. Drawing only `rest` copies keeps
            // unused ones off the screen.
            program.Set("uFirst", b.first + groups * m.copies);
            glDrawElements(GL_TRIANGLES, m.indexCount * rest, GL_UNSIGNED_INT, nullptr);
            stats.drawCalls += 1;
        }
        stats.instances += b.count;
        stats.triangles += m.indexCount / 3 * b.count;
    }
}

// Builds the sun's orthographic view: a square region of ground ahead of the camera, seen along
// the light. Without a usable sun direction the light comes straight down.
Mat4 Renderer::Impl::LightMatrix(const CameraView& camera, const Environment& env) const {
    const Vec3 dir = math::Normalize(env.sunDirection) == Vec3{0}
                         ? Vec3{0, -1, 0}
                         : math::Normalize(env.sunDirection);
    // A shadowDistance of 100 gives a radius of 60, a square 120 m wide centred 48 m ahead of the
    // camera. Distances under 10 count as 10.
    const float radius = std::max(env.shadowDistance, 10.0f) * 0.6f;
    Vec3 centre = camera.position + camera.Forward() * (radius * 0.8f);
    centre.y = env.groundHeight;
    // The up vector must not be parallel to the view direction, or lookAt has no sideways axis to
    // build; a nearly vertical sun therefore uses z.
    const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // Looking from the origin makes this a pure rotation, so the texel grid used below stays fixed
    // to the world while the camera moves.
    const Mat4 turn = glm::lookAtLH(Vec3{0}, dir, up);
    // Snap the centre to whole texels so that shadows do not crawl as the camera moves.
    Vec3 c = Vec3(turn * Vec4(centre, 1));
    // With radius 60 and a 1200-texel map a texel is 0.1 m, and a centre at 12.34 snaps to 12.3.
    const float texel = 2 * radius / static_cast<float>(std::max(shadowSize, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depth = 500;
    // Puts the centre at depth 500 within the range 0 to 1000, so casters up to 500 m towards the
    // sun are still in the map.
    const Mat4 view = glm::translate(Mat4(1), -Vec3{c.x, c.y, c.z - depth}) * turn;
    return glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth * 2) * view;
}

// Turns lines, billboards and, if asked, ground shadows into quads of six vertices, and writes
// them to effectVertices from far to near so that a single draw call blends them.
void Renderer::Impl::BuildEffects(const CameraView& camera, bool withGroundShadows) {
    primitives.clear();
    const Vec3 eye = camera.position;
    const Vec3 viewForward = camera.Forward();
    // An orthographic view has no single eye point, so depth along the view direction is the key
    // there.
    auto distanceTo = [&](const Vec3& p) {
        return camera.orthographic ? glm::dot(p - eye, viewForward) : math::Distance(p, eye);
    };
    int seed = 0;
    for (const LineRequest& line : lines) {
        const float half = line.width * 0.5f;
        const Vec4 colour = Rgba(line.colour);
        const Vec2 params{static_cast<float>(line.kind), 0};
        // Half-width vector at point i, at right angles to both the line and the direction to the
        // viewer. An inner point uses the direction between its two neighbours, an end point its
        // one segment. If that gives nothing, as for a line seen end on, the camera's right is
        // used.
        auto side = [&](std::size_t i) {
            const std::size_t a = i == 0 ? 0 : i - 1;
            const std::size_t b = std::min(i + 1, line.points.size() - 1);
            const Vec3 tangent = line.points[b] - line.points[a];
            const Vec3 toEye = camera.orthographic ? -viewForward : eye - line.points[i];
            Vec3 s = math::Normalize(glm::cross(tangent, toEye));
            if (s == Vec3{0}) s = camera.Right();
            return s * half;
        };
        Vec3 previousSide = side(0);
        for (std::size_t i = 0; i + 1 < line.points.size(); ++i) {
            // The side vector of a joint is shared by the segments on both sides, so the strip has
            // no gaps at bends.
            const Vec3 nextSide = side(i + 1);
            const Vec3 &p0 = line.points[i], &p1 = line.points[i + 1];
            EffectPrimitive prim;
            // Each segment is sorted on its own midpoint, so a long line can pass both behind and
            // in front of other effects.
            prim.distance = distanceTo((p0 + p1) * 0.5f);
            const EffectVertex a{p0 - previousSide, {0, -1}, colour, params},
                b{p0 + previousSide, {0, 1}, colour, params},
                c{p1 + nextSide, {1, 1}, colour, params}, d{p1 - nextSide, {1, -1}, colour, params};
            prim.quad = {a, b, c, a, c, d};
            primitives.push_back(prim);
            previousSide = nextSide;
        }
    }
    const Vec3 right = camera.Right(), up = camera.Up();
    for (const BillboardRequest& bb : billboards) {
        const float angle = bb.rotation * math::kDeg2Rad;
        const float half = bb.size * 0.5f;
        // The camera's right and up axes, turned by the angle and scaled to half the size: at 90
        // degrees r points up and u points left.
        const Vec3 r = (right * std::cos(angle) + up * std::sin(angle)) * half;
        const Vec3 u = (up * std::cos(angle) - right * std::sin(angle)) * half;
        const Vec4 colour = Rgba(bb.colour);
        // The seed follows submission order and repeats after 97 billboards: the hundredth has
        // index 99, so 2 * 0.173 = 0.346. Submitting in a steady order keeps each billboard's seed
        // from frame to frame.
        const Vec2 params{static_cast<float>(kBillboardBase + static_cast<int>(bb.kind)),
                          static_cast<float>(seed++ % 97) * 0.173f};
        EffectPrimitive prim;
        prim.distance = distanceTo(bb.position);
        const Vec3& p = bb.position;
        const EffectVertex a{p - r - u, {-1, -1}, colour, params},
            b{p + r - u, {1, -1}, colour, params}, c{p + r + u, {1, 1}, colour, params},
            d{p - r + u, {-1, 1}, colour, params};
        prim.quad = {a, b, c, a, c, d};
        primitives.push_back(prim);
    }
    if (withGroundShadows)
        for (const GroundShadowRequest& gs : groundShadows) {
            // Serves as sort key and sets the lift below: at 20 m the patch sits 0.03 + 0.03 =
            // 0.06 above the given centre.
            const float distance = distanceTo(gs.centre);
            // Lifted off the ground a little more with distance, so depth precision never lets
            // the ground show through.
            const Vec3 c = gs.centre + Vec3{0, 0.03f + distance * 0.0015f, 0};
            const Vec3 along = gs.forward * (gs.size.y * 0.5f);
            // The forward vector turned a quarter turn on the ground: (0, 0, 1) becomes (1, 0, 0).
            // It stays unit length because SubmitGroundShadow normalised it.
            const Vec3 across = Vec3{gs.forward.z, 0, -gs.forward.x} * (gs.size.x * 0.5f);
            const Vec4 colour{0, 0, 0, gs.opacity};
            const Vec2 params{static_cast<float>(kGroundShadowEffect), 0};
            EffectPrimitive prim;
            prim.distance = distance;
            const EffectVertex a{c - across - along, {-1, -1}, colour, params},
                b{c + across - along, {1, -1}, colour, params},
                cc{c + across + along, {1, 1}, colour, params},
                d{c - across + along, {-1, 1}, colour, params};
            prim.quad = {a, b, cc, a, cc, d};
            primitives.push_back(prim);
        }
    // Back to front, so blended puffs and strips layer correctly; the keys are sorted, not the
    // primitives (a crowd's ground patches are hundreds of them, each six vertices).
    primitiveOrder.clear();
    for (std::size_t i = 0; i < primitives.size(); ++i)
        primitiveOrder.push_back({primitives[i].distance, static_cast<std::uint32_t>(i)});
    std::sort(primitiveOrder.begin(), primitiveOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    effectVertices.clear();
    effectVertices.reserve(primitives.size() * 6);
    for (const auto& [distance, i] : primitiveOrder)
        effectVertices.insert(effectVertices.end(), primitives[i].quad.begin(),
                              primitives[i].quad.end());
}

// Quick test for a whole group of objects inside one sphere, with `largest` the radius of the
// biggest. False means that all of them would be culled; true promises nothing about a single one.
bool ViewReach::MaySee(const Vec3& centre, float radius, float largest) const {
    if (largest < minRadius) return false;
    // No object of the group is nearer than this.
    const float nearest = math::Distance(centre, eye) - radius;
    // With the centre 100 m away and a group radius of 20, the nearest object is at least 80 m
    // off; at minSize 0.01 a largest radius under 0.8 rules the group out. When the eye is inside
    // the sphere the test is skipped.
    if (nearest > 0 && largest < minSize * nearest) return false;
    return frustum.Sphere(centre, radius);
}

// Render takes its own culling limits from here, so a caller that filters with MaySee agrees with
// it, provided camera and aspect are the same.
ViewReach Renderer::ReachOf(const CameraView& camera, float aspect) const {
    ViewReach reach{Frustum(camera.ViewProjection(aspect)), camera.position};
    // Radius / distance below which an object covers less than detailCulling of the view height.
    reach.minSize = camera.orthographic
                        ? 0.0f
                        : detailCulling_ * std::tan(math::Clamp(camera.fieldOfView, 1.0f, 179.0f) *
                                                    0.5f * math::kDeg2Rad);
    // A map view is the same size everywhere: people and small props are specks on it.
    reach.minRadius =
        camera.orthographic ? detailCulling_ * std::fabs(camera.orthographicSize) : 0.0f;
    return reach;
}

// Gives the sphere in mesh space, before any model matrix. For an unknown id the outputs are left
// untouched.
bool Renderer::MeshBounds(MeshId mesh, Vec3& centre, float& radius) const {
    if (mesh < 0 || mesh >= static_cast<MeshId>(impl_->meshes.size())) return false;
    centre = impl_->meshes[static_cast<std::size_t>(mesh)].centre;
    radius = impl_->meshes[static_cast<std::size_t>(mesh)].radius;
    return true;
}

// Tells whether Init obtained a shadow map. Render may still draw without sun shadows, depending
// on the environment.
bool Renderer::HasSunShadows() const {
    return impl_->shadowSize > 0;
}

// Draws this frame's submissions for one camera, into `target` or, when it is null, the window.
// Submissions are left in place, so it can be called again before the next BeginFrame.
void Renderer::Render(const CameraView& camera, const Environment& env,
                      const RenderTarget* target) {
    Impl& r = *impl_;
    last_ = {};
    if (!r.mesh.Valid()) return;
    const int targetW = target ? target->Width() : r.width;
    const int targetH = target ? target->Height() : r.height;
    // The camera's viewport is given in fractions of the target: x 0.5 and width 0.5 of 960 pixels
    // give a start and a width of 480. Width and height are at least 1, so the aspect does not
    // divide by zero.
    const int vx = static_cast<int>(std::lround(camera.viewport.x * targetW));
    const int vy = static_cast<int>(std::lround(camera.viewport.y * targetH));
    const int vw = std::max(1, static_cast<int>(std::lround(camera.viewport.width * targetW)));
    const int vh = std::max(1, static_cast<int>(std::lround(camera.viewport.height * targetH)));
    const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    const ViewReach reach = ReachOf(camera, aspect);
    const Mat4 viewProjection = camera.ViewProjection(aspect);
    const float minSize = reach.minSize, minRadius = reach.minRadius;

    glEnable(GL_DEPTH_TEST);
    // With LEQUAL, the sky drawn at the far plane still passes against depth cleared to the far
    // value.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // outward triangles wind clockwise on screen in our left-handed view
    glDisable(GL_BLEND);
    // Clearing obeys the scissor, and the shadow map must be cleared whole.
    glDisable(GL_SCISSOR_TEST);

    // A sun without light casts nothing, so the shadow pass is skipped; that also brings in the
    // ground shadows further down.
    const bool shadows = env.shadows && r.shadowSize > 0 && env.sunIntensity > 0 &&
                         (env.sunColour.r + env.sunColour.g + env.sunColour.b) > 0;
    Mat4 lightMatrix(1);
    if (shadows) {
        lightMatrix = r.LightMatrix(camera, env);
        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFramebuffer);
        glViewport(0, 0, r.shadowSize, r.shadowSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glCullFace(GL_FRONT);  // back faces cast: less acne on lit walls
        // Small casters far away leave shadows nobody sees; skip them sooner than in the view.
        r.UploadInstances(lightMatrix, camera.position, minSize * 2.5f, minRadius, true);
        r.shadow.Use();
        r.shadow.Set("uLightViewProjection", lightMatrix);
        r.DrawBatches(false, r.shadow, last_);
        glCullFace(GL_BACK);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, which keeps one camera's clear out of
    // another's part of the target.
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    // Depth writes must be on before the clear, or the depth buffer would keep its old contents.
    glDepthMask(GL_TRUE);
    // Sky leaves the colour alone because its own pass fills the empty pixels; DepthOnly keeps the
    // earlier image underneath.
    if (camera.clear == ClearMode::SolidColor) {
        glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clear == ClearMode::Sky || camera.clear == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Vec3 toSun = -math::Normalize(env.sunDirection);
    const Vec3 sunLight = Rgb(env.sunColour) * std::max(env.sunIntensity, 0.0f);
    // Replaces the shadow pass's batches and instances, so it has to come after they are drawn.
    // The result serves both the opaque and the blended draw below.
    r.UploadInstances(viewProjection, camera.position, minSize, minRadius, false);
    r.mesh.Use();
    r.mesh.Set("uViewProjection", viewProjection);
    r.mesh.Set("uLightViewProjection", lightMatrix);
    r.mesh.Set("uToSun", toSun);
    r.mesh.Set("uSunColour", sunLight);
    r.mesh.Set("uAmbient", Rgb(env.ambient));
    r.mesh.Set("uFogColour", Rgb(env.fogColour));
    r.mesh.Set("uFogDensity", std::max(env.fogDensity, 0.0f));
    r.mesh.Set("uCameraPosition", camera.position);
    r.mesh.Set("uLightsOn", math::Saturate(env.lightsOn));
    r.mesh.Set("uGround", env.groundHeight);
    r.mesh.Set("uUseShadows", shadows ? 1 : 0);
    r.mesh.Set("uShadowSize", static_cast<float>(std::max(r.shadowSize, 1)));
    // For perspective, the size of one pixel at distance 1: at 90 degrees and 540 rows, 2 / 540,
    // about 0.0037.
    r.mesh.Set(
        "uPixelSize",
        camera.orthographic
            ? 2 * std::fabs(camera.orthographicSize) / static_cast<float>(vh) /
                  std::max(glm::length(camera.position), 1.0f)
            : 2 * std::tan(math::Clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad) /
                  static_cast<float>(vh));
    // Unit 0 for the shadow map and 1 for the instances: GL rejects a draw when samplers of
    // different types share a unit.
    r.mesh.Set("uShadowMap", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.shadowMap);
    r.DrawBatches(false, r.mesh, last_);

    if (camera.clear == ClearMode::Sky) {
        // The sky fills what the opaque pass left empty: drawn at the far plane after it, so
        // covered pixels are not shaded twice.
        glDisable(GL_CULL_FACE);
        // The sky writes no depth, so it cannot hide the blended passes that follow.
        glDepthMask(GL_FALSE);
        r.sky.Use();
        r.sky.Set("uInverseViewProjection", glm::inverse(viewProjection));
        r.sky.Set("uSkyTop", Rgb(env.skyTop));
        r.sky.Set("uSkyHorizon", Rgb(env.skyHorizon));
        r.sky.Set("uFogColour", Rgb(env.fogColour));
        r.sky.Set("uToSun", toSun);
        r.sky.Set("uSunColour", sunLight);
        glBindVertexArray(r.emptyVao);
        // No vertex data is bound; the shader has just the vertex number to work from.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        last_.drawCalls += 1;
        glEnable(GL_CULL_FACE);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones, but they write no depth and so do not cut
    // out others drawn after them.
    glDepthMask(GL_FALSE);
    // The sky pass left its own program bound; blended meshes need the mesh program again.
    r.mesh.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.shadowMap);
    r.DrawBatches(true, r.mesh, last_);

    // Patches stand in for sun shadows, so an object does not get both.
    const bool groundShadows = !shadows && !r.groundShadows.empty();
    if (!r.lines.empty() || !r.billboards.empty() || groundShadows) {
        r.BuildEffects(camera, groundShadows);
        glDisable(GL_CULL_FACE);
        // Expects colour already multiplied by alpha. This lets one draw mix glows, which add
        // light when alpha is near 0, with puffs that cover what lies behind.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        r.effect.Use();
        r.effect.Set("uViewProjection", viewProjection);
        r.effect.Set("uCameraPosition", camera.position);
        r.effect.Set("uFogColour", Rgb(env.fogColour));
        r.effect.Set("uFogDensity", std::max(env.fogDensity, 0.0f));
        glBindVertexArray(r.effectVao);
        glBindBuffer(GL_ARRAY_BUFFER, r.effectBuffer);
        // Rebuilt for each camera, since the quads face the viewer and are sorted by distance from
        // it.
        glBufferData(GL_ARRAY_BUFFER, r.effectVertices.size() * sizeof(EffectVertex),
                     r.effectVertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(r.effectVertices.size()));
        last_.drawCalls += 1;
        last_.triangles += static_cast<int>(r.effectVertices.size() / 3);
    }

    if (!r.debugLines.empty()) {
        // Debug colours are not premultiplied, so the usual blend is set again in case the effects
        // changed it.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        r.debug.Use();
        r.debug.Set("uViewProjection", viewProjection);
        glBindVertexArray(r.debugVao);
        glBindBuffer(GL_ARRAY_BUFFER, r.debugBuffer);
        glBufferData(GL_ARRAY_BUFFER, r.debugLines.size() * sizeof(DebugVertex),
                     r.debugLines.data(), GL_STREAM_DRAW);
        // Counts vertices, two per line. The lines are depth tested, so solid objects hide them.
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(r.debugLines.size()));
        last_.drawCalls += 1;
    }

    // Puts back plain state for whatever draws next; depth writes left off, for one, would make a
    // later depth clear do nothing.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, r.width, r.height);
    // last_ covers this call alone, shadow pass included, while frame_ sums the calls since
    // BeginFrame.
    frame_.drawCalls += last_.drawCalls;
    frame_.instances += last_.instances;
    frame_.triangles += last_.triangles;
}

}  // namespace hc
