/*
 * Spawns and drives the visible by-products of a gun: particle bursts for each round, a flying
 * tracer body and dropped magazines. An effect runs only when its switch is on and the references
 * it needs are set, so a gun lacking them simply shows nothing. Only the magazines carry state
 * from call to call: m_MagazineList holds those already dropped, and m_LastMagazine counts the
 * reuses once the cap is reached.
 */
#include "game/core/weapons/GunEffects.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Weapons {

namespace {

void SetStartDelayBelow(engine::GameObject& object, float delay) {
    for (engine::ParticleSystem* system : object.GetComponentsInChildren<engine::ParticleSystem>(true))
        system->startDelay = delay;
}

void Fall(engine::GameObject& object) {
    // Replaces the whole velocity, so a reused magazine loses any motion it still had and sets off
    // along gravity at the speed of one second's fall.
    if (auto* body = object.GetComponent<engine::Rigidbody>()) body->SetVelocity(engine::Physics::gravity());
}

}  // namespace

void GunEffects::Play() {
    if (m_MuzzleFlash && m_MuzzleParticle) m_MuzzleParticle->Play();
    if (m_Shell && m_ShellParticle) {
        m_ShellParticle->startSpeed = engine::Random::Range(m_ShellSpeed.x, m_ShellSpeed.y);
        // Set before Play, and on the child systems too, so that the parts of the shell effect
        // share one delay.
        SetStartDelayBelow(m_ShellParticle->gameObject(), m_StartDelay);
        m_ShellParticle->Play();
    }
}

void GunEffects::DropMagazine(engine::Collider* character) {
    if (!m_MagazineDrop || !m_MagazineTemplate || !m_DropOrigin) return;
    // Magazines destroyed elsewhere read as null here; removing them first keeps them from
    // counting towards the cap or being chosen for reuse.
    std::erase_if(m_MagazineList, [](const engine::Ref<engine::GameObject>& magazine) { return !magazine; });
    const engine::Vector3 position = m_DropOrigin->position();
    const engine::Quaternion rotation = m_DropOrigin->rotation();
    if (static_cast<int>(m_MagazineList.size()) < m_MaxMagazinesTemplates) {
        engine::GameObject* magazine = engine::Object::Instantiate(*m_MagazineTemplate, position, rotation);
        magazine->SetActive(true);
        Fall(*magazine);
        if (character)
            if (auto* collider = magazine->GetComponent<engine::Collider>())
                engine::Physics::IgnoreCollision(*collider, *character);
        m_MagazineList.emplace_back(magazine);
        return;
    }
    if (m_MagazineList.empty()) return;  // a cap of 0 keeps none
    // The counter walks round the list: with five magazines, reuses 0 to 4 move entries 0 to 4,
    // and reuse 5 moves entry 0 again.
    engine::GameObject* magazine =
        m_MagazineList[static_cast<std::size_t>(m_LastMagazine) % m_MagazineList.size()].get();
    ++m_LastMagazine;
    magazine->transform().SetPositionAndRotation(position, rotation);
    Fall(*magazine);
}

void GunEffects::CreateTracer(engine::Transform* origin, engine::Vector3 direction, float duration) {
    if (!m_Tracer || !m_TracerTemplate || !origin) return;
    const engine::Vector3 position = m_TracerOrigin ? m_TracerOrigin->position() : origin->position();
    engine::GameObject* tracer = engine::Object::Instantiate(*m_TracerTemplate, position, origin->rotation());
    tracer->SetActive(true);
    // With a direction of length 1, the default speed of 450 and a duration of 1 second give a
    // path of 450 units.
    if (auto* body = tracer->GetComponent<engine::Rigidbody>()) body->SetVelocity(direction * m_TracerSpeed);
    engine::Object::Destroy(tracer, duration);
}

}  // namespace Tarrow::Core::Weapons

TARROW_REFLECT_STRUCT(Tarrow::Core::Weapons::GunEffects, [](auto& c) {
    TARROW_FIELD(m_MuzzleFlash); TARROW_FIELD(m_MuzzleParticle); TARROW_FIELD(m_Tracer);
    TARROW_FIELD(m_TracerTemplate); TARROW_FIELD(m_TracerDuration); TARROW_FIELD(m_TracerSpeed);
    TARROW_FIELD(m_TracerOrigin); TARROW_FIELD(m_Shell); TARROW_FIELD(m_ShellParticle); TARROW_FIELD(m_ShellSpeed);
    TARROW_FIELD(m_StartDelay); TARROW_FIELD(m_MagazineDrop); TARROW_FIELD(m_MagazineTemplate);
    TARROW_FIELD(m_DropOrigin); TARROW_FIELD(m_TacticalReloadDrop); TARROW_FIELD(m_FullReloadDrop);
    TARROW_FIELD(m_TacticalDropDelay); TARROW_FIELD(m_FullDropDelay); TARROW_FIELD(m_MaxMagazinesTemplates);
});
