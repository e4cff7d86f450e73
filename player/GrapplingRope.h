#pragma once
// Draws the grapple's rope on a line renderer, after all frame updates: from the grapple's start
// point (the right index finger) to an end that travels out to the grapple point, shaken by a
// damped sine wave whose amplitude rides on a Spring. Hidden (no points) while there is no flight;
// every new rope starts again from the finger with the designer's spring velocity.
#include "engine/math/Curve.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "player/Spring.h"

namespace hc {

class GrappleSystem;
class LineRenderer;

class GrapplingRope : public Component {
    HC_TYPE(GrapplingRope)
  public:
    // Share of the way the rope's end travels toward the grapple point per second of frame time.
    static constexpr float kTravelRate = 12.0f;

    Spring spring;                     // wave amplitude; target 0
    Ref<LineRenderer> lr;              // the rope's line (found on the hero when not set)
    Vec3 currentGrapplePosition{0};    // where the rope's far end is drawn this frame
    Ref<GrappleSystem> grappleSystem;  // the hero's grapple (found on the hero when not set)
    int quality = 0;                   // rope segments; the line has quality + 1 points
    float damper = 0;                  // spring damping
    float strength = 0;                // spring stiffness
    float velocity = 0;                // spring velocity given to each new rope
    float waveCount = 0;               // half sine waves along the rope
    float waveHeight = 0;              // wave amplitude, world units
    AnimationCurve affectCurve;        // amplitude envelope over the rope, 0 (finger) .. 1 (end)

    static void Reflect(TypeBuilder<GrapplingRope>& b);

    void Start() override;
    void AfterUpdate() override;

  private:
    void DrawRope(LineRenderer& line, const GrappleSystem& grapple, const Vec3& start);
};

}  // namespace hc
