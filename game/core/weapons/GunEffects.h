// What a gun throws into the world as it fires and reloads: the muzzle flash, the ejected shell, the visual
// tracer of a bullet and the spent magazine, at most a fixed number of which lie around (the oldest reused).
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"

namespace Tarrow::Core::Weapons {

class GunEffects {
public:
    static constexpr const char* kReflectedStruct = "GunEffects";

    bool m_MuzzleFlash = false;
    engine::Ref<engine::ParticleSystem> m_MuzzleParticle;
    bool m_Tracer = false;
    engine::Ref<engine::GameObject> m_TracerTemplate;  // a physics body
    float m_TracerDuration = 1.0f;                     // life of a tracer that strikes nothing
    float m_TracerSpeed = 450.0f;
    engine::Ref<engine::Transform> m_TracerOrigin;
    bool m_Shell = false;
    engine::Ref<engine::ParticleSystem> m_ShellParticle;
    engine::Vector2 m_ShellSpeed{1.0f, 3.0f};          // (min, max) start speed
    float m_StartDelay = 0.0f;
    bool m_MagazineDrop = false;
    engine::Ref<engine::GameObject> m_MagazineTemplate;  // a physics body
    engine::Ref<engine::Transform> m_DropOrigin;
    bool m_TacticalReloadDrop = true;
    bool m_FullReloadDrop = true;
    float m_TacticalDropDelay = 0.0f;
    float m_FullDropDelay = 0.0f;
    int m_MaxMagazinesTemplates = 5;

    int m_LastMagazine = 0;
    std::vector<engine::Ref<engine::GameObject>> m_MagazineList;

    float TracerSpeed() const { return m_TracerSpeed; }
    float TracerDuration() const { return m_TracerDuration; }
    bool TacticalReloadDrop() const { return m_TacticalReloadDrop; }
    float TacticalDropDelay() const { return m_TacticalDropDelay; }
    bool FullReloadDrop() const { return m_FullReloadDrop; }
    float FullDropDelay() const { return m_FullDropDelay; }

    // The muzzle flash and the shell of one round.
    void Play();
    // A spent magazine at the drop origin, falling; it does not collide with `character`.
    void DropMagazine(engine::Collider* character);
    // A tracer at the tracer origin, turned as `origin`, flying along `direction` for `duration` seconds.
    void CreateTracer(engine::Transform* origin, engine::Vector3 direction, float duration);
    void UpdateMuzzleBlastParticle(engine::ParticleSystem* muzzleParticle) { m_MuzzleParticle = muzzleParticle; }
};

}  // namespace Tarrow::Core::Weapons
