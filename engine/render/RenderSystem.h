#pragma once
// Draws the world each frame (step 8): every live mesh renderer, line, beam and particle through
// the cameras in depth order, lit by the scene's sun and sky, then the UI on top.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/world/World.h"

namespace hc {

class MeshRenderer;

// Blends two poses (mesh to world matrices): position and scale linearly, rotation along the
// shorter arc; `t` 0..1 from `a` to `b`. Jumps longer than `maxStep` metres (teleports, respawns)
// are not blended: `b` is drawn at once.
Mat4 BlendPoses(const Mat4& a, const Mat4& b, float t, float maxStep = 4.0f);

class RenderSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Render;
    explicit RenderSystem(RenderDevice& device);
    ~RenderSystem() override;
    // Compiles shaders and loads fonts; false with `error` set.
    bool Init(std::string* error);
    // Each game tick: records where things are (and the ground under blob shadows); draws the
    // frame too unless interpolation is on.
    void Render(World& w) override;

    // Interpolation off (the default): every tick draws one picture of the tick's state. On:
    // the caller draws with Draw() as often as the display refreshes, between the last two
    // ticks, so motion and the camera stay smooth above the tick rate.
    void SetInterpolation(bool on) { interpolate_ = on; }
    bool interpolation() const { return interpolate_; }
    // Draws the world and the UI. With interpolation on, `blend` 0..1 goes from the tick
    // before the last one to the last one; otherwise it is ignored and the state is drawn as is.
    void Draw(World& w, float blend);
    // Waits until the last picture's GL work is done (it runs on the device's drawing thread
    // when that is on): then the renderer's counters and the window's pixels are the picture's.
    void Finish();

    Renderer& renderer() { return renderer_; }
    UiRenderer& ui() { return ui_; }
    // Trigger volumes, colliders and whatever the debug hooks add, drawn as wire shapes.
    bool debugView = false;
    // Game code adds debug lines (e.g. the road graph) through these while debugView is on.
    using DebugHook = std::function<void(Renderer&)>;
    void AddDebugHook(DebugHook h) { debugHooks_.push_back(std::move(h)); }
    // Draws the UI layer of the world (widgets and overlay labels); set by the UI module.
    using UiHook = std::function<void(World&, UiRenderer&)>;
    void SetUiHook(UiHook h) { uiHook_ = std::move(h); }
    // The texture a map camera with `targetTexture` = name draws into (null texture if none).
    // A map camera draws only while its texture is asked for: the frame after the UI last
    // showed it (so a hidden big map costs nothing), and then every other frame.
    TextureRef TextureFor(std::string_view name) const;
    // Scene-side meshes made by name ("city-block-3"); the built-in names are always there.
    MeshId RegisterMesh(const std::string& name, const MeshData& mesh);

  private:
    MeshId MeshFor(const std::string& name);
    // Mesh id and mesh to world matrix of a part, from its cache while it has not moved.
    MeshId MeshOf(MeshRenderer& mr);
    const Mat4& PartMatrix(MeshRenderer& mr);
    // Mesh to world of `t`, the same as t.localToWorld(); the parents' matrices are kept for the
    // frame, so the many parts of one body share their chain of bones.
    Mat4 WorldMatrix(const Transform& t);
    void Record(World& w);
    bool interpolate_ = false;
    std::int64_t tick_ = 0;
    RenderDevice& device_;
    Renderer renderer_;
    UiRenderer ui_;
    std::unordered_map<std::string, MeshId> meshes_;  // looked up for every part each frame
    // A shown map camera draws every other frame, into three pictures in turn. The UI shows the
    // newest picture drawn at least two frames before: the software GL driver is still drawing
    // the last frame or two, and sampling a picture it has not finished makes it split and
    // wait; the picture drawn into was last shown frames before, for the same reason.
    static constexpr int kMapPictures = 3;
    // Each picture is made the size, window pixels, at which the UI last showed the map (a
    // map shown small costs few pixels); until it has shown one, kMapPictureSize.
    struct MapPictures {
        std::unique_ptr<RenderTarget> pictures[kMapPictures];
        std::int64_t drawnIn[kMapPictures] = {-1, -1, -1};  // frame (drawn_) of each, -1 none
        int drawnCount = 0;                                 // pictures drawn so far
        int shownSide = 0;                                  // pixels; 0 not shown yet
    };
    static constexpr int kMapPictureSize = 512;
    // Notes the size at which this frame's UI showed each map's picture.
    void NoteShownMaps();
    std::map<std::string, MapPictures, std::less<>> targets_;
    // Whether the UI showed the map picture `name` in the picture before `picture`.
    bool MapShownIn(const std::string& name, std::int64_t picture) const;
    // Whether the map camera drawing into `name` draws in `picture`: while it is shown, every
    // other picture.
    bool MapDrawsIn(const std::string& name, std::int64_t picture) const;
    // Per target name: the drawn frame in which the UI last asked for its texture.
    mutable std::map<std::string, std::int64_t, std::less<>> targetReads_;
    std::int64_t drawn_ = 0;  // frames drawn
    std::vector<DebugHook> debugHooks_;
    // This picture's world matrices of parents, by transform, with the newest change stamp along
    // each one's chain (filled by WorldMatrix): open addressing, emptied by a new stamp, so a
    // frame allocates nothing once it has grown.
    struct ParentPose {
        Mat4 matrix{1};  // worked out only when a part below has moved
        std::uint64_t version = 0;
        bool hasMatrix = false;
    };
    class ParentMatrices {
      public:
        void Clear();
        ParentPose* Find(const Transform* t);
        ParentPose& Insert(const Transform* t, const ParentPose& p);

      private:
        struct Slot {
            const Transform* key = nullptr;
            std::uint32_t stamp = 0;
            ParentPose value;
        };
        std::size_t SlotOf(const Transform* t) const;
        std::vector<Slot> slots_;
        std::uint32_t stamp_ = 1;
        std::size_t used_ = 0;
    };
    // The parent's entry with its chain's newest stamp; its world matrix on demand.
    ParentPose& PoseOfParent(const Transform& parent);
    const Mat4& MatrixOfParent(const Transform& parent);
    ParentMatrices parentMatrices_;
    // The parent of the part looked at last and its chain's newest stamp: the parts of one bone
    // come one after another, and they skip the table.
    const Transform* lastParent_ = nullptr;
    std::uint64_t lastParentVersion_ = 0;
    // Empties the table of parents' matrices for a new picture or tick.
    void ForgetParents();
    // A body is the parts below one top-level object (a person, a car). A body no view of the
    // picture can see is skipped whole: its parts' matrices are not even worked out. Its reach
    // (how far its parts extend around the top object's origin) is measured whenever it is
    // drawn, and every few pictures it is drawn regardless, so a reach that grew while out of
    // view is found again.
    struct Body {
        Ref<const Transform> root;
        const Transform* key = nullptr;  // null: a free entry
        float reach = -1;                // metres; < 0 not measured yet
        float largest = 0;               // metres, the radius of the biggest part
        float measuring = 0;             // reach and biggest part drawn this picture
        float measuringLargest = 0;
        std::int64_t decidedIn = -1;  // picture (drawn_) `shown` was decided for
        bool shown = true;
    };
    static constexpr int kBodyRecheck = 4;  // pictures between forced draws of a hidden body
    // Whether the part's body may be seen in `picture`; `body` is set to the part's body (null
    // for a part of none, which is always drawn).
    bool BodyShown(MeshRenderer& mr, const World& w, std::int64_t picture, Body*& body);
    bool HiddenInLastPicture(const MeshRenderer& mr, const World& w) const;
    // Asks the processor to fetch what the parts a few places after `i` will read.
    static void FetchAhead(const std::vector<Component*>& parts, std::size_t i);
    int BodyIndexOf(const Transform* root);
    void SweepBodies();
    std::vector<Body> bodies_;
    std::unordered_map<const Transform*, int> bodyIndex_;
    std::vector<int> freeBodies_;
    std::vector<int> measured_;       // bodies drawn this picture
    std::vector<ViewReach> reaches_;  // the views of this picture
    bool cullBodies_ = false;
    std::vector<Frustum> views_;  // this tick's window cameras, for the patches' ground
    UiHook uiHook_;
};

}  // namespace hc
