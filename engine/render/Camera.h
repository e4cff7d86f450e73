#pragma once
// Scene-side render components: cameras, the sun and the look of the sky. The renderer reads them.
#include <string>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/CameraView.h"
#include "engine/render/TickPose.h"

namespace hc {

class Camera : public Component {
    HC_TYPE(Camera)
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height, metres
    float depth = 0;             // cameras draw in increasing depth
    Vec4 rect{0, 0, 1, 1};       // viewport x, y, width, height as fractions of the screen
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1};
    bool clearSky = true;       // draw the sky (else clear to backgroundColor)
    std::string targetTexture;  // name of a render target (map cameras); empty = the screen
    static void Reflect(TypeBuilder<Camera>& b);
    // The enabled camera on the object tagged "MainCamera", or null.
    static Camera* Main();
    // What this camera sees from where its transform is now: placement, lens, clear mode.
    CameraView View() const;
    TickPose pose;  // run-time state of the renderer
};

inline Camera* Camera::Main() {
    SceneObject* g = SceneObject::FindTagged("MainCamera");
    if (!g) return nullptr;
    auto* c = g->Get<Camera>();
    return c && c->isLive() ? c : nullptr;
}

inline CameraView Camera::View() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.orthographic = orthographic;
    v.fieldOfView = fieldOfView;
    v.orthographicSize = orthographicSize;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.background = backgroundColor;
    v.clear = clearSky ? ClearMode::Sky : ClearMode::SolidColor;
    return v;
}

enum class LightType { Directional, Point, Spot };
HC_ENUM_NAMES(LightType, {"Directional", 0}, {"Point", 1}, {"Spot", 2})

class Light : public Component {
    HC_TYPE(Light)
  public:
    LightType lightType = LightType::Directional;
    Color color{1, 0.96f, 0.88f, 1};  // black at night
    float intensity = 1;
    float range = 10;
    bool shadows = true;
    static void Reflect(TypeBuilder<Light>& b);
};

// The scene's sky, ambient light and fog (one per scene; the first active one is used).
class SceneLighting : public Component {
    HC_TYPE(SceneLighting)
  public:
    Color skyTop{0.25f, 0.45f, 0.8f, 1};
    Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
    Color ambient{0.45f, 0.47f, 0.5f, 1};
    bool fog = true;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogDensity = 0.002f;
    static void Reflect(TypeBuilder<SceneLighting>& b);
};

}  // namespace hc
