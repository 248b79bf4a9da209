/*
 * Turns the contacts of the ladder's volume into ClimbingLadder calls on the character controller
 * that touched it. Start looks up the surface and the collider on the own object once; after that
 * enter, stay and exit all pass through Report, which hands over the inside flag, the top edge and
 * the surface.
 */
#include "game/core/player/LadderTrigger.h"

#include "engine/core/Reflection.h"
#include "game/core/player/FirstPersonCharacterController.h"

namespace Tarrow::Core::Player {

void LadderTrigger::Start() {
    m_SurfaceIdentifier = GetComponent<Surface::SurfaceIdentifier>();
    m_Volume = GetComponent<engine::Collider>();
    if (!m_Volume) {
        engine::Log::Error("LadderTrigger on '{}' needs a collider set as a trigger volume; nobody can climb it",
                           gameObject().name);
    } else if (!m_Volume->isTrigger) {
        engine::Log::Error("LadderTrigger on '{}': its collider is solid, not a trigger volume; the player bumps into "
                           "it instead of climbing (set isTrigger)",
                           gameObject().name);
    }
}

// The first report counts as a stay too, so the climb begins in the step the player reaches the ladder.
void LadderTrigger::OnTriggerEnter(engine::Collider& other) { Report(other, true); }
void LadderTrigger::OnTriggerStay(engine::Collider& other) { Report(other, true); }
void LadderTrigger::OnTriggerExit(engine::Collider& other) { Report(other, false); }

void LadderTrigger::Report(engine::Collider& other, bool inside) {
    // Reports from objects without a character controller end here, so other things passing
    // through have no effect.
    auto* player = other.gameObject().GetComponent<FirstPersonCharacterController>();
    if (!player) return;
    // On leaving, or without a volume, the edge is the zero vector; bounds reaching from (0, 0, 0)
    // to (1, 4, 1) give (1, 4, 1) while inside.
    const engine::Vector3 topEdge = inside && m_Volume ? m_Volume->bounds().max() : engine::Vector3::zero();
    player->ClimbingLadder(inside, topEdge, m_SurfaceIdentifier.get());
}

}  // namespace Tarrow::Core::Player

TARROW_REFLECT(Tarrow::Core::Player::LadderTrigger, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_SurfaceIdentifier);
});
