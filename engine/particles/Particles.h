// Particles: particle systems that play, stop and emit particles which move, age and die, stepped every frame in
// game time. A system is alive while it is due to emit or still has particles, its child systems counted if asked.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Subsystem.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
    Vector3 position;      // world space
    Vector3 velocity;      // units per second
    float startLifetime = 0;
    float remainingLifetime = 0;
    float size = 1;                 // now: the start size times the size over lifetime
    Color color = Color::white();  // now: the start colour times the colour over lifetime
    // 0 when born, 1 when it dies.
    float age() const { return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f; }
};

class ParticleSystem : public Behaviour {
public:
    // Configuration, as stored per instance.
    float duration = 5.0f;         // seconds of one emission cycle
    bool loop = true;              // cycles repeat until stopped
    bool playOnAwake = true;       // plays whenever the component is enabled
    float startDelay = 0.0f;       // seconds between Play and the first emission
    float startLifetime = 5.0f;    // seconds each particle lives
    float startSpeed = 5.0f;       // units per second along the emission direction
    float rateOverTime = 10.0f;    // particles per second while emitting
    int maxParticles = 1000;
    float coneAngle = 25.0f;       // emission spread around the object's forward, in degrees
    float gravityModifier = 0.0f;  // multiples of 9.81 units per second² downward
    float startSize = 1.0f;        // side of a particle's quad when born
    Color startColor = Color::white();
    // Over a particle's life (0 born, 1 dead): its size is startSize × sizeOverLifetime (no keys: constant),
    // its colour startColor × the blend from colorOverLifetimeStart to colorOverLifetimeEnd, when enabled.
    AnimationCurve sizeOverLifetime;
    bool colorOverLifetime = false;
    Color colorOverLifetimeStart = Color::white();
    Color colorOverLifetimeEnd{1, 1, 1, 0};
    // The quality level's particle share thins this system (its rate, bursts and most particles). Off for
    // particles that do something beyond looks, such as those that hurt what they hit.
    bool qualityScaled = true;

    // The share of particles quality-scaled systems emit and keep (0 to 1; the render module's quality level
    // sets it). Process-wide, as the quality level is.
    static void SetQualityShare(float share);
    static float qualityShare();

    // Starts (or restarts, if stopped) the cycle, with its delay; with `withChildren` every child system too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Adds `count` particles at once, playing or not (never beyond maxParticles).
    void Emit(int count);
    // Due to emit (its delay counts) or has particles; with `withChildren`, or any active child system is.
    bool IsAlive(bool withChildren = true) const;

    bool isPlaying() const { return m_Playing; }
    bool isEmitting() const;
    bool isStopped() const { return !m_Playing && m_Particles.empty(); }
    int particleCount() const { return static_cast<int>(m_Particles.size()); }
    // Seconds since Play, the delay included.
    float time() const { return m_Elapsed; }
    const std::vector<Particle>& particles() const { return m_Particles; }

    // Advances by `deltaTime` seconds; the particle world calls it every frame with the game's frame time.
    void Simulate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<ParticleSystem*> ChildSystems() const;
    void Spawn(int count);
    void Age(Particle& particle) const;  // size and colour for the particle's age

    std::vector<Particle> m_Particles;
    bool m_Playing = false;
    float m_Elapsed = 0;
    float m_EmitCarry = 0;   // fractions of a particle owed by the emission rate
    float m_BurstCarry = 0;  // fractions of burst particles the quality share left out
    float Share() const;
    int MostParticles() const;
};

// Steps every enabled particle system of its world once a frame, after the routines.
class ParticleWorld : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Particles;
    void Animate() override;
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

private:
    std::vector<Ref<ParticleSystem>> m_Systems;
};

}  // namespace engine
