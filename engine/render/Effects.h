#pragma once
// Visual effects as components: particle systems (muzzle flashes, sparks, fire, smoke, dust,
// explosions), line renderers (the rope) and the beam effect (the laser). They simulate on the
// scene side; the renderer only draws what they hold.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/world/Random.h"

namespace hc {

enum class ParticleKind { Flash, Spark, Fire, Smoke, Dust, Explosion };
HC_ENUM_NAMES(ParticleKind, {"Flash", 0}, {"Spark", 1}, {"Fire", 2}, {"Smoke", 3}, {"Dust", 4},
              {"Explosion", 5})

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
    Color color;
};

class ParticleSystem : public Component {
    HC_TYPE(ParticleSystem)
  public:
    ParticleKind kind = ParticleKind::Smoke;
    float duration = 1;  // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float rateOverTime = 10;  // particles per second while emitting (the emission rate)
    bool emissionEnabled = true;
    int burst = 0;  // particles emitted at once when playing starts
    float startLifetime = 1;
    float startSpeed = 2;
    float startSize = 0.5f;
    float endSizeScale = 1.5f;  // size multiplier at the end of a particle's life
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;
    float coneAngle = 25;  // degrees around the object's +Z
    float shapeRadius = 0.1f;
    int maxParticles = 200;
    bool worldSpace = true;

    static void Reflect(TypeBuilder<ParticleSystem>& b);

    void Play();
    // Stops emitting; live particles fade out.
    void Stop();
    void Clear() { particles_.clear(); }
    // Emitting, or particles still alive.
    bool isPlaying() const { return playing_ || !particles_.empty(); }
    bool isEmitting() const { return playing_; }
    void Emit(int count);
    const std::vector<Particle>& particles() const { return particles_; }
    // Emission rate setter for code that fades exhausts and skid dust.
    void SetRate(float r) { rateOverTime = r < 0 ? 0 : r; }

    void OnSwitchOn() override;
    void OnSwitchOff() override;
    void Update() override;

  private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    // The system's own random numbers, forked from the world's when it first emits: how much
    // smoke flies leaves the game's random sequence alone.
    RandomGenerator rng_;
    bool rngForked_ = false;
};

class LineRenderer : public Component {
    HC_TYPE(LineRenderer)
  public:
    std::vector<Vec3> positions;
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    Color color{0.9f, 0.9f, 0.95f, 1};
    bool useWorldSpace = true;

    static void Reflect(TypeBuilder<LineRenderer>& b);
    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin) or shrinks.
    void SetPositionCount(int n) {
        positions.resize(static_cast<size_t>(n < 0 ? 0 : n),
                         positions.empty() ? Vec3{0} : positions.back());
    }
    void SetPosition(int i, const Vec3& p) {
        if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
    }
    Vec3 GetPosition(int i) const {
        return i >= 0 && i < positionCount() ? positions[static_cast<size_t>(i)] : Vec3{0};
    }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;
};

// A glowing beam from the object's position along its +Z (or to `target` when set), cut at
// `maxLength` metres.
class BeamEffect : public Component {
    HC_TYPE(BeamEffect)
  public:
    float maxLength = 50;
    float width = 0.08f;
    // Metres along the beam before it is drawn: a beam leaving a character's eyes starts in
    // front of the face, where a camera behind the head still sees its glow.
    float startGap = 0;
    Color color{1, 0.15f, 0.1f, 1};
    bool hasTarget = false;
    Vec3 target{0};
    static void Reflect(TypeBuilder<BeamEffect>& b);
    void SetMaxLength(float m) { maxLength = m; }
    void SetTarget(const Vec3& p) {
        target = p;
        hasTarget = true;
    }
    // World start and end of the beam as drawn.
    void Endpoints(Vec3& from, Vec3& to) const;
};

}  // namespace hc
