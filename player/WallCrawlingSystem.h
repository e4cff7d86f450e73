#pragma once
// Wall crawling: the hero sticks to a wall of the crawlable layers when walking into it on the
// ground (or when a grapple flight arrives at an "Impact" wall), faces into the surface, turns
// about the wall's normal toward the stick direction and crawls along its own up axis. Gravity,
// the third-person driver and body and the glider are off for the crawl. The jump button drops
// the hero one unit back off the wall; a wall that ends in front of the hero puts it over the
// edge. Inputs come from the input router (SetCrawlInput); the animator bool "isCrawling" tells
// the other powers.
#include <optional>

#include "engine/math/Math.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace hc {

class Animator;
class CapsuleCollider;
class PlayerCamera;
class RigidBody;
class ThirdPersonCharacter;
class ThirdPersonUserControl;

class WallCrawlingSystem : public Component {
    HC_TYPE(WallCrawlingSystem)
  public:
    float crawlSpeed = 0;          // world units per second at full stick
    float wallDetectionRange = 0;  // wall ray length, world units
    LayerMask wallLayer;           // crawlable surfaces
    Vec3 crawlingCamOffset{0};     // follow-camera target offset while crawling

    static void Reflect(TypeBuilder<WallCrawlingSystem>& b);

    // Router input of this frame: the stick as (horizontal, 0, vertical), kept as a unit vector
    // (zero for a length of 1e-5 or less); the jump button went down.
    void SetCrawlInput(const Vec3& move, bool cancel);
    // Tries to attach to a wall straight ahead; `_wasGappling` (end of a grapple flight) looks
    // 100 times as far. Clears the stick input and the hero's roll either way.
    void StartCrawling(bool _wasGappling);
    // Winds a crawl up: gravity, physics, driver, body and glider back on, the hero upright, and
    // moved one unit back off the wall after a jump, else half a unit up and one forward (over the
    // edge). Leaves isCrawling as it is.
    void CancleCrawl();

    void Start() override;
    void Update() override;

  private:
    bool canCrawl = true;
    Vec3 move{0};
    bool isCrawling = false;
    bool cancleCrawl = false;
    bool wasCrawling = false;
    bool cancledWithJump = false;
    Vec3 originalCamOffset{0};
    // The follow camera's yaw when the crawl began, given back when it ends.
    std::optional<float> camYawBeforeCrawl;
    Vec3 newPosition{0};
    Quat newRotation = math::kIdentity;
    Vec3 smoothMove{0};
    Vec3 colliderOriginalOffset{0};
    Ref<RigidBody> rb;
    Ref<ThirdPersonUserControl> thirdPersonControls;
    Ref<ThirdPersonCharacter> thirdPersonCharacter;
    Ref<Animator> animator;
    Ref<CapsuleCollider> capCollider;
    Ref<Component> gliding;
    Ref<PlayerCamera> playerCam;

    enum class Exit { OffTheWall, OverTheEdge, InPlace };
    void CrawlStep();
    void WindUp(Exit exit);
    void SetBodyControl(bool on);
};

}  // namespace hc
