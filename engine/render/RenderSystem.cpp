/*
 * Turns the components of a world into submitted shapes, camera passes and UI, and hands the GL
 * part to the device as a job. Record marks a new tick and stores poses and the ground under
 * shadows; Draw makes a picture: it blends those poses, submits what cameras may see, lays out the
 * UI and queues the passes. Two counters tie the state together: tick_ says which poses are fresh,
 * drawn_ which picture a map or body decision belongs to. Parent matrices are shared within one
 * Record or Draw, so ForgetParents must run whenever transforms may have moved.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeBuilder.h"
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
    // These are the names MeshFor knows from the start; "cube" must be among them, since it stands
    // in for unknown names.
    for (auto& [n, k] : builtins) meshes_[n] = renderer_.Builtin(k);
    return true;
}

MeshId RenderSystem::RegisterMesh(const std::string& name, const MeshData& mesh) {
    device_.TakeContext();
    MeshId id = renderer_.UploadMesh(mesh);
    if (id != kNoMesh) meshes_[name] = id;
    return id;
}

TextureRef RenderSystem::TextureFor(std::string_view name) const {
    auto read = targetReads_.find(name);
    if (read == targetReads_.end()) read = targetReads_.emplace(std::string(name), 0).first;
    // Asking is what keeps a map alive: MapShownIn looks at this number, so a map nobody asks for
    // stops being drawn. The very first request returns no texture and only gets the drawing
    // started.
    read->second = drawn_;
    auto it = targets_.find(name);
    if (it == targets_.end()) return TextureRef{};
    // The newest picture the driver has surely finished.
    const MapPictures& map = it->second;
    int newest = -1;
    // In picture 10 a map drawn in 8 or before can be shown, one from 9 or 10 cannot; a slot with
    // a negative number is passed over.
    for (int i = 0; i < kMapPictures; ++i)
        if (map.drawnIn[i] >= 0 && map.drawnIn[i] <= drawn_ - 2 &&
            (newest < 0 || map.drawnIn[i] > map.drawnIn[newest]))
            newest = i;
    if (newest < 0) return TextureRef{};
    const auto& picture = map.pictures[newest];
    return picture && picture->Valid() ? picture->Texture() : TextureRef{};
}

MeshId RenderSystem::MeshFor(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second;
    Log::Warning("Unknown mesh '{}' (drawn as a cube)", name);
    // The cube is stored under the unknown name, so the warning is logged once per name.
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

// Blends position, scale and rotation apart, since mixing the matrices themselves would shear and
// shrink a turning object. A move longer than `maxStep` counts as a jump and shows `b` at once
// instead of sliding across. At t = 0.25, positions x = 0 and 2 give 0.5, and scales 1 and 3 give
// 1.5.
Mat4 BlendPoses(const Mat4& a, const Mat4& b, float t, float maxStep) {
    if (a == b || t >= 1) return b;
    const Vec3 pa{a[3]}, pb{b[3]};
    if (math::SqrMagnitude(pb - pa) > maxStep * maxStep) return b;
    t = math::Saturate(t);
    auto split = [](const Mat4& m, Vec3& scale, Quat& rotation) {
        glm::mat3 r{m};
        scale = {glm::length(r[0]), glm::length(r[1]), glm::length(r[2])};
        for (int i = 0; i < 3; ++i)
            if (scale[i] > 1e-12f) r[i] /= scale[i];
        rotation = glm::normalize(glm::quat_cast(r));
    };
    Vec3 sa, sb;
    Quat ra, rb;
    split(a, sa, ra);
    split(b, sb, rb);
    const glm::mat3 r = glm::mat3_cast(glm::slerp(ra, rb, t));
    const Vec3 s = sa + (sb - sa) * t;
    Mat4 out{r};
    out[0] *= s.x;
    out[1] *= s.y;
    out[2] *= s.z;
    out[3] = Vec4(pa + (pb - pa) * t, 1);
    return out;
}

// Empties the table by making the stamps in its slots old, without touching the slots unless the
// stamp wraps.
void RenderSystem::ParentMatrices::Clear() {
    used_ = 0;
    if (++stamp_ == 0) {  // the stamp wrapped: old slots could look current
        for (Slot& s : slots_) s.stamp = 0;
        stamp_ = 1;
    }
}

// The mask works only for a power of two, which Insert keeps by starting at 256 and doubling. The
// low four bits are dropped because alignment leaves them with little to tell objects apart.
std::size_t RenderSystem::ParentMatrices::SlotOf(const Transform* t) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(t);
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
           (slots_.size() - 1);
}

RenderSystem::ParentPose* RenderSystem::ParentMatrices::Find(const Transform* t) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = SlotOf(t);; i = (i + 1) & (slots_.size() - 1)) {
        Slot& s = slots_[i];
        // An unused slot ends the probe; at least half are unused, so one is always met.
        if (s.stamp != stamp_) return nullptr;
        if (s.key == t) return &s.value;
    }
}

// Adds or overwrites an entry. The reference it returns holds until a later Insert grows the
// table, so callers must not keep it across one.
RenderSystem::ParentPose& RenderSystem::ParentMatrices::Insert(const Transform* t,
                                                               const ParentPose& p) {
    // With 256 slots the 129th key makes the table grow to 512.
    if ((used_ + 1) * 2 > slots_.size()) {
        // Grow to keep at most half the slots in use; the live ones move over.
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(old.size() * 2, 256), Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.stamp == stamp_) Insert(s.key, s.value);
    }
    std::size_t i = SlotOf(t);
    while (slots_[i].stamp == stamp_ && slots_[i].key != t) i = (i + 1) & (slots_.size() - 1);
    Slot& s = slots_[i];
    if (s.stamp != stamp_) ++used_;
    s = {t, stamp_, p};
    return s.value;
}

// The version of a parent is the highest on its chain up to the top: 7 under 12 under 9 gives 12.
// PartMatrix compares it to see whether anything above moved, which relies on a change giving a
// transform a higher version than its chain had before.
RenderSystem::ParentPose& RenderSystem::PoseOfParent(const Transform& parent) {
    if (ParentPose* known = parentMatrices_.Find(&parent)) return *known;
    ParentPose p;
    p.version = parent.localVersion();
    if (const Transform* above = parent.parent())
        p.version = std::max(p.version, PoseOfParent(*above).version);
    return parentMatrices_.Insert(&parent, p);
}

// Builds the matrix on first request and keeps it with the version, so siblings share the work. A
// chain of parents is filled in from the top down.
const Mat4& RenderSystem::MatrixOfParent(const Transform& parent) {
    if (ParentPose& p = PoseOfParent(parent); p.hasMatrix) return p.matrix;
    Mat4 m = math::TRS(parent.localPosition(), parent.localRotation(), parent.localScale());
    if (const Transform* above = parent.parent()) m = MatrixOfParent(*above) * m;
    // Looked up again: the table may have grown meanwhile.
    ParentPose& p = PoseOfParent(parent);
    p.matrix = m;
    p.hasMatrix = true;
    return p.matrix;
}

Mat4 RenderSystem::WorldMatrix(const Transform& t) {
    const Mat4 local = math::TRS(t.localPosition(), t.localRotation(), t.localScale());
    const Transform* parent = t.parent();
    return parent ? MatrixOfParent(*parent) * local : local;
}

MeshId RenderSystem::MeshOf(MeshRenderer& mr) {
    MeshRenderer::Drawn& d = mr.drawn;
    if (d.mesh == kNoMesh || d.meshName != mr.mesh) {
        d.mesh = MeshFor(mr.mesh);
        d.meshName = mr.mesh;
    }
    return d.mesh;
}

void RenderSystem::ForgetParents() {
    parentMatrices_.Clear();
    lastParent_ = nullptr;
}

const Mat4& RenderSystem::PartMatrix(MeshRenderer& mr) {
    MeshRenderer::Drawn& d = mr.drawn;
    const Transform& t = mr.sceneObject().transform();  // the inline way: every part, every frame
    const Transform* parent = t.parent();
    if (parent && parent != lastParent_) {
        lastParent_ = parent;
        lastParentVersion_ = PoseOfParent(*parent).version;
    }
    const std::uint64_t version =
        parent ? std::max(lastParentVersion_, t.localVersion()) : t.localVersion();
    // A parent at version 12 and a part at 5 give 12; the stored matrix is used until either side
    // passes that, for example with the parent at 20. Comparing `of` keeps a matrix from another
    // transform out even when the numbers agree.
    if (d.of != &t || d.version != version) {
        d.matrix = WorldMatrix(t);
        d.of = &t;
        d.version = version;
    }
    return d.matrix;
}

// A map counts as shown when its texture was asked for in the picture before or later: for picture
// 10, in 9 or after.
bool RenderSystem::MapShownIn(const std::string& name, std::int64_t picture) const {
    const auto read = targetReads_.find(name);
    return read != targetReads_.end() && read->second >= picture - 1;
}

bool RenderSystem::MapDrawsIn(const std::string& name, std::int64_t picture) const {
    if (!MapShownIn(name, picture)) return false;
    const auto it = targets_.find(name);
    if (it == targets_.end() || it->second.drawnCount == 0) return true;
    const MapPictures& map = it->second;
    // The slot written last is one before drawnCount, round the ring. A map drawn in picture 8 is
    // due again in 10, and a second camera with the same target in picture 10 finds a difference
    // of 0 and is left out.
    return picture - map.drawnIn[(map.drawnCount + kMapPictures - 1) % kMapPictures] >= 2;
}

// Indices stay fixed while a body lives, since parts remember them in drawn.body; freed places are
// reused before the list grows.
int RenderSystem::BodyIndexOf(const Transform* root) {
    if (auto it = bodyIndex_.find(root); it != bodyIndex_.end()) {
        Body& b = bodies_[static_cast<std::size_t>(it->second)];
        if (b.root.get() != root) b = Body{root, root};  // a new object where a gone one was
        return it->second;
    }
    int i = static_cast<int>(bodies_.size());
    if (!freeBodies_.empty()) {
        i = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        bodies_.emplace_back();
    }
    bodies_[static_cast<std::size_t>(i)] = Body{root, root};
    bodyIndex_[root] = i;
    return i;
}

// Frees entries whose top object is gone. The other entries keep their index, and clearing `key`
// makes parts that still hold a freed one look again; it also keeps a free place from being listed
// twice.
void RenderSystem::SweepBodies() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Body& b = bodies_[i];
        if (!b.key || b.root.get() == b.key) continue;
        bodyIndex_.erase(b.key);
        b = Body{};
        freeBodies_.push_back(static_cast<int>(i));
    }
}

// Decides once per picture for all parts that hang from one top object, so a figure of many parts
// costs one visibility test. A part with no parent is shown and gets no body. `body` is set only
// when the part's extent should be measured.
bool RenderSystem::BodyShown(MeshRenderer& mr, const World& w, std::int64_t picture, Body*& body) {
    body = nullptr;
    MeshRenderer::Drawn& d = mr.drawn;
    if (d.rootCheckedAt != w.reparentCount()) {
        const Transform* top = &mr.sceneObject().transform();
        const Transform* own = top;
        while (top->parent()) top = top->parent();
        d.root = top == own ? nullptr : top;
        d.rootCheckedAt = w.reparentCount();
        d.body = -1;
    }
    if (!d.root) return true;
    // The index may be of a place that was freed or given to another object, so the key is
    // compared.
    if (d.body < 0 || bodies_[static_cast<std::size_t>(d.body)].key != d.root)
        d.body = BodyIndexOf(d.root);
    Body& b = bodies_[static_cast<std::size_t>(d.body)];
    if (b.decidedIn != picture) {
        b.decidedIn = picture;
        b.shown = true;
        const Transform* root = b.root.get();
        if (root != b.key) {
            // The top object is gone though this part lives on: found again next picture.
            d.rootCheckedAt = 0;
            b.reach = -1;
            return true;
        }
        // A body not measured yet has a negative reach and is drawn so it can be. A measured one
        // is drawn anyway every kBodyRecheck pictures, because its parts may have moved outward
        // while hidden; adding the index spreads these pictures over the bodies.
        if (b.reach >= 0 && (picture + d.body) % kBodyRecheck != 0) {
            const Vec3 at = root->localPosition();
            const float reach = b.reach * 1.1f + 0.5f;  // room for a few pictures of motion
            b.shown = std::any_of(reaches_.begin(), reaches_.end(), [&](const ViewReach& v) {
                return v.MaySee(at, reach, b.largest * 1.1f);
            });
        }
        if (b.shown) {
            b.measuring = b.measuringLargest = 0;
            measured_.push_back(d.body);
        }
    }
    if (b.shown) body = &b;
    return b.shown;
}

// Each doubt counts as not hidden, so a part is skipped by Record only when the last Draw culled
// its body and the hierarchy is unchanged since.
bool RenderSystem::HiddenInLastPicture(const MeshRenderer& mr, const World& w) const {
    const MeshRenderer::Drawn& d = mr.drawn;
    if (!cullBodies_ || !d.root || d.rootCheckedAt != w.reparentCount() || d.body < 0) return false;
    const Body& b = bodies_[static_cast<std::size_t>(d.body)];
    return b.key == d.root && b.decidedIn == drawn_ && !b.shown;
}

void RenderSystem::FetchAhead(const std::vector<Component*>& parts, std::size_t i) {
    // The distances fall because each link is read through the one before: a part fetched 24
    // places ahead is read 12 ahead to find its object, and that object 6 ahead to find its
    // transform.
    constexpr std::size_t kPart = 24, kObject = 12, kTransform = 6;
    if (i + kPart < parts.size())
        if (const auto* mr = static_cast<const MeshRenderer*>(parts[i + kPart])) {
            __builtin_prefetch(mr);
            __builtin_prefetch(reinterpret_cast<const char*>(mr) + 64);
            __builtin_prefetch(&mr->material);
            __builtin_prefetch(&mr->drawn.meshName);
            __builtin_prefetch(&mr->drawn.root);
        }
    if (i + kObject < parts.size())
        if (const Component* c = parts[i + kObject]) __builtin_prefetch(&c->sceneObject());
    if (i + kTransform < parts.size())
        if (const Component* c = parts[i + kTransform]) {
            const char* t = reinterpret_cast<const char*>(&c->sceneObject().transform());
            __builtin_prefetch(t);
            __builtin_prefetch(t + 64);
            __builtin_prefetch(t + 128);
        }
}

void RenderSystem::Render(World& w) {
    Record(w);
    if (!interpolate_) Draw(w, 1);
}

void RenderSystem::Record(World& w) {
    // Raised first: a pose recorded below carries this number, and Draw blends only poses that
    // match it.
    ++tick_;
    if (interpolate_) {
        ForgetParents();
        // Parts of bodies the last picture skipped are not recorded: drawn again, they show
        // where they are now until the next tick records them.
        for (MeshRenderer* mr : w.Live<MeshRenderer>())
            if (!HiddenInLastPicture(*mr, w)) mr->pose.Record(PartMatrix(*mr), tick_);
        for (Camera* c : w.Live<Camera>()) c->pose.Record(c->transform().localToWorld(), tick_);
    }
    // The ground under a patch is looked for only where a camera can see it (the window's, or a
    // map's while the map is shown): a patch out of view is not drawn, and a crowd is hundreds
    // of rays.
    views_.clear();
    const float width = static_cast<float>(std::max(device_.Width(), 1));
    const float height = static_cast<float>(std::max(device_.Height(), 1));
    for (Camera* c : w.Live<Camera>()) {
        if (!(c->rect.z > 0 && c->rect.w > 0)) continue;
        float aspect = c->rect.z * width / (c->rect.w * height);
        if (!c->targetTexture.empty()) {
            if (!MapShownIn(c->targetTexture, drawn_)) continue;
            aspect = c->rect.z / c->rect.w;  // map pictures are square
        }
        views_.emplace_back(c->View().ViewProjection(aspect));
    }
    for (BlobShadow* b : w.Live<BlobShadow>()) {
        b->pose.Record(b->transform().localToWorld(), tick_);
        const Vec3 at = b->transform().position();
        // A sphere round the whole stretch the ray looks through: with maxHeight 6 and size 0.9
        // its centre is 3 m below the object and its radius 3.5 + 0.9 = 4.4.
        const float reach = std::max(b->maxHeight, 0.0f) * 0.5f + 0.5f;
        const Vec3 middle = at - Vec3{0, reach - 0.5f, 0};
        const float radius = reach + std::max(b->size.x, b->size.y);
        // With no view to test against, ground is looked for under every patch. A patch out of
        // view keeps the ground it had.
        if (!views_.empty() && std::none_of(views_.begin(), views_.end(), [&](const Frustum& f) {
                return f.Sphere(middle, radius);
            }))
            continue;
        // The ground below, skipping the object's own colliders (a body stands in its capsule).
        const Vec3 top = at + Vec3{0, 0.5f, 0};
        b->overGround = false;
        // The ray starts 0.5 m up, so that ground level with the object's origin is still hit. The
        // hits are not taken to be in order, so the nearest is sought.
        float nearest = math::kInfinity;
        for (const RayHit& hit :
             Physics::CastRayAll(top, Vec3{0, -1, 0}, b->maxHeight + 0.5f, LayerMask::Everything(),
                                 TriggerHits::Ignore)) {
            if (!hit.collider || hit.distance >= nearest) continue;
            // A collider belongs to the object when it sits on the object's own transform or has
            // it among its parents; walking up catches colliders on child parts.
            const Transform* own = &b->transform();
            bool mine = false;
            for (const Transform* p = &hit.collider->transform(); p && !mine; p = p->parent())
                mine = p == own;
            if (mine) continue;
            nearest = hit.distance;
            b->groundHeight = hit.point.y;
            b->overGround = true;
        }
    }
}

void RenderSystem::Draw(World& w, float blend) {
    // The last picture's GL work is done before its lists and the UI's are filled again.
    device_.TakeContext();
    const int width = device_.Width(), height = device_.Height();
    // Everything has stopped moving for this picture: parents' matrices can be shared.
    ForgetParents();
    // A pose from an older tick, of something created or skipped since, would drag it back, so the
    // present matrix is used.
    auto poseOf = [&](const TickPose& pose, const Transform& t) {
        return interpolate_ && pose.tick == tick_ ? BlendPoses(pose.previous, pose.current, blend)
                                                  : WorldMatrix(t);
    };
    auto viewOf = [&](const Camera* cam) {
        CameraView v = cam->View();
        if (interpolate_ && cam->pose.tick == tick_) {
            const Mat4 m = BlendPoses(cam->pose.previous, cam->pose.current, blend);
            glm::mat3 r{m};
            for (int i = 0; i < 3; ++i) r[i] = glm::normalize(r[i]);
            v.position = Vec3{m[3]};
            v.rotation = glm::normalize(glm::quat_cast(r));
        }
        return v;
    };
    // The passes of this picture (drawn_ counts it below): the window's cameras and the map
    // cameras whose pictures are shown. With sun shadows, or with no camera at all, every body
    // is drawn.
    const std::int64_t picture = drawn_ + 1;
    reaches_.clear();
    // A body out of view can still throw its shadow into view, so shadows rule out culling.
    cullBodies_ = !renderer_.HasSunShadows();
    for (Camera* c : w.Live<Camera>()) {
        float aspect = static_cast<float>(std::max(std::lround(c->rect.z * width), 1L)) /
                       static_cast<float>(std::max(std::lround(c->rect.w * height), 1L));
        if (!c->targetTexture.empty()) {
            if (!MapDrawsIn(c->targetTexture, picture)) continue;
            aspect = 1;  // map pictures are square
        }
        reaches_.push_back(renderer_.ReachOf(viewOf(c), aspect));
    }
    if (reaches_.empty()) cullBodies_ = false;
    renderer_.BeginFrame(width, height);
    // The parts lie scattered in memory and each is read along a chain (part, its object, its
    // transform): the parts a few places ahead are fetched early, one link of the chain per
    // stage, so their reads do not each wait for memory.
    const std::vector<Component*>& parts =
        w.LiveOfType(*SceneObject::TypeOf<MeshRenderer>()).items();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        FetchAhead(parts, i);
        auto* mr = static_cast<MeshRenderer*>(parts[i]);
        if (!mr) continue;
        Body* body = nullptr;
        if (cullBodies_ && !BodyShown(*mr, w, picture, body)) continue;
        DrawMaterial m;
        m.colour = mr->material.color;
        m.emissive = mr->material.emissive;
        m.windows = mr->material.windows;
        m.castShadows = mr->castShadows;
        const MeshId mesh = MeshOf(*mr);
        const Mat4& model = interpolate_ && mr->pose.tick == tick_
                                ? BlendPoses(mr->pose.previous, mr->pose.current, blend)
                                : PartMatrix(*mr);
        const Vec4 sphere = renderer_.Submit(mesh, model, m);
        // The sphere is taken as the part's bounds; one with a negative radius is not counted. A
        // part 1 m from the top object with radius 0.3 gives a reach of 1.3.
        if (body && sphere.w >= 0) {
            const Vec3 at = body->key->localPosition();
            body->measuring =
                std::max(body->measuring, math::Distance(Vec3(sphere), at) + sphere.w);
            body->measuringLargest = std::max(body->measuringLargest, sphere.w);
        }
    }
    // Copied after all parts were submitted, since only then is each body's measure complete.
    // SweepBodies comes after measured_ is emptied, as it frees places the list may name.
    for (int i : measured_) {
        Body& b = bodies_[static_cast<std::size_t>(i)];
        b.reach = b.measuring;
        b.largest = b.measuringLargest;
    }
    measured_.clear();
    if (picture % 64 == 0) SweepBodies();
    for (BlobShadow* b : w.Live<BlobShadow>()) {
        if (!b->overGround) continue;
        const Mat4 m = poseOf(b->pose, b->transform());
        const Vec3 at{m[3]};
        const float height = std::max(at.y - b->groundHeight, 0.0f);
        // With maxHeight 6 and the object 3 m up, fade is 0.5: the patch has 0.8 of its size and
        // half its opacity.
        const float fade = 1.0f - math::Saturate(height / std::max(b->maxHeight, 0.01f));
        // A higher body casts a smaller, fainter patch.
        renderer_.SubmitGroundShadow({at.x, b->groundHeight, at.z}, Vec3{m[2]},
                                     b->size * (0.6f + 0.4f * fade), b->opacity * fade);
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
            // A particle with no lifetime counts as fully aged, which avoids dividing by zero and
            // makes it transparent. Halfway through, with endSizeScale 3, a particle has half its
            // alpha and twice its size.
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
                col->isTrigger() ? Color{0.2f, 1, 0.3f, 1} : Color{1, 0.6f, 0.1f, 1});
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
        // A white sun of intensity 0.25 gives brightness 0.25 and lightsOn 0.5; from 0.5 up
        // lightsOn is 0, and at 0.05 or less shadows are dropped.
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
    // Map cameras first; the UI shows the last picture each finished. The passes are drawn
    // after the UI is laid out, in this order, by RunDrawing.
    struct Pass {
        // The view is copied, but the target stays owned by targets_; the job may run after Draw
        // has returned, and the next Draw takes the context before it touches targets_.
        CameraView view;
        const RenderTarget* target;
    };
    std::vector<Pass> passes;
    // From here drawn_ equals `picture`, so MapDrawsIn is asked about the same picture as for the
    // reaches, and a TextureFor call made while the UI is laid out is counted for this one.
    ++drawn_;
    for (Camera* cam : cameras) {
        if (cam->targetTexture.empty()) continue;
        if (!MapDrawsIn(cam->targetTexture, drawn_)) continue;  // not shown, or drawn just before
        MapPictures& map = targets_[cam->targetTexture];
        const int next = map.drawnCount % kMapPictures;
        auto& target = map.pictures[next];
        const int side = map.shownSide > 0 ? map.shownSide : kMapPictureSize;
        const bool made = !target;
        if (made) target = std::make_unique<RenderTarget>();
        if (made || (target->Valid() && target->Width() != side)) {
            if (!target->Create(side, side)) {
                Log::Warning("Cannot create the render target '{}'", cam->targetTexture);
                continue;
            }
        }
        if (!target->Valid()) continue;
        passes.push_back({viewOf(cam), target.get()});
        ++map.drawnCount;
        map.drawnIn[next] = drawn_;
    }
    bool first = true;
    for (Camera* cam : cameras) {
        if (!cam->targetTexture.empty()) continue;
        CameraView v = viewOf(cam);
        v.viewport = {cam->rect.x, cam->rect.y, cam->rect.z, cam->rect.w};
        if (!first) v.clear = ClearMode::DepthOnly;  // later cameras draw over the first
        passes.push_back({v, nullptr});
        first = false;
    }
    // Still true when no window camera was met; map cameras do not count.
    const bool noCamera = first;
    ui_.Begin(width, height);
    if (uiHook_) uiHook_(w, ui_);
    // After the UI hook, since it reads the sizes at which the UI just placed the maps.
    NoteShownMaps();
    // The passes and settings go into the job by value because it may run after Draw has returned.
    // It still reads renderer_ and ui_ themselves, so these must not be changed until TakeContext
    // or Finish has waited for it.
    device_.RunDrawing([this, passes = std::move(passes), env, noCamera, width, height] {
        for (const Pass& p : passes) renderer_.Render(p.view, env, p.target);
        if (noCamera) {
            // No camera: a plain sky so that the UI has something behind it.
            CameraView v;
            v.clear = ClearMode::SolidColor;
            v.background = Color{0.05f, 0.06f, 0.09f, 1};
            renderer_.BeginFrame(width, height);
            renderer_.Render(v, env);
        }
        ui_.Flush();
    });
}

void RenderSystem::Finish() {
    device_.TakeContext();
}

void RenderSystem::NoteShownMaps() {
    for (auto& [name, map] : targets_)
        for (const auto& picture : map.pictures) {
            if (!picture || !picture->Valid()) continue;
            // A map 300.2 by 180 pixels on screen asks for a side of 301 for its coming pictures.
            // A map not shown keeps its last side, and the limits are 16 and 2048.
            const Vec2 shown = ui_.ShownSize(picture->Texture().id);
            if (shown.x <= 0 && shown.y <= 0) continue;
            // Square, as the map camera draws it; at most what the driver surely allows.
            map.shownSide =
                std::clamp(static_cast<int>(std::ceil(std::max(shown.x, shown.y))), 16, 2048);
        }
}

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Base<Component>()
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearSky", &Camera::clearSky)
        .Field("targetTexture", &Camera::targetTexture);
}

void Light::Reflect(TypeBuilder<Light>& b) {
    b.Base<Component>()
        .Field("type", &Light::lightType)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("shadows", &Light::shadows);
}

void SceneLighting::Reflect(TypeBuilder<SceneLighting>& b) {
    b.Base<Component>()
        .Field("skyTop", &SceneLighting::skyTop)
        .Field("skyHorizon", &SceneLighting::skyHorizon)
        .Field("ambient", &SceneLighting::ambient)
        .Field("fog", &SceneLighting::fog)
        .Field("fogColor", &SceneLighting::fogColor)
        .Field("fogDensity", &SceneLighting::fogDensity);
}

void Material::Reflect(TypeBuilder<Material>& b) {
    b.Field("color", &Material::color)
        .Field("emissive", &Material::emissive)
        .Field("windows", &Material::windows);
}

// `pose` and `drawn` are left out: they are filled in again at run time.
void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& b) {
    b.Base<Component>()
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("castShadows", &MeshRenderer::castShadows);
}

void BlobShadow::Reflect(TypeBuilder<BlobShadow>& b) {
    b.Base<Component>()
        .Field("size", &BlobShadow::size)
        .Field("opacity", &BlobShadow::opacity)
        .Field("maxHeight", &BlobShadow::maxHeight);
}

}  // namespace hc
