/*
 * Redraws the rope from the grapple's state after the frame updates. AfterUpdate empties the line
 * while no flight is on, and DrawRope takes an empty line as the sign of a new rope. The spring
 * and currentGrapplePosition carry the wave and the rope's reach from frame to frame.
 */
#include "player/GrapplingRope.h"

#include <algorithm>

#include "engine/reflect/TypeBuilder.h"
#include "engine/render/Effects.h"
#include "engine/world/Time.h"
#include "player/GrappleSystem.h"

namespace hc {

void GrapplingRope::Reflect(TypeBuilder<GrapplingRope>& b) {
    b.Base<Component>()
        .Field("lr", &GrapplingRope::lr)
        .Field("grappleSystem", &GrapplingRope::grappleSystem)
        .Field("quality", &GrapplingRope::quality)
        .Field("damper", &GrapplingRope::damper)
        .Field("strength", &GrapplingRope::strength)
        .Field("velocity", &GrapplingRope::velocity)
        .Field("waveCount", &GrapplingRope::waveCount)
        .Field("waveHeight", &GrapplingRope::waveHeight)
        .Field("affectCurve", &GrapplingRope::affectCurve)
        .State("spring", &GrapplingRope::spring)
        .State("currentGrapplePosition", &GrapplingRope::currentGrapplePosition);
}

void GrapplingRope::Start() {
    spring = Spring{};
    spring.SetTarget(0);
    if (!lr) lr = Get<LineRenderer>();
    if (!grappleSystem) grappleSystem = Get<GrappleSystem>();
}

void GrapplingRope::AfterUpdate() {
    LineRenderer* line = lr.get();
    const GrappleSystem* grapple = grappleSystem.get();
    if (!line || !grapple) return;
    const Transform* startPoint = grapple->ropeStartPoint.get();
    const Vec3 start = startPoint ? startPoint->position() : grapple->transform().position();

    if (!grapple->isGrappling) {
        // Keeping the far end at the hand while idle makes the next rope grow from there, not from
        // the last grapple point.
        currentGrapplePosition = start;
        spring.Reset();
        if (line->positionCount() > 0) line->SetPositionCount(0);
        return;
    }
    DrawRope(*line, *grapple, start);
}

void GrapplingRope::DrawRope(LineRenderer& line, const GrappleSystem& grapple, const Vec3& start) {
    // A rope needs at least one segment; fewer would divide by zero below.
    const int segments = std::max(quality, 1);
    // Runs once per rope, so the spring gets its starting kick once and then swings out by itself.
    if (line.positionCount() == 0) {
        spring.SetVelocity(velocity);
        line.SetPositionCount(segments + 1);
    }
    const float dt = Time::frameTime();
    spring.SetStrength(strength);
    spring.SetDamper(damper);
    spring.Update(dt);

    const Vec3 target = grapple.GetGrapplePoint();
    // The wave's sideways axis, square to the line from hand to target, so the rope shakes across
    // its length whatever way it points.
    const Vec3 up = math::FacingRotation(math::Normalize(target - start)) * math::kUp;
    // Covers a share of the remaining way: at 60 frames per second 12/60 = 0.2, so 10 units left
    // become 8, then 6.4.
    currentGrapplePosition = math::Lerp(currentGrapplePosition, target, dt * kTravelRate);

    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        // With waveCount 3 the sine is zero at t = 0, 1/3, 2/3 and 1, which leaves both rope ends
        // unshaken.
        const Vec3 offset = up * waveHeight * std::sin(t * waveCount * math::kPi) * spring.Value() *
                            affectCurve.Evaluate(t);
        line.SetPosition(i, start + (currentGrapplePosition - start) * math::Saturate(t) + offset);
    }
}

}  // namespace hc
