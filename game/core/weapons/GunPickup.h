// A gun lying in the world that the weapon manager can pick up. Once its body comes to rest it stops blocking
// the player (kinematic body, trigger collider) but can still be found by the manager's search.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/weapons/GunData.h"

namespace Tarrow::Core::Weapons {

class GunPickup : public engine::Behaviour {
public:
    engine::Ref<GunData> m_GunData;  // required: the gun this pickup represents

    engine::Ref<engine::Rigidbody> m_RigidBody;
    engine::Ref<engine::Collider> m_Collider;

    // Compared with a gun's Identifier; -1 without a definition.
    int ID() const { return GunData::IdentifierOf(m_GunData.get()); }

    void Start() override;
    void Update() override;
};

}  // namespace Tarrow::Core::Weapons
