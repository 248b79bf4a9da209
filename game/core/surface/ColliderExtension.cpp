/*
 * Answers which surface identifier belongs to a collider. GetSurface takes the map from the
 * collider's own world and searches the object's components only when the instance id has no entry
 * yet.
 */
#include "game/core/surface/ColliderExtension.h"

#include "engine/core/World.h"

namespace Tarrow::Core::Surface {

ColliderExtension::SurfaceIdentifierMap& ColliderExtension::SurfaceIdentifiersOf(const engine::Collider& collider) {
    return collider.gameObject().world().services().State<SurfaceIdentifierMap>();
}

SurfaceIdentifier* ColliderExtension::GetSurface(const engine::Collider* collider) {
    if (!collider) return nullptr;
    auto& identifiers = SurfaceIdentifiersOf(*collider).m_SurfaceIdentifiers;
    auto found = identifiers.find(collider->GetInstanceID());
    if (found != identifiers.end()) return found->second.get();
    SurfaceIdentifier* identifier = collider->GetComponent<SurfaceIdentifier>();
    // A null result is stored too, so colliders without an identifier are also searched just once.
    identifiers.emplace(collider->GetInstanceID(), identifier);
    return identifier;
}

}  // namespace Tarrow::Core::Surface
