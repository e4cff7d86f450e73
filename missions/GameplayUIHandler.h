#pragma once
// The play scene's heads-up display: health and energy bars coloured from a low to a high colour,
// wanted-level stars, the coin total and one large fading message. It is also the scene's
// directory of on-screen controls (joysticks, touch field, control groups, enter and exit
// buttons), which other components reach through Instance() and switch on and off.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Widgets.h"
#include "player/FixedTouchField.h"

namespace hc {

class PlayerPrefsManager;

class GameplayUIHandler : public Component {
    HC_TYPE(GameplayUIHandler)
  public:
    // --- control directory
    Ref<SceneObject> playerControls;        // on-foot control group
    Ref<FixedTouchField> playerTouchField;  // camera-drag area
    Ref<Joystick> playerJoystick;           // on-foot movement stick
    Ref<SceneObject> jumpButton;
    Ref<SceneObject> playerSprintButton;
    Ref<SceneObject> playerLaserAttackButton;
    Ref<SceneObject> playerAttackButton;
    Ref<SceneObject> playerGrapplingButton;
    Ref<SceneObject> weaponSwitchButton;
    Ref<Text> weaponNameText;       // name of the held weapon
    Ref<SceneObject> carControls;   // car and bike control group
    Ref<SceneObject> heliControls;  // helicopter control group
    Ref<Joystick> moveXZJoystick;   // helicopter: horizontal move
    Ref<Joystick> moveYJoystick;    // helicopter: climb and descend
    Ref<Joystick> rotateYJoystick;  // helicopter: turn
    Ref<SceneObject> carEnterButton;
    Ref<SceneObject> bikeEnterButton;
    Ref<SceneObject> heliEnterButton;
    Ref<SceneObject> exitButton;
    Ref<SceneObject> HudObject;  // the group of bars, stars and texts

    // --- display
    std::vector<Ref<SceneObject>> wantedLevelStars;  // one per wanted level, first star first
    Ref<Slider> playerHealthBar;
    Ref<Image> playerHealthBarImg;  // the health bar's fill, coloured
    Ref<Slider> playerEnergyBar;
    Ref<Image> playerEnergyBarImg;  // the energy bar's fill, coloured
    Color colorHigh{0, 1, 0, 1};    // fill colour of a full bar
    Color colorLow{1, 0, 0, 1};     // fill colour of an empty bar
    Ref<Text> missionCompleteText;  // the large centred message
    Ref<Text> coinsText;

    static void Reflect(TypeBuilder<GameplayUIHandler>& b);

    // The scene's HUD (cached; refound when the cache is empty), or null when there is none.
    static GameplayUIHandler* Instance();

    // `val` is health / maximum health: the slider gets it as is, the fill the colour blend.
    void UpdateHealthBar(float val);
    // The same for energy.
    void UpdateEnergyBar(float val);
    // Shows the first `currentLevel` stars and hides the rest.
    void UpdateWantedLevelStars(int currentLevel);
    // "Mission Passed!": fades in and stays (true) or holds 5 s and fades out (false).
    void TriggerMissionCompleteText(bool enable);
    // "Wasted!", the same way.
    void TriggerWastedText(bool enable);
    // Starts the message routine for `text` (see TriggerMissionCompleteText).
    void ShowText(bool enable, std::string text);
    // Canvas group alpha of the HUD's own object to 1 or 0; interaction settings stay.
    void on_canvas();
    void off_canvas();

    // The fill colour for a bar value: colorLow to colorHigh over val in 0..1, alpha included.
    Color BarColor(float val) const;

    void Start() override;
    void Update() override;

  private:
    static Ref<GameplayUIHandler> gameplayUI;
    Routine ShowTextRoutine(bool enable, std::string text);
    void WriteMessageColor(Color c, float alpha);
    void SetCanvasAlpha(float alpha);

    Ref<PlayerPrefsManager> prefsManager;
};

}  // namespace hc
