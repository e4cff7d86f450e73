#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"

namespace hc {

RenderSystem::RenderSystem(RenderDevice& device) : device_(device) {}
RenderSystem::~RenderSystem() = default;

bool RenderSystem::Init(std::string* error) {
    if (!renderer_.Init()) {
        if (error) *error = renderer_.Error();
        return false;
    }
    if (!ui_.LoadFonts(kDefaultFont, kDefaultBoldFont, error)) return false;
    if (!ui_.InitGpu(error)) return false;
    const std::pair<const char*, BuiltinMesh> builtins[] = {
        {"cube", BuiltinMesh::Cube},       {"sphere", BuiltinMesh::Sphere},
        {"capsule", BuiltinMesh::Capsule}, {"cylinder", BuiltinMesh::Cylinder},
        {"cone", BuiltinMesh::Cone},       {"plane", BuiltinMesh::Plane},
        {"quad", BuiltinMesh::Quad}};
    for (auto& [n, k] : builtins) meshes_[n] = renderer_.Builtin(k);
    return true;
}

MeshId RenderSystem::RegisterMesh(const std::string& name, const MeshData& mesh) {
    MeshId id = renderer_.UploadMesh(mesh);
    if (id != kNoMesh) meshes_[name] = id;
    return id;
}

TextureRef RenderSystem::TextureFor(std::string_view name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? TextureRef{} : it->second->Texture();
}

// Size of the texture a map camera draws into, pixels.
static constexpr int kTargetSize = 512;

MeshId RenderSystem::MeshFor(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second;
    Log::Warning("Unknown mesh '{}' (drawn as a cube)", name);
    meshes_[name] = meshes_["cube"];
    return meshes_["cube"];
}

static BillboardKind KindOf(ParticleKind k) {
    switch (k) {
        case ParticleKind::Flash:
            return BillboardKind::Flash;
        case ParticleKind::Spark:
            return BillboardKind::Spark;
        case ParticleKind::Fire:
            return BillboardKind::Fire;
        case ParticleKind::Smoke:
            return BillboardKind::Smoke;
        case ParticleKind::Dust:
            return BillboardKind::Dust;
        case ParticleKind::Explosion:
            return BillboardKind::Explosion;
    }
    return BillboardKind::Smoke;
}

void RenderSystem::Render(World& w) {
    const int width = device_.Width(), height = device_.Height();
    renderer_.BeginFrame(width, height);
    for (MeshRenderer* mr : w.Live<MeshRenderer>()) {
        DrawMaterial m;
        m.colour = mr->material.color;
        m.emissive = mr->material.emissive;
        m.windows = mr->material.windows;
        renderer_.Submit(MeshFor(mr->mesh), mr->transform().localToWorld(), m);
    }
    for (LineRenderer* lr : w.Live<LineRenderer>())
        if (lr->positionCount() >= 2)
            renderer_.SubmitLine(lr->WorldPositions(), lr->startWidth, lr->color);
    for (BeamEffect* b : w.Live<BeamEffect>()) {
        Vec3 from, to;
        b->Endpoints(from, to);
        renderer_.SubmitBeam(from, to, b->width, b->color, b->maxLength);
    }
    for (ParticleSystem* ps : w.Live<ParticleSystem>()) {
        BillboardKind kind = KindOf(ps->kind);
        for (const Particle& p : ps->particles()) {
            float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
            Color col = p.color;
            col.a *= 1.0f - life;
            renderer_.SubmitBillboard(p.position,
                                      p.size * math::LerpUnclamped(1, ps->endSizeScale, life), col,
                                      kind, p.rotation);
        }
    }
    std::vector<Camera*> cameras;
    for (Camera* c : w.Live<Camera>()) cameras.push_back(c);
    Light* sun = nullptr;
    for (Light* l : w.Live<Light>())
        if (l->lightType == LightType::Directional) {
            sun = l;
            break;
        }
    SceneLighting* settings = nullptr;
    for (SceneLighting* s : w.Live<SceneLighting>()) {
        settings = s;
        break;
    }
    if (debugView)
        for (Collider* col : w.Live<Collider>()) {
            AABB b = col->bounds();
            renderer_.SubmitWireBox(
                b.center(), b.size(), math::kIdentity,
                col->isTrigger ? Color{0.2f, 1, 0.3f, 1} : Color{1, 0.6f, 0.1f, 1});
        }
    if (debugView)
        for (auto& h : debugHooks_) h(renderer_);

    Environment env = Environment::Day();
    if (settings) {
        env.skyTop = settings->skyTop;
        env.skyHorizon = settings->skyHorizon;
        env.ambient = settings->ambient;
        env.fogColour = settings->fogColor;
        env.fogDensity = settings->fog ? settings->fogDensity : 0;
    }
    if (sun) {
        env.sunDirection = sun->transform().forward();
        env.sunColour = sun->color;
        env.sunIntensity = sun->intensity;
        float brightness = std::max({sun->color.r, sun->color.g, sun->color.b}) * sun->intensity;
        env.lightsOn = math::Saturate(1.0f - brightness * 2.0f);
        env.shadows = sun->shadows && brightness > 0.05f;
    } else {
        env.sunIntensity = 0;
        env.sunColour = Color::Black();
        env.lightsOn = 1;
    }

    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    auto viewOf = [](const Camera* cam) {
        CameraView v;
        v.position = cam->transform().position();
        v.rotation = cam->transform().rotation();
        v.orthographic = cam->orthographic;
        v.fieldOfView = cam->fieldOfView;
        v.orthographicSize = cam->orthographicSize;
        v.nearClip = cam->nearClipPlane;
        v.farClip = cam->farClipPlane;
        v.background = cam->backgroundColor;
        v.clear = cam->clearSky ? ClearMode::Sky : ClearMode::SolidColor;
        return v;
    };
    // Map cameras first, so that the UI drawn after the world shows this frame's picture.
    for (Camera* cam : cameras) {
        if (cam->targetTexture.empty()) continue;
        auto& target = targets_[cam->targetTexture];
        if (!target) {
            target = std::make_unique<RenderTarget>();
            if (!target->Create(kTargetSize, kTargetSize)) {
                Log::Warning("Cannot create the render target '{}'", cam->targetTexture);
                continue;
            }
        }
        if (target->Valid()) renderer_.Render(viewOf(cam), env, target.get());
    }
    bool first = true;
    for (Camera* cam : cameras) {
        if (!cam->targetTexture.empty()) continue;
        CameraView v = viewOf(cam);
        v.viewport = {cam->rect.x, cam->rect.y, cam->rect.z, cam->rect.w};
        if (!first) v.clear = ClearMode::DepthOnly;  // later cameras draw over the first
        renderer_.Render(v, env);
        first = false;
    }
    if (first) {
        // No camera: a plain sky so that the UI has something behind it.
        CameraView v;
        v.clear = ClearMode::SolidColor;
        v.background = Color{0.05f, 0.06f, 0.09f, 1};
        renderer_.BeginFrame(width, height);
        renderer_.Render(v, env);
    }
    ui_.Begin(width, height);
    if (uiHook_) uiHook_(w, ui_);
    ui_.Flush();
}

}  // namespace hc
