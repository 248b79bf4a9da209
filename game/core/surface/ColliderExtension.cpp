/*
 * Answers surface lookups from a static map keyed by the collider's instance id.
 */
#include "game/core/surface/ColliderExtension.h"

namespace Tarrow::Core::Surface {

std::unordered_map<int, engine::Ref<SurfaceIdentifier>> ColliderExtension::m_SurfaceIdentifiers;

SurfaceIdentifier* ColliderExtension::GetSurface(const engine::Collider* collider) {
    if (!collider) return nullptr;
    auto found = m_SurfaceIdentifiers.find(collider->GetInstanceID());
    if (found != m_SurfaceIdentifiers.end()) return found->second.get();
    SurfaceIdentifier* identifier = collider->GetComponent<SurfaceIdentifier>();
    // A null result is stored too, so a bare collider is not searched again, and an identifier
    // added later goes unnoticed.
    m_SurfaceIdentifiers.emplace(collider->GetInstanceID(), identifier);
    return identifier;
}

}  // namespace Tarrow::Core::Surface
