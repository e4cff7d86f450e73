/*
 * Turns the state of a running animator into a humanoid pose computed from sines and fixed angles.
 * PoseGameBody reads states, times, weights and parameters out of the machine,
 * EvaluateHumanoidPose blends within each layer and lays the upper layers over layer 0, and
 * StatePose picks a pose function by state name. Each pose function fills a fresh Poser, so
 * nothing carries over from one call to the next. A later Set replaces an earlier one on the same
 * bone, so shared helpers such as Guard and Sitting must run before a pose's own adjustments.
 */
#include "content/HumanoidPoses.h"

#include "engine/anim/AnimatorStateMachine.h"

#include <cmath>
#include <string_view>

namespace hc {
namespace {

// Angles are Euler degrees on the bone's local axes. Limbs hang down, so a positive X swings a
// limb backward and a negative X forward; for the upward spine chain a positive X leans forward.
// Positive Z swings a hanging limb toward +X (the character's right).
using B = HumanBone;

constexpr float kTwoPi = 2.0f * math::kPi;

// Rounding down, not toward zero, wraps negative times forward too: -0.25 gives 0.75.
float Frac(float t) {
    return t - std::floor(t);
}
// The phase counts whole cycles, not radians: 0.25 gives 1 and 0.75 gives -1.
float Wave(float phase) {
    return std::sin(kTwoPi * phase);
}
// 0 -> 1 at `peak`, back to 0 at 1; holds 0 past the end.
float Strike(float t, float peak) {
    // `peak` must stay below 1, or the falling branch divides by zero at the end. With a peak of
    // 0.4, t = 0.2 gives 0.5 on the way up and t = 0.7 gives 1 - 0.3 / 0.6 = 0.5 on the way down.
    t = math::Saturate(t);
    return t < peak ? t / peak : 1.0f - (t - peak) / (1.0f - peak);
}

class Poser {
  public:
    HumanoidPose pose;
    // Replaces the bone's whole rotation; axes left out become 0, so an earlier sideways tilt is
    // lost unless it is passed again.
    void Set(B bone, float x, float y = 0, float z = 0) { pose[bone] = math::Euler(x, y, z); }
    // Multiplies onto the rotation the bone already holds, so it belongs after the Set it refines;
    // a Set that follows would wipe it out.
    void Add(B bone, float x, float y = 0, float z = 0) {
        pose[bone] = pose[bone] * math::Euler(x, y, z);
    }
    // Both arms hanging slightly away from the body, elbows soft.
    void RelaxedArms() {
        Set(B::LeftUpperArm, 0, 0, -8);
        Set(B::RightUpperArm, 0, 0, 8);
        Set(B::LeftLowerArm, -10);
        Set(B::RightLowerArm, -10);
    }
    void Guard() {
        Set(B::LeftUpperArm, -40, 0, 10);
        Set(B::LeftLowerArm, -120);
        Set(B::RightUpperArm, -40, 0, -10);
        Set(B::RightLowerArm, -120);
    }
    // At 1 the thighs point forward and the knees cancel that turn (-90 + 90), so the shins hang
    // straight. It also writes the spine, so a pose that bends the back must do so afterwards.
    void Sitting(float amount) {
        pose.hipsOffset.y = -0.45f * amount;
        pose.hipsOffset.z = -0.05f * amount;
        Set(B::LeftUpperLeg, -90 * amount, 0, -4 * amount);
        Set(B::RightUpperLeg, -90 * amount, 0, 4 * amount);
        Set(B::LeftLowerLeg, 90 * amount);
        Set(B::RightLowerLeg, 90 * amount);
        Set(B::Spine, -5 * amount);
    }
    // An amount of 0 does not leave the arms alone: it sets them straight down, without the
    // outward tilt of RelaxedArms.
    void HandsOnWheel(float amount) {
        Set(B::LeftUpperArm, -55 * amount, 0, 10 * amount);
        Set(B::RightUpperArm, -55 * amount, 0, -10 * amount);
        Set(B::LeftLowerArm, -50 * amount);
        Set(B::RightLowerArm, -50 * amount);
    }
};

// Gait numbers at "Forward" 0 (idle), 0.5 (walk), 1 (run) and 2 (sprint).
struct Gait {
    float stride, armSwing, knee, elbow, lean, bounce;
};
Gait GaitFor(float forward) {
    static constexpr float kAt[4] = {0, 0.5f, 1, 2};
    static constexpr Gait kGaits[4] = {{0, 0, 0, 10, 0, 0},
                                       {25, 20, 25, 15, 3, 0.06f},
                                       {40, 35, 60, 70, 10, 0.1f},
                                       {55, 50, 90, 95, 18, 0.14f}};
    // The clamp keeps t within 0..1 in the last segment, so speeds above 2 hold the sprint instead
    // of extrapolating past it. The sign is dropped here and handled by the caller.
    float f = math::Clamp(std::fabs(forward), 0.0f, 2.0f);
    int i = f < 0.5f ? 0 : (f < 1 ? 1 : 2);
    // For 0.75 the segment is 1 and t = (0.75 - 0.5) / 0.5 = 0.5, so the stride is halfway between
    // 25 and 40, at 32.5.
    float t = (f - kAt[i]) / (kAt[i + 1] - kAt[i]);
    const Gait& a = kGaits[i];
    const Gait& b = kGaits[i + 1];
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    return {l(a.stride, b.stride), l(a.armSwing, b.armSwing), l(a.knee, b.knee),
            l(a.elbow, b.elbow),   l(a.lean, b.lean),         l(a.bounce, b.bounce)};
}

HumanoidPose Locomotion(float t, const HumanoidPoseParams& p) {
    Poser s;
    const Gait g = GaitFor(p.forward);
    const float ph = Frac(t);
    const float w = Wave(ph);
    const float sign = p.forward < 0 ? -1.0f : 1.0f;  // walking backward swings the other way
    // At phase 0.25 going forward, w is 1: the left leg is fully forward, the right leg fully
    // back, and the arms swing opposite to the legs on their own side.
    s.Set(B::LeftUpperLeg, -g.stride * w * sign);
    s.Set(B::RightUpperLeg, g.stride * w * sign);
    // A knee folds while its leg swings through.
    s.Set(B::LeftLowerLeg, 5 + g.knee * std::fmax(0.0f, Wave(ph + 0.25f)));
    // The quarter-cycle shift folds a knee most as its thigh passes vertical: the left at phase 0,
    // the right at phase 0.5. The constant 5 keeps a slight bend when the gait's knee value is 0,
    // as in idle.
    s.Set(B::RightLowerLeg, 5 + g.knee * std::fmax(0.0f, -Wave(ph + 0.25f)));
    s.Set(B::LeftUpperArm, g.armSwing * w * sign, 0, -8);
    s.Set(B::RightUpperArm, -g.armSwing * w * sign, 0, 8);
    s.Set(B::LeftLowerArm, -g.elbow);
    s.Set(B::RightLowerArm, -g.elbow);
    // Leans into a turn by at most 1.5 * 6 = 9 degrees, fading to nothing at a standstill so that
    // turning on the spot keeps the body upright.
    const float lean =
        -math::Clamp(p.turn, -1.5f, 1.5f) * 6.0f * math::Saturate(std::fabs(p.forward));
    s.Set(B::Spine, g.lean, 0, lean);
    // Half the wrapped phase runs the sine from 0 up and back to 0 within one cycle, so the chest
    // does not jump when the phase wraps. This part ignores speed and is the movement left in
    // idle.
    s.Set(B::Chest, 1.5f * Wave(ph * 0.5f), -g.armSwing * 0.2f * w * sign);
    // Hips drop at full stride so that both feet stay near the ground.
    s.pose.hipsOffset.y = -g.bounce * std::fabs(w);
    return s.pose;
}

HumanoidPose Crouched(float t, const HumanoidPoseParams& p) {
    Poser s;
    // Steps reach their full 15 degrees at a forward value of 0.5 and vanish at 0, which holds the
    // crouch still.
    const float stride = 15.0f * math::Saturate(std::fabs(p.forward) * 2);
    const float w = Wave(Frac(t));
    s.pose.hipsOffset.y = -0.35f;
    s.Set(B::LeftUpperLeg, -80 - stride * w);
    s.Set(B::RightUpperLeg, -80 + stride * w);
    s.Set(B::LeftLowerLeg, 110);
    s.Set(B::RightLowerLeg, 110);
    // The foot cancels what thigh and shin leave over (-80 + 110 - 30 = 0), keeping the sole level
    // when no step is being taken. Changing one of the three angles means adjusting another.
    s.Set(B::LeftFoot, -30);
    s.Set(B::RightFoot, -30);
    s.Set(B::Spine, 25);
    s.Set(B::Neck, -15);
    s.Set(B::LeftUpperArm, -20, 0, -10);
    s.Set(B::RightUpperArm, -20, 0, 10);
    s.Set(B::LeftLowerArm, -40);
    s.Set(B::RightLowerArm, -40);
    return s.pose;
}

HumanoidPose Air(float t, const HumanoidPoseParams& p) {
    Poser s;
    // Rising tucks the legs; falling opens them and raises the arms.
    const float rise = math::Saturate((p.jump + 2.0f) / 4.0f);
    // A positive jumpLeg takes the left leg forward and the right leg back: at 1 while fully
    // rising, the thighs stand at -80 and -40.
    const float lead = math::Clamp(p.jumpLeg, -1.0f, 1.0f) * 20.0f;
    s.Set(B::LeftUpperLeg, -15 - 45 * rise - lead);
    s.Set(B::RightUpperLeg, -15 - 45 * rise + lead);
    s.Set(B::LeftLowerLeg, 20 + 70 * rise);
    s.Set(B::RightLowerLeg, 20 + 70 * rise);
    // `rise` is 1 from 2 m/s upward, 0.5 at zero speed and 0 from -2 m/s downward, so the arms go
    // from 40 degrees out to 120 while the body passes the top of the jump.
    const float armsUp = 120 - 80 * rise;
    s.Set(B::LeftUpperArm, -10, 0, -armsUp);
    s.Set(B::RightUpperArm, -10, 0, armsUp);
    s.Set(B::LeftLowerArm, -20);
    s.Set(B::RightLowerArm, -20);
    s.Set(B::Spine, 10 * rise);
    const float flail = 6.0f * Wave(Frac(t * 2));
    // The double remainder keeps the variant in 0..3 for negative values as well: -1 becomes 3,
    // and 5 becomes 1.
    switch (((p.flip % 4) + 4) % 4) {
        case 1:  // split legs
            s.Add(B::LeftUpperLeg, -30 + flail);
            s.Add(B::RightUpperLeg, 35 - flail);
            break;
        case 2:  // arms overhead
            // Set, not Add, since this variant drops the arm spread computed above; the other
            // variants build on the legs and chest as they stand.
            s.Set(B::LeftUpperArm, -170 + flail, 0, -10);
            s.Set(B::RightUpperArm, -170 - flail, 0, 10);
            break;
        case 3:  // tight tuck
            s.Add(B::LeftUpperLeg, -30);
            s.Add(B::RightUpperLeg, -30);
            s.Add(B::LeftLowerLeg, 30);
            s.Add(B::RightLowerLeg, 30);
            s.Add(B::Spine, 20);
            break;
        default:
            s.Add(B::Chest, flail * 0.5f);
            break;
    }
    return s.pose;
}

HumanoidPose Glide(float t) {
    Poser s;
    const float sway = 4.0f * Wave(Frac(t));
    s.Set(B::Hips, 80, 0, sway);  // body flat, head first
    // Neck and head together turn back 65 of the hips' 80 degrees.
    s.Set(B::Neck, -30);
    s.Set(B::Head, -35);  // keep looking ahead
    // Both arms get the same sign of sway, so they tilt as one straight line like wings, together
    // with the roll of the hips.
    s.Set(B::LeftUpperArm, 0, 0, -90 + sway);
    s.Set(B::RightUpperArm, 0, 0, 90 + sway);
    s.Set(B::LeftLowerArm, -5);
    s.Set(B::RightLowerArm, -5);
    s.Set(B::LeftUpperLeg, 5, 0, -10);
    s.Set(B::RightUpperLeg, 5, 0, 10);
    s.Set(B::LeftLowerLeg, 10);
    s.Set(B::RightLowerLeg, 10);
    return s.pose;
}

HumanoidPose Crawl(float t, const HumanoidPoseParams& p) {
    Poser s;
    // The body faces the wall; arms reach up the wall, legs spread and bent like a climber.
    const float moving = math::Saturate(std::fabs(p.forward));
    // Without movement w is 0 and the climber holds still in the middle of the cycle.
    const float w = Wave(Frac(t)) * moving;
    s.pose.hipsOffset = {0, -0.25f, 0.15f};
    s.Set(B::Spine, 20);
    s.Set(B::Chest, 10);
    s.Set(B::Neck, -25);
    // Opposite limbs climb together: at w = 1 the left arm reaches to -165 while the right thigh
    // lifts to -95, and the other pair trails.
    s.Set(B::LeftUpperArm, -140 - 25 * w, 0, -35);
    s.Set(B::RightUpperArm, -140 + 25 * w, 0, 35);
    s.Set(B::LeftLowerArm, -50 + 20 * w);
    s.Set(B::RightLowerArm, -50 - 20 * w);
    s.Set(B::LeftUpperLeg, -70 + 25 * w, 0, -35);
    s.Set(B::RightUpperLeg, -70 - 25 * w, 0, 35);
    s.Set(B::LeftLowerLeg, 95 - 20 * w);
    s.Set(B::RightLowerLeg, 95 + 20 * w);
    s.Set(B::LeftFoot, -30);
    s.Set(B::RightFoot, -30);
    return s.pose;
}

HumanoidPose Grapple(float t) {
    Poser s;
    const float w = 5.0f * Wave(Frac(t));
    s.Set(B::RightUpperArm, -160, 0, -5);  // the rope arm points ahead
    s.Set(B::RightLowerArm, -5);
    s.Set(B::LeftUpperArm, -20, 0, -30);
    s.Set(B::LeftLowerArm, -40);
    s.Set(B::LeftUpperLeg, 15 + w);
    s.Set(B::RightUpperLeg, 10 - w);
    s.Set(B::LeftLowerLeg, 35);
    s.Set(B::RightLowerLeg, 25);
    s.Set(B::Spine, -10);
    return s.pose;
}

// Changes only the four leg bones of the caller's Poser, so Guard's arms survive it; the returned
// copy can be ignored, as Punch does.
HumanoidPose Stance(Poser& s) {
    s.Set(B::LeftUpperLeg, -15, 0, -4);
    s.Set(B::RightUpperLeg, 10, 0, 4);
    s.Set(B::LeftLowerLeg, 15);
    s.Set(B::RightLowerLeg, 15);
    return s.pose;
}

HumanoidPose Punch(float t, bool right) {
    Poser s;
    s.Guard();
    Stance(s);
    const float e = Strike(t, 0.4f);
    const B upper = right ? B::RightUpperArm : B::LeftUpperArm;
    const B lower = right ? B::RightLowerArm : B::LeftLowerArm;
    // At e = 0 these angles equal Guard's, so the punch leaves from the guard and returns to it
    // without a jump. At e = 1 the upper arm is level (-90) and the elbow nearly straight (-5).
    s.Set(upper, -40 - 50 * e, 0, right ? -10 * (1 - e) : 10 * (1 - e));
    s.Set(lower, -120 + 115 * e);
    s.Set(B::Chest, 0, (right ? -25.0f : 25.0f) * e);  // the punching shoulder comes forward
    s.Set(B::Spine, 5 * e);
    return s.pose;
}

HumanoidPose Kick(float t) {
    Poser s;
    s.Guard();
    const float e = Strike(t, 0.45f);
    s.Set(B::LeftUpperLeg, 0, 0, -4);
    s.Set(B::LeftLowerLeg, 10);
    s.Set(B::RightUpperLeg, -95 * e);
    // The knee unfolds as the thigh rises: 80 degrees at the start, 42.5 halfway and 5 at full
    // reach, then folds again on the way back.
    s.Set(B::RightLowerLeg, 80 * (1 - e) + 5 * e);
    s.Set(B::Spine, -15 * e);
    return s.pose;
}

HumanoidPose HitReaction(float t) {
    Poser s;
    s.RelaxedArms();
    // The early peak makes the recoil sharp and the recovery slow: a fifth of the time out, four
    // fifths back to the relaxed stand.
    const float r = Strike(t, 0.2f);
    s.Set(B::Spine, -25 * r);
    s.Set(B::Chest, -10 * r);
    s.Set(B::Head, -20 * r);
    s.Set(B::LeftUpperArm, -40 * r, 0, -8 - 30 * r);
    s.Set(B::RightUpperArm, -40 * r, 0, 8 + 30 * r);
    s.Set(B::LeftUpperLeg, -10 * r);
    s.Set(B::RightUpperLeg, 15 * r);
    s.Set(B::LeftLowerLeg, 20 * r);
    s.Set(B::RightLowerLeg, 20 * r);
    s.pose.hipsOffset = {0, -0.05f * r, -0.08f * r};
    return s.pose;
}

HumanoidPose Car(std::string_view sub, float t) {
    Poser s;
    const float u = math::Saturate(t);
    if (sub == "OpenDoor" || sub == "OpenDoorOut") {
        // Reach for the handle (standing) or push the door open (seated).
        const bool seated = sub == "OpenDoorOut";
        if (seated) {
            s.Sitting(1);
            s.HandsOnWheel(1 - u);
        } else {
            s.RelaxedArms();
        }
        // The factor 1.2 ends the reach early: it peaks near u = 0.42 and is over by 0.83, after
        // which the left arm rests at RelaxedArms' angles.
        const float reach = std::sin(math::kPi * math::Saturate(u * 1.2f));
        // Overwrites the left arm that HandsOnWheel placed, so in the seated case only the right
        // arm shows the hand leaving the wheel.
        s.Set(B::LeftUpperArm, -70 * reach, 0, -8 - 35 * reach);
        s.Set(B::LeftLowerArm, -30 * reach - 10);
    } else if (sub == "GetIn" || sub == "GetOut") {
        const float sit = sub == "GetIn" ? u : 1 - u;
        s.RelaxedArms();
        s.Sitting(sit);
        // Must follow Sitting, which sets the spine too. The sine is 0 both standing and seated,
        // so the bend exists only in between, with its 30 degrees at the halfway point.
        s.Set(B::Spine, 30 * std::sin(math::kPi * sit));  // duck under the roof
        s.Set(B::LeftUpperArm, -40 * std::sin(math::kPi * sit), 0, -20);
    } else if (sub == "CloseDoor") {
        s.Sitting(1);
        s.HandsOnWheel(1);
        const float pull = std::sin(math::kPi * u);
        // With pull at 0 these are the left-arm angles of HandsOnWheel(1), so the hand leaves the
        // wheel and comes back to it.
        s.Set(B::LeftUpperArm, -60 * pull - 55 * (1 - pull), 0, -40 * pull + 10);
        s.Set(B::LeftLowerArm, -50 + 30 * pull);
    } else {  // Drive
        // Also the result for an unrecognised sub-state. The breathing uses t rather than the
        // clamped u, so it goes on past the first cycle, once every two units of time.
        s.Sitting(1);
        s.HandsOnWheel(1);
        s.Set(B::Chest, 1.5f * Wave(Frac(t * 0.5f)));
    }
    return s.pose;
}

HumanoidPose Bike(std::string_view sub, float t) {
    Poser s;
    const float u = math::Saturate(t);
    // At a = 0 this is a straight stand with RelaxedArms' angles and at 1 the full riding posture,
    // so mounting and dismounting are one ramp run in opposite directions.
    auto ride = [&](float a) {
        s.pose.hipsOffset.y = -0.25f * a;
        s.Set(B::LeftUpperLeg, -60 * a, 0, -15 * a);
        s.Set(B::RightUpperLeg, -60 * a, 0, 15 * a);
        s.Set(B::LeftLowerLeg, 80 * a);
        s.Set(B::RightLowerLeg, 80 * a);
        s.Set(B::Spine, 35 * a);
        s.Set(B::Neck, -25 * a);
        s.Set(B::LeftUpperArm, -70 * a, 0, -8 + 4 * a);
        s.Set(B::RightUpperArm, -70 * a, 0, 8 - 4 * a);
        s.Set(B::LeftLowerArm, -10 - 20 * a);
        s.Set(B::RightLowerArm, -10 - 20 * a);
    };
    if (sub == "GetOn" || sub == "GetOff") {
        const float a = sub == "GetOn" ? u : 1 - u;
        ride(a);
        // The right leg swings over the seat half way through.
        const float swing = std::sin(math::kPi * a);
        // Added on top of ride, so it must come after it. The swing is 0 at both ends and largest
        // at a = 0.5, with 50 degrees outward.
        s.Add(B::RightUpperLeg, -20 * swing, 0, 50 * swing);
    } else {  // Ride
        ride(1);
    }
    return s.pose;
}

HumanoidPose PistolAim(float t) {
    Poser s;
    const float sway = 1.0f * Wave(Frac(t));
    // Both arms take the same sway, which keeps the hands together on the gun.
    s.Set(B::RightUpperArm, -85 + sway, 0, -5);
    s.Set(B::RightLowerArm, -5);
    s.Set(B::LeftUpperArm, -75 + sway, 0, 25);
    s.Set(B::LeftLowerArm, -30);
    s.Set(B::Chest, 0, -5);
    return s.pose;
}

HumanoidPose RifleAim(float t) {
    Poser s;
    const float sway = 1.0f * Wave(Frac(t));
    s.Set(B::RightUpperArm, -60 + sway, 0, 15);
    s.Set(B::RightLowerArm, -70);
    s.Set(B::LeftUpperArm, -80 + sway, 0, 25);
    s.Set(B::LeftLowerArm, -20);
    s.Set(B::Chest, 0, -15);
    return s.pose;
}

HumanoidPose Reload(float t) {
    Poser s;
    const float u = math::Saturate(t);
    const float work = std::sin(math::kPi * u);  // hand goes to the pouch and back
    // Scaling by `work` fades the shake out at both ends, where the right arm matches RifleAim's
    // angles apart from its sway.
    const float shake = 10.0f * Wave(Frac(t * 3)) * work;
    s.Set(B::LeftUpperArm, -60, 0, 20);
    s.Set(B::LeftLowerArm, -60);
    s.Set(B::RightUpperArm, -60 + 30 * work, 0, 15 - 10 * work);
    s.Set(B::RightLowerArm, -70 - 40 * work + shake);
    s.Set(B::Chest, 10 * work, -10);
    s.Set(B::Head, 15 * work);  // look down at the gun
    return s.pose;
}

// The caller must have checked the prefix; nothing here does, and a string shorter than the prefix
// makes substr throw.
std::string_view After(std::string_view s, std::string_view prefix) {
    return s.substr(prefix.size());
}

// The arms and hands are taken as one unbroken run of bone indices, so this depends on the order
// of HumanBone. The spine is left out and keeps the lean of layer 0.
bool UpperBody(HumanBone b) {
    return b == B::Chest || b == B::Neck || b == B::Head ||
           (Index(b) >= Index(B::LeftUpperArm) && Index(b) <= Index(B::RightIndexDistal));
}

}  // namespace

HumanoidPose StatePose(std::string_view state, float time, const HumanoidPoseParams& p) {
    std::string_view s = state;
    // Accept full paths by dropping a known layer prefix.
    for (std::string_view layer : {"Base Layer.", "Pistol.", "Rifle."})
        if (s.starts_with(layer)) s = After(s, layer);
    // "Base Layer.Drive Car.GetIn" has become "Drive Car.GetIn" by now and reaches Car as "GetIn".
    // The test includes the dot, so the bare group name falls to the next line and shows its first
    // step.
    if (s.starts_with("Drive Car.")) return Car(After(s, "Drive Car."), time);
    if (s == "Drive Car") return Car("OpenDoor", time);
    if (s.starts_with("Drive Bike.")) return Bike(After(s, "Drive Bike."), time);
    if (s == "Drive Bike") return Bike("GetOn", time);
    if (s == "Grounded") return Locomotion(time, p);
    if (s == "Crouch") return Crouched(time, p);
    if (s == "Airborne") return Air(time, p);
    if (s == "Glide") return Glide(time);
    if (s == "Crawl") return Crawl(time, p);
    if (s == "Grapple") return Grapple(time);
    if (s == "Punch1") return Punch(time, true);
    if (s == "Punch2") return Punch(time, false);
    if (s == "Kick") return Kick(time);
    if (s == "HitReaction") return HitReaction(time);
    if (s == "PistolAim") return PistolAim(time);
    if (s == "RifleAim") return RifleAim(time);
    if (s == "Reload") return Reload(time);
    Poser idle;
    idle.RelaxedArms();
    return idle.pose;
}

HumanoidPose EvaluateHumanoidPose(const HumanoidPoseInput& in) {
    auto layerPose = [&](const HumanoidLayerPose& l) {
        HumanoidPose a = StatePose(l.state, l.time, in.params);
        // Skips computing the second pose when there is nothing to blend toward.
        if (l.nextState.empty() || l.blend <= 0) return a;
        return BlendPoses(a, StatePose(l.nextState, l.nextTime, in.params), l.blend);
    };
    if (in.layers.empty()) return StatePose("Grounded", 0, in.params);
    HumanoidPose pose = layerPose(in.layers[0]);
    for (size_t li = 1; li < in.layers.size(); ++li) {
        const float w = math::Saturate(in.layers[li].weight);
        // A layer with weight but an empty or unknown state is not skipped: it lays the idle arms
        // over the body.
        if (w <= 0) continue;
        // Layers stack in order, each over the result so far: two at weight 0.5 leave layer 0 a
        // quarter share. Their hips offset and leg rotations are dropped.
        const HumanoidPose over = layerPose(in.layers[li]);
        for (int i = 0; i < kHumanBoneCount; ++i)
            if (UpperBody(static_cast<HumanBone>(i)))
                pose.rotations[i] = math::Slerp(pose.rotations[i], over.rotations[i], w);
    }
    return pose;
}

HumanoidPoseInput PoseInputFrom(const AnimatorStateMachine& m) {
    HumanoidPoseInput in;
    in.layers.reserve(static_cast<size_t>(m.layerCount()));
    for (int li = 0; li < m.layerCount(); ++li) {
        HumanoidLayerPose l;
        // Without a current state the name stays empty, which StatePose answers with the idle
        // stance. The views point into the controller's paths, so the input must not outlive them.
        if (const AnimatorState* cur = m.CurrentStateOf(li)) l.state = cur->path;
        l.time = m.CurrentProgress(li);
        if (const AnimatorState* next = m.NextStateOf(li)) {
            l.nextState = next->path;
            l.nextTime = m.NextProgress(li);
            l.blend = m.GetTransitionProgress(li);
        }
        l.weight = li == 0 ? 1.0f : m.GetLayerWeight(li);
        in.layers.push_back(std::move(l));
    }
    in.params.forward = m.GetFloat("Forward");
    in.params.turn = m.GetFloat("Turn");
    in.params.jump = m.GetFloat("Jump");
    in.params.jumpLeg = m.GetFloat("JumpLeg");
    in.params.flip = m.GetInteger("flip");
    return in;
}

}  // namespace hc

namespace hc {

HumanoidPose PoseGameBody(const AnimatorStateMachine& machine) {
    return EvaluateHumanoidPose(PoseInputFrom(machine));
}

}  // namespace hc
