/*
 * Plays an impact sound through the audio source on the same object. Start must run first: it
 * finds the source and gives it the clip and volume. OnCollisionEnter then only decides whether to
 * play, and does nothing audible without a source.
 */
#include "game/core/utility/CollisionSound.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "game/core/managers/AudioManager.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core {

void CollisionSound::Start() {
    m_ColliderSource = GetComponent<engine::AudioSource>();
    if (!m_ColliderSource) {
        engine::Log::Warning("CollisionSound on '{}': no audio source on the object; impacts stay silent.", gameObject().name);
        return;
    }
    auto* manager = Managers::AudioManager::Instance();
    if (!manager) engine::Log::Warning("CollisionSound on '{}': no audio manager; playing at full effects volume.", gameObject().name);
    m_ColliderSource->playOnAwake = false;
    m_ColliderSource->clip = m_CollisionSound;
    // Worked out once, so a later change of the effects volume is not picked up here. A collision
    // volume of 0.3 with a manager volume of 0.5 gives 0.15.
    m_ColliderSource->volume = m_CollisionVolume * (manager ? manager->SFxVolume() : 1.0f);
}

void CollisionSound::OnCollisionEnter(const engine::Collision& collision) {
    if (m_IgnoreCharacter && collision.gameObject && collision.gameObject->CompareTag(Tags::k_Player)) return;
    // The comparison is strict: with a threshold of 0.25, an impact at exactly 0.25 is silent.
    if (collision.relativeVelocity.magnitude() > m_MinimumImpactForce && m_ColliderSource) m_ColliderSource->Play();
}

}  // namespace Tarrow::Core

TARROW_REFLECT(Tarrow::Core::CollisionSound, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_IgnoreCharacter);
    TARROW_FIELD(m_MinimumImpactForce);
    TARROW_FIELD(m_CollisionSound);
    TARROW_FIELD(m_CollisionVolume);
    TARROW_FIELD(m_ColliderSource);
});
