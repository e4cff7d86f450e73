#pragma once
// The play scene's driving screen: a minimap camera and player icon that follow the hero, the
// tachometer panel (speed, gear, revs, boost) while the vehicle camera is on, and the big map that
// opens full-screen over everything, zooms and pans by dragging (MoveMap, on the map plane).
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"

namespace hc {

class AIVehicle;

struct GameUIPanels {
    Ref<SceneObject> tachometer, miniMap, bigMap, vehicleControl, playerControl;
    static void Reflect(TypeBuilder<GameUIPanels>& b);
};

struct MapUI {
    Ref<SceneObject> playerIcon;  // template shown on both maps
    Ref<Camera> miniMapView, bigMapView;
    Ref<Transform> mapPlane;
    static void Reflect(TypeBuilder<MapUI>& b);
};

struct VehicleUI {
    Ref<Image> tachometerNeedle, barShiftGUI;
    Ref<Text> speedText, gearText;
    static void Reflect(TypeBuilder<VehicleUI>& b);
};

// Gear label and colour of the dashboard for a gearbox state.
struct GearLabel {
    std::string text;
    Color color;
};
GearLabel DashboardGear(bool automaticGear, bool neutralGear, int currentGear, float speed);
// Needle angle for the motor speed: -175 at rest, 90 at the end stop (5300 rpm and above).
float NeedleAngle(float motorRPM);

class GameUI : public Component {
    HC_TYPE(GameUI)
  public:
    GameUIPanels panels;
    MapUI mapUI;
    VehicleUI vehicleUI;

    static void Reflect(TypeBuilder<GameUI>& b);

    void ShowBigMap(bool active);
    void MapSize(float value);
    // The icon spawned at start (shown on both maps).
    SceneObject* instPlayerIcon() const { return instPlayerIcon_.get(); }

    void Start() override;
    void Update() override;

  private:
    void MiniMapStep();
    void DashboardStep();
    Ref<SceneObject> instPlayerIcon_;
    Ref<Transform> player, camera;
    int gearst = 0;
    float thisAngle = -150;
    Ref<AIVehicle> AIVehicleComponent;
    Vec3 curPosBigMap{0};
    bool playerControlState = false, carControlState = false, heliControlState = false;
};

// Pans the big-map camera by pointer drags, 25 world units per unit of pointer motion.
class MoveMap : public Component {
    HC_TYPE(MoveMap)
  public:
    Ref<Camera> bigMapView;
    static void Reflect(TypeBuilder<MoveMap>& b);
    void PointerDown();
    // One drag step by the pointer axes' values.
    void Drag(float mouseX, float mouseY);
    void Start() override;
    void OnSwitchOn() override;
    void Update() override;

  private:
    Vec3 offset{0}, currentStartPosition{0}, curScreenPoint{0};
    bool started_ = false;
};

}  // namespace hc
