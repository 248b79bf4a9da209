// Particle emission, ageing and liveness; the particle world that steps the systems.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/particles/Particles.h"
#include "engine/core/World.h"

namespace engine {
namespace {
// Each system owns its particles and is stepped once per ParticleWorld::Animate, having joined
// that list in OnEnable and left it in OnDisable. A step ages, moves and prunes the existing
// particles first and then emits new ones for the time that fell inside the emission window. Timed
// emission and Emit bursts both keep their fractions in a carry and end in Spawn, which enforces
// the particle cap. One quality share, common to all systems, thins the emission and the cap of
// those that have qualityScaled set.
constexpr float kGravity = 9.81f;
}

TARROW_REFLECT(ParticleSystem, Behaviour, [](auto& c) {
    TARROW_FIELD(duration);
    TARROW_FIELD(loop);
    TARROW_FIELD(playOnAwake);
    TARROW_FIELD(startDelay);
    TARROW_FIELD(startLifetime);
    TARROW_FIELD(startSpeed);
    TARROW_FIELD(rateOverTime);
    TARROW_FIELD(maxParticles);
    TARROW_FIELD(qualityScaled);
    TARROW_FIELD(coneAngle);
    TARROW_FIELD(gravityModifier);
    TARROW_FIELD(startSize);
    TARROW_FIELD(startColor);
    TARROW_FIELD(sizeOverLifetime);
    TARROW_FIELD(colorOverLifetime);
    TARROW_FIELD(colorOverLifetimeStart);
    TARROW_FIELD(colorOverLifetimeEnd);
    c.op("Play", &ParticleSystem::Play);
    c.op("Emit", &ParticleSystem::Emit);
});

std::vector<ParticleSystem*> ParticleSystem::ChildSystems() const {
    std::vector<ParticleSystem*> systems = GetComponentsInChildren<ParticleSystem>();
    // Callers treat this system themselves, so leaving it in the list would treat it twice. They
    // pass false to the listed systems, which keeps the calls from recursing.
    std::erase(systems, this);
    return systems;
}

void ParticleSystem::Play(bool withChildren) {
    // Playing an already playing system leaves its clock alone. After a stop, the clock restarts
    // and startDelay applies again, while particles still alive are kept.
    if (!m_Playing) {
        m_Elapsed = 0;
        m_EmitCarry = 0;
    }
    m_Playing = true;
    if (withChildren)
        for (ParticleSystem* child : ChildSystems()) child->Play(false);
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    m_Playing = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) m_Particles.clear();
    if (withChildren)
        for (ParticleSystem* child : ChildSystems()) child->Stop(false, behavior);
}

void ParticleSystem::Clear(bool withChildren) {
    m_Particles.clear();
    if (withChildren)
        for (ParticleSystem* child : ChildSystems()) child->Clear(false);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // A thinned burst still leaves a particle now and then: the fractions add up from burst to burst.
    m_BurstCarry += static_cast<float>(count) * Share();
    // With a share of 0.25, a burst of 2 adds 0.5 and spawns nothing; the next burst of 2 brings
    // the carry to 1 and spawns one.
    const int whole = static_cast<int>(m_BurstCarry);
    m_BurstCarry -= static_cast<float>(whole);
    Spawn(whole);
}

namespace {
std::atomic<float> g_QualityShare{1.0f};
}

void ParticleSystem::SetQualityShare(float share) { g_QualityShare = std::clamp(share, 0.0f, 1.0f); }
float ParticleSystem::qualityShare() { return g_QualityShare.load(); }

float ParticleSystem::Share() const { return qualityScaled ? g_QualityShare.load() : 1.0f; }

int ParticleSystem::MostParticles() const {
    const int most = std::max(0, maxParticles);
    if (!qualityScaled) return most;
    // Rounding up keeps at least one particle for any share above zero: a cap of 10 at 0.25 gives
    // 3. The outer min stops float rounding from exceeding maxParticles.
    return std::min(most, static_cast<int>(std::ceil(static_cast<float>(most) * g_QualityShare.load())));
}

bool ParticleSystem::isEmitting() const {
    return m_Playing && m_Elapsed >= startDelay && (loop || m_Elapsed < startDelay + duration);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    // A playing system counts as alive even with no particles, for example during its start delay.
    if (m_Playing || !m_Particles.empty()) return true;
    if (withChildren)
        for (ParticleSystem* child : ChildSystems())
            if (child->IsAlive(false)) return true;
    return false;
}

void ParticleSystem::Spawn(int count) {
    // The room left can be negative after the quality share drops; then nothing spawns, and the
    // surplus particles live out their time. Particles refused here are not made up later, since
    // callers have already taken them off their carry.
    count = std::min(count, MostParticles() - particleCount());
    if (count <= 0) return;
    const Transform& t = transform();
    const Vector3 origin = t.position();
    const Vector3 forward = t.forward(), right = t.right(), up = t.up();
    // The tangent turns the cone's half angle into a disc radius at distance 1 along forward: 45
    // degrees gives 1. The clamp to 89 keeps it finite.
    const float spread = std::tan(std::clamp(coneAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
    for (int i = 0; i < count; ++i) {
        Vector2 offset = Random::insideUnitCircle() * spread;
        Vector3 direction = (forward + right * offset.x + up * offset.y).normalized();
        const float lifetime = std::max(0.0f, startLifetime);
        Particle particle{origin, direction * startSpeed, lifetime, lifetime};
        // The ageing loop of this step has already run, so a new particle needs its size and
        // colour set here.
        Age(particle);
        m_Particles.push_back(particle);
    }
}

// Size and colour are worked out afresh from the start values on every call, so repeated calls do
// not compound.
void ParticleSystem::Age(Particle& particle) const {
    const float age = particle.age();
    particle.size = startSize * (sizeOverLifetime.keys.empty() ? 1.0f : sizeOverLifetime.Evaluate(age));
    particle.color = startColor;
    if (colorOverLifetime) {
        const Color& a = colorOverLifetimeStart;
        const Color& b = colorOverLifetimeEnd;
        // The gradient multiplies the start colour: red 0.8 with a gradient from 1 to 0 gives 0.6
        // at age 0.25.
        particle.color.r *= a.r + (b.r - a.r) * age;
        particle.color.g *= a.g + (b.g - a.g) * age;
        particle.color.b *= a.b + (b.b - a.b) * age;
        particle.color.a *= a.a + (b.a - a.a) * age;
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    if (!(deltaTime > 0)) return;
    // Age and move what exists, then emit for this step.
    const Vector3 fall = Vector3::down() * (kGravity * gravityModifier * deltaTime);
    for (Particle& particle : m_Particles) {
        particle.remainingLifetime -= deltaTime;
        // Velocity changes before position, so gravity already acts on the movement of the same
        // step.
        particle.velocity += fall;
        particle.position += particle.velocity * deltaTime;
        Age(particle);
    }
    // Expired particles go before Spawn runs, which frees their places under the cap for this
    // step's emission.
    std::erase_if(m_Particles, [](const Particle& p) { return p.remainingLifetime <= 0; });
    if (!m_Playing) return;

    const float before = m_Elapsed;
    m_Elapsed += deltaTime;
    const float windowStart = std::max(0.0f, startDelay);
    const float windowEnd = loop ? INFINITY : windowStart + std::max(0.0f, duration);
    // Only the part of the step that overlaps the window emits. With a delay of 0.5, a step from
    // 0.4 to 0.6 counts 0.1 seconds, which at a rate of 50 adds 5 particles.
    const float emitting = std::max(0.0f, std::min(m_Elapsed, windowEnd) - std::max(before, windowStart));
    m_EmitCarry += emitting * std::max(0.0f, rateOverTime) * Share();
    const int whole = static_cast<int>(m_EmitCarry);
    // The fraction stays for the next step; a rate of 30 at 60 steps a second would otherwise
    // never reach a whole particle.
    m_EmitCarry -= static_cast<float>(whole);
    Spawn(whole);
    // A finished cycle stops emitting; its particles live out their lifetimes.
    if (!loop && m_Elapsed >= windowEnd) m_Playing = false;
}

void ParticleSystem::OnEnable() {
    gameObject().world().GetSubsystem<ParticleWorld>().Add(*this);
    // This happens on every enable, not just the first, and starts from time zero because
    // OnDisable clears m_Playing.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    // Find may return null, in which case there is no list to leave.
    if (ParticleWorld* particles = gameObject().world().FindSubsystem<ParticleWorld>()) particles->Remove(*this);
    // An inactive system shows nothing and is not alive.
    m_Playing = false;
    m_Particles.clear();
}

void ParticleWorld::Add(ParticleSystem& system) {
    // A system listed twice would be simulated twice per frame and run at double speed.
    for (const auto& existing : m_Systems)
        if (existing.get() == &system) return;
    m_Systems.emplace_back(&system);
}

void ParticleWorld::Remove(ParticleSystem& system) {
    std::erase_if(m_Systems, [&](const Ref<ParticleSystem>& s) { return !s || s.get() == &system; });
}

void ParticleWorld::Animate() {
    const float deltaTime = Time::deltaTime();
    std::erase_if(m_Systems, [](const Ref<ParticleSystem>& s) { return !s; });
    // Indexing with a size read anew each turn stays valid if the list grows during a step, which
    // iterators would not.
    for (std::size_t i = 0; i < m_Systems.size(); ++i)
        if (ParticleSystem* system = m_Systems[i].get()) system->Simulate(deltaTime);
}

}  // namespace engine
