// Sounds a physics object's hard knocks: plays its clip on the object's audio source when an impact is
// faster than a threshold, at the effects volume.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace Tarrow::Core {

class CollisionSound : public engine::Behaviour {
public:
    bool m_IgnoreCharacter = true;
    float m_MinimumImpactForce = 0.25f;
    engine::Ref<engine::AudioClip> m_CollisionSound;
    float m_CollisionVolume = 0.3f;
    engine::Ref<engine::AudioSource> m_ColliderSource;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Tarrow::Core
