/*
 * Small stateless helpers for the spawners and the components that register pools. Missing
 * requirements end in a logged warning and an early return, so a scene that is only partly set up
 * keeps running.
 */
#include "game/pooling/SpawnerSupport.h"

#include "game/pooling/PoolManager.h"

namespace SpawnerSupport {

int CountActiveWithTag(const std::string& tag) {
    return static_cast<int>(engine::GameObject::FindGameObjectsWithTag(tag).size());
}

// The upper bound is excluded: a count of 3 gives 0, 1 or 2. The 0 returned for an empty list is
// not a valid index into it, so callers check for emptiness themselves.
int RandomIndex(int count) { return count > 0 ? engine::Random::Range(0, count) : 0; }

void RegisterPool(const engine::Behaviour& owner, const char* className, const char* fieldName,
                  engine::GameObject* templateObject, int poolSize) {
    if (!templateObject) {
        engine::Log::Warning("{} on \"{}\": {} was not assigned; no pool is made", className, owner.gameObject().name,
                             fieldName);
        return;
    }
    PoolManager* pool = PoolManager::instance();
    if (!pool) {
        engine::Log::Warning("{} on \"{}\": the scene has no PoolManager; no pool is made for \"{}\"", className,
                             owner.gameObject().name, templateObject->name);
        return;
    }
    pool->CreatePool(templateObject, poolSize);
}

// The flag belongs to the caller, so a component with two kinds of warning needs two flags, or the
// first would silence the second.
void WarnOnce(bool& warned, const engine::Behaviour& owner, const char* className, const std::string& what) {
    if (warned) return;
    warned = true;
    engine::Log::Warning("{} on \"{}\": {}", className, owner.gameObject().name, what);
}

}  // namespace SpawnerSupport
