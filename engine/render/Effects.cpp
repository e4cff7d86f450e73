/*
 * Simulates particles on the scene side and works out the world-space geometry of lines and beams.
 * Play starts emission, Update turns the rate into whole particles and passes them to Emit, then
 * moves and ages whatever is alive. That last part also runs after Stop, so existing particles
 * finish their lives, while switching the component off drops them at once. The Reflect functions
 * expose the settings and operations by name to the type registry.
 */
#include "engine/render/Effects.h"

#include <algorithm>

#include "engine/reflect/TypeBuilder.h"
#include "engine/world/World.h"

namespace hc {

// The state named "isPlaying" is the bare emission flag; the isPlaying() method also returns true
// while particles are still alive.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& b) {
    b.Base<Component>()
        .Field("kind", &ParticleSystem::kind)
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("burst", &ParticleSystem::burst)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSizeScale", &ParticleSystem::endSizeScale)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("worldSpace", &ParticleSystem::worldSpace)
        .State("isPlaying", &ParticleSystem::playing_)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::Play() {
    // A call during emission changes nothing, so the burst is not repeated and the cycle does not
    // restart.
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    emitCarry_ = 0;
    if (burst > 0) Emit(burst);
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Emit(int count) {
    // The fork happens on the first call even when count is 0, which Update passes in frames too
    // short for a whole particle. After that the same generator carries on.
    if (!rngForked_) {
        rng_ = world().random().Fork(sceneObject().worldIndex());
        rngForked_ = true;
    }
    RandomGenerator& rng = rng_;
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    // Particles beyond maxParticles are dropped, not queued for later frames.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction inside the cone around +Z.
        float yaw = rng.Range(0.0f, 360.0f);
        // The direction is tilted away from +Z first and then spun around it. The tilt is drawn
        // evenly by angle, so particles crowd towards the axis instead of filling the cone evenly.
        float tilt = rng.Range(0.0f, coneAngle);
        Vec3 dir = math::Euler(tilt, 0, 0) * math::kForward;
        dir = math::AngleAxis(yaw, math::kForward) * dir;
        Particle p;
        // Position and velocity are stored in world space, so later movement of the object does
        // not carry live particles along.
        p.position = origin + rot * (rng.PointInSphere() * shapeRadius);
        p.velocity = rot * dir * startSpeed * rng.Range(0.7f, 1.0f);
        p.lifetime = startLifetime * rng.Range(0.8f, 1.2f);
        p.size = startSize * rng.Range(0.8f, 1.2f);
        p.rotation = rng.Range(0.0f, 360.0f);
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::OnSwitchOn() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnSwitchOff() {
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::Update() {
    float dt = Time::frameTime();
    if (dt <= 0) return;
    if (playing_) {
        time_ += dt;
        if (emissionEnabled && rateOverTime > 0) {
            // The fraction of a particle is carried between frames, or low rates would never emit:
            // at 10 per second and 0.016 s frames the carry grows by 0.16, reaches 1.12 in the
            // seventh frame, emits one and keeps 0.12.
            emitCarry_ += rateOverTime * dt;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        // Checked after emission, so the frame that reaches duration still emits its share.
        if (!looping && time_ >= duration) playing_ = false;
    }
    const Vec3 g{0, -9.81f * gravityModifier, 0};
    // Particles emitted in this frame are moved and aged by the full dt too. Velocity is updated
    // before position, so gravity already acts on this frame's step.
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().LocalToWorldPoint(p));
    return out;
}

// The far end is settled before `from` is moved, because the cut at maxLength is measured from the
// object. A target 80 m away with maxLength 50 ends the beam at 50 m. A startGap of 3 on a beam 2
// m long is limited to 1.8, which leaves 0.2 m to draw.
void BeamEffect::Endpoints(Vec3& from, Vec3& to) const {
    from = transform().position();
    Vec3 end = hasTarget ? target : from + transform().forward() * maxLength;
    Vec3 d = end - from;
    float len = math::Magnitude(d);
    to = len > maxLength && len > 0 ? from + d / len * maxLength : end;
    // The gap never swallows the whole beam: at least its far end stays.
    if (startGap > 0 && len > 0)
        from += d / len * std::min(startGap, 0.9f * std::min(len, maxLength));
}

// positionCount is a property, so writing it by name resizes positions through SetPositionCount.
void LineRenderer::Reflect(TypeBuilder<LineRenderer>& b) {
    b.Base<Component>()
        .Field("positions", &LineRenderer::positions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("color", &LineRenderer::color)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount);
}

void BeamEffect::Reflect(TypeBuilder<BeamEffect>& b) {
    b.Base<Component>()
        .Field("maxLength", &BeamEffect::maxLength)
        .Field("width", &BeamEffect::width)
        .Field("startGap", &BeamEffect::startGap)
        .Field("color", &BeamEffect::color)
        .Method("SetMaxLength", &BeamEffect::SetMaxLength);
}

}  // namespace hc
