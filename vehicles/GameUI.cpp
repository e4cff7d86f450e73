/*
 * Drives the driving HUD and both maps from state that other components own. Each frame Update
 * finds the hero through AIContoller and handles the Map button. It then either serves the open
 * big map and stops, or moves the minimap and picks the walking or vehicle panels by whether the
 * vehicle camera is live. ShowBigMap remembers which HUD control groups were visible and restores
 * them on closing. It also enables MoveMap, which centres the big-map camera on the icon spawned
 * by GameUI::Start and pans it.
 */
#include "vehicles/GameUI.h"

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"
#include "missions/GameplayUIHandler.h"
#include "vehicles/AIContoller.h"
#include "vehicles/AIVehicle.h"
#include "vehicles/PlayerCamera.h"
#include "vehicles/VehicleCamera.h"

namespace hc {

namespace {
void Show(const Ref<SceneObject>& g, bool on) {
    if (SceneObject* o = g.get()) o->SetActive(on);
}
bool Shown(const Ref<SceneObject>& g) {
    const SceneObject* o = g.get();
    return o && o->activeInScene();
}
}  // namespace

void GameUIPanels::Reflect(TypeBuilder<GameUIPanels>& b) {
    b.Field("tachometer", &GameUIPanels::tachometer)
        .Field("miniMap", &GameUIPanels::miniMap)
        .Field("bigMap", &GameUIPanels::bigMap)
        .Field("vehicleControl", &GameUIPanels::vehicleControl)
        .Field("playerControl", &GameUIPanels::playerControl);
}
void MapUI::Reflect(TypeBuilder<MapUI>& b) {
    b.Field("playerIcon", &MapUI::playerIcon)
        .Field("miniMapView", &MapUI::miniMapView)
        .Field("bigMapView", &MapUI::bigMapView)
        .Field("mapPlane", &MapUI::mapPlane);
}
void VehicleUI::Reflect(TypeBuilder<VehicleUI>& b) {
    b.Field("tachometerNeedle", &VehicleUI::tachometerNeedle)
        .Field("barShiftGUI", &VehicleUI::barShiftGUI)
        .Field("speedText", &VehicleUI::speedText)
        .Field("gearText", &VehicleUI::gearText);
}

GearLabel DashboardGear(bool automaticGear, bool neutralGear, int currentGear, float speed) {
    const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
    if (automaticGear) {
        if (speed <= 1) return {"N", white};
        if (currentGear == 0) return {"R", red};
        return {std::to_string(currentGear), green};
    }
    if (neutralGear) return {"N", white};
    if (currentGear == 0) return {"R", red};
    return {std::to_string(currentGear), green};
}

// Twenty rpm move the needle one degree: 3000 rpm gives 150 - 175 = -25. The lower limit of -180
// is reached only at -100 rpm or less.
float NeedleAngle(float motorRPM) {
    return math::Clamp(motorRPM / 20 - 175, -180.0f, 90.0f);
}

void GameUI::Reflect(TypeBuilder<GameUI>& b) {
    b.Base<Component>()
        .Field("panels", &GameUI::panels)
        .Field("mapUI", &GameUI::mapUI)
        .Field("vehicleUI", &GameUI::vehicleUI)
        .State("instPlayerIcon", &GameUI::instPlayerIcon_)
        .State("player", &GameUI::player)
        .State("gearst", &GameUI::gearst)
        .State("thisAngle", &GameUI::thisAngle)
        .State("AIVehicleComponent", &GameUI::AIVehicleComponent)
        .State("curPosBigMap", &GameUI::curPosBigMap)
        .State("playerControlState", &GameUI::playerControlState)
        .State("carControlState", &GameUI::carControlState)
        .State("heliControlState", &GameUI::heliControlState)
        .Method("ShowBigMap", &GameUI::ShowBigMap)
        .Method("MapSize", &GameUI::MapSize);
}

void GameUI::Start() {
    if (Camera* big = mapUI.bigMapView.get()) curPosBigMap = big->transform().position();
    if (AIContoller* m = AIContoller::manager())
        if (PlayerCamera* orbit = m->playerCamera.get()) camera = &orbit->transform();
    if (SceneObject* icon = mapUI.playerIcon.get())
        instPlayerIcon_ = world().Spawn(*icon, Vec3{0}, math::kIdentity);
}

void GameUI::Update() {
    AIContoller* m = AIContoller::manager();
    // The lookup repeats until the orbit camera has a target, since it may have none yet when
    // Start runs.
    if (!player && m)
        if (PlayerCamera* orbit = m->playerCamera.get()) player = orbit->target;
    if (InputSystem::Current().ButtonPressed("Map")) ShowBigMap(!Shown(panels.bigMap));
    if (Shown(panels.bigMap)) {
        // The big map uses negative sizes and MapSize adds to them without a limit, so the range
        // is enforced here: -250 plus 100 becomes -150 and is pulled back to -200.
        if (Camera* big = mapUI.bigMapView.get())
            big->orthographicSize = math::Clamp(big->orthographicSize, -1200.0f, -200.0f);
        // Leaving here keeps the code below from showing again the panels that ShowBigMap has
        // hidden.
        return;
    }
    MiniMapStep();
    const VehicleCamera* vcam = m ? m->vehicleCamera.get() : nullptr;
    if (vcam && vcam->isLive()) {
        DashboardStep();
        Show(panels.vehicleControl, true);
        Show(panels.playerControl, false);
    } else {
        Show(panels.tachometer, false);
        Show(panels.vehicleControl, false);
        Show(panels.playerControl, true);
    }
}

void GameUI::MiniMapStep() {
    const Transform* hero = player.get();
    if (!hero) return;
    const Vec3 p = hero->position();
    // Heights count from the map plane, or from 0 without one, and not from the hero. The icon
    // stays 5 units above the map and the camera 5 above the icon, even when the hero climbs or
    // flies.
    const float plane = mapUI.mapPlane ? mapUI.mapPlane->position().y : 0;
    if (SceneObject* icon = instPlayerIcon_.get()) {
        icon->transform().SetEuler({90, hero->euler().y, 0});
        icon->transform().SetPosition({p.x, plane + 5, p.z});
    }
    if (Camera* mini = mapUI.miniMapView.get()) {
        const float yaw = camera ? camera->euler().y : 0;
        mini->transform().SetEuler({90, yaw + 180, 0});
        mini->transform().SetPosition({p.x, plane + 10, p.z});
    }
}

void GameUI::DashboardStep() {
    AIContoller* m = AIContoller::manager();
    const VehicleCamera* vcam = m ? m->vehicleCamera.get() : nullptr;
    const Transform* target = vcam ? vcam->target.get() : nullptr;
    // Looked up afresh each frame because the camera's target can change; a target without an
    // AIVehicle leaves the dashboard as it last was.
    AIVehicleComponent = target ? target->sceneObject().Get<AIVehicle>() : nullptr;
    const AIVehicle* ai = AIVehicleComponent.get();
    if (!ai) return;
    if (!Shown(panels.tachometer)) Show(panels.tachometer, true);
    gearst = ai->currentGear;
    if (Text* speedText = vehicleUI.speedText.get())
        speedText->text = std::to_string(static_cast<int>(ai->vehicleSpeed));
    if (Text* gearText = vehicleUI.gearText.get()) {
        const GearLabel g =
            DashboardGear(ai->automaticGear, ai->neutralGear, gearst, ai->vehicleSpeed);
        gearText->text = g.text;
        gearText->color = g.color;
    }
    // The 270 degrees from -180 to 90 become a fill of 0 to 1 below: -175 at rest fills about
    // 0.02, -25 about 0.57 and 90 all of it.
    thisAngle = NeedleAngle(ai->motorRPM);
    if (Image* needle = vehicleUI.tachometerNeedle.get()) {
        needle->transform().SetRotation(math::AngleAxis(-thisAngle, math::kForward));
        // The canvas draws no rotated quads, so the needle image also shows the revs as a fill.
        needle->SetFillAmount((thisAngle + 180) / 270);
    }
    if (Image* bar = vehicleUI.barShiftGUI.get()) {
        bar->transform().SetLocalScale({ai->powerShift / 100, 1, 1});
        bar->SetFillAmount(ai->powerShift / 100);
    }
}

void GameUI::ShowBigMap(bool active) {
    GameplayUIHandler* hud = GameplayUIHandler::Instance();
    if (hud) {
        if (active) {
            // Visibility must be read before the hiding below. Opening and closing calls should
            // alternate, because a second opening would record all three groups as hidden.
            playerControlState = Shown(hud->playerControls);
            carControlState = Shown(hud->carControls);
            heliControlState = Shown(hud->heliControls);
            Show(hud->playerControls, false);
            Show(hud->carControls, false);
            Show(hud->heliControls, false);
            Show(hud->HudObject, false);
        } else {
            Show(hud->playerControls, playerControlState);
            Show(hud->carControls, carControlState);
            Show(hud->heliControls, heliControlState);
            Show(hud->HudObject, true);
        }
    }
    // The reset comes before MoveMap is enabled, so that its OnSwitchOn can then centre the camera
    // on the player icon without being overwritten.
    if (Camera* big = mapUI.bigMapView.get()) big->transform().SetPosition(curPosBigMap);
    if (Transform* plane = mapUI.mapPlane.get())
        if (auto* mover = plane->sceneObject().Get<MoveMap>()) mover->SetEnabled(active);
    Show(panels.bigMap, active);
    Show(panels.miniMap, !active);
    Show(panels.tachometer, !active);
    // Closing shows both control panels for the moment; the next full pass through Update hides
    // the one that does not fit.
    Show(panels.playerControl, !active);
    Show(panels.vehicleControl, !active);
}

void GameUI::MapSize(float value) {
    if (Camera* big = mapUI.bigMapView.get()) big->orthographicSize += value;
}

void MoveMap::Reflect(TypeBuilder<MoveMap>& b) {
    b.Base<Component>()
        .Field("bigMapView", &MoveMap::bigMapView)
        .State("offset", &MoveMap::offset)
        .State("currentStartPosition", &MoveMap::currentStartPosition)
        .State("curScreenPoint", &MoveMap::curScreenPoint);
}

void MoveMap::Start() {
    if (Camera* cam = bigMapView.get()) currentStartPosition = cam->transform().position();
    started_ = true;
}

void MoveMap::OnSwitchOn() {
    Camera* cam = bigMapView.get();
    // Before Start has run, currentStartPosition is still zero and would put the camera at height
    // 0, so such an early switch-on does nothing.
    if (!cam || !started_) return;
    const GameUI* ui = world().FindFirst<GameUI>();
    const SceneObject* icon = ui ? ui->instPlayerIcon() : nullptr;
    if (!icon) return;
    const Vec3 p = icon->transform().position();
    cam->transform().SetPosition({p.x, currentStartPosition.y, p.z});
}

void MoveMap::PointerDown() {
    if (Camera* cam = bigMapView.get()) offset = cam->transform().position();
    curScreenPoint = Vec3{0};
}

// Motion adds up from the press and is applied to the position saved by PointerDown: two steps of
// 0.2 in mouseX put the camera's x 10 units below where the press found it. Height is kept because
// curScreenPoint.y stays 0.
void MoveMap::Drag(float mouseX, float mouseY) {
    curScreenPoint.x -= 25 * mouseX;
    curScreenPoint.z -= 25 * mouseY;
    if (Camera* cam = bigMapView.get()) cam->transform().SetPosition(offset + curScreenPoint);
}

// The open big map covers the screen, so every press lands on the map plane.
void MoveMap::Update() {
    const Input& in = InputSystem::Current();
    if (in.MousePressed(0))
        PointerDown();
    else if (in.MouseHeld(0))
        Drag(in.Axis("Mouse X"), in.Axis("Mouse Y"));
}

}  // namespace hc
