/*
 * Every explosion takes one path here: the scene's pool is tried first, and only without one is
 * the template copied, so callers need not know which applied.
 */
#include "game/core/items/ExplosionEffect.h"

#include "game/pooling/PoolManager.h"

namespace Tarrow::Core::Items {

void PlaceExplosionEffect(engine::GameObject* effectTemplate, engine::Vector3 position, engine::Quaternion rotation,
                          const std::string& placedBy) {
    if (!effectTemplate) return;
    if (PoolManager* pool = PoolManager::instance()) {
        // Pools are found by the template's instance id, so explosives that share a template also
        // share its copies.
        if (!pool->poolDictionary.contains(effectTemplate->GetInstanceID()))
            pool->CreatePool(effectTemplate, k_ExplosionPoolSize);
        pool->ReuseObject(effectTemplate, position, rotation);
        return;
    }
    engine::Log::Warning("\"{}\": no PoolManager in the scene; the explosion \"{}\" is copied instead of reused",
                         placedBy, effectTemplate->name);
    engine::Object::Instantiate(*effectTemplate, position, rotation);
}

}  // namespace Tarrow::Core::Items
