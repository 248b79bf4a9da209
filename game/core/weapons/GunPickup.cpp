/*
 * Caches the pickup's body and collider, then polls every frame until the body sleeps and turns it
 * into a still trigger.
 */
#include "game/core/weapons/GunPickup.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Weapons {

void GunPickup::Start() {
    m_RigidBody = GetComponent<engine::Rigidbody>();
    m_Collider = GetComponent<engine::Collider>();
    if (!m_GunData) engine::Log::Warning("GunPickup '{}': no gun definition assigned; no weapon manager can pick it up", gameObject().name);
}

void GunPickup::Update() {
    if (!m_RigidBody || !m_RigidBody->IsSleeping()) return;
    // Waiting for sleep lets the gun land first; as a trigger it would fall through the floor.
    m_RigidBody->isKinematic = true;
    if (m_Collider) m_Collider->isTrigger = true;
}

}  // namespace Tarrow::Core::Weapons

TARROW_REFLECT(Tarrow::Core::Weapons::GunPickup, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_GunData);
});
