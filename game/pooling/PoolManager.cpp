/*
 * Keeps a fixed queue of copies for each template, keyed by the template's instance ID, and reuses
 * them in rotation. CreatePool must run first for a template; without it ReuseObject does nothing.
 * Copies are never handed back: the one reused longest ago is simply taken again, even if it is
 * still active.
 */
#include "game/pooling/PoolManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

PoolManager::ObjectInstance::ObjectInstance(engine::GameObject* objectInstance)
    : sceneObject(objectInstance), transform(&objectInstance->transform()) {
    objectInstance->SetActive(false);
    // Looked up once here so that Reuse needs no component search; a copy without a PoolObject
    // gets no callback.
    if (PoolObject* script = objectInstance->GetComponent<PoolObject>()) {
        hasPoolObjectComponent = true;
        poolObjectScript = script;
    }
}

void PoolManager::ObjectInstance::Reuse(const engine::Vector3& position, const engine::Quaternion& rotation) {
    engine::GameObject* copy = sceneObject.get();
    if (!copy) return;
    // Off and on again, so the copy's disable and enable behaviour runs (at its old place).
    copy->SetActive(false);
    copy->SetActive(true);
    copy->transform().SetPositionAndRotation(position, rotation);
    // Called last, so the script sees the copy active and already at its new pose.
    if (hasPoolObjectComponent && poolObjectScript) poolObjectScript->OnObjectReuse();
}

void PoolManager::ObjectInstance::SetParent(engine::Transform* parent) {
    if (transform) transform->SetParent(parent);
}

PoolManager* PoolManager::instance() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    PoolManager* known = world->services().Get<PoolManager>();
    if (!known) {
        known = world->FindObjectOfType<PoolManager>();
        world->services().Set(known);
    }
    return known;
}

void PoolManager::CreatePool(engine::GameObject* templateObject, int poolSize) {
    if (!templateObject) {
        engine::Log::Warning("PoolManager: CreatePool was given no template object; no pool made");
        return;
    }
    const int key = templateObject->GetInstanceID();
    // A second call for the same template changes nothing, even with a different size.
    if (poolDictionary.contains(key)) return;
    std::deque<ObjectInstance>& queue = poolDictionary[key];
    engine::GameObject* holder = gameObject().world().CreateGameObject(templateObject->name + " pool");
    holder->transform().SetParent(&transform());
    for (int i = 0; i < poolSize; ++i) {
        engine::GameObject* copy = engine::Object::Instantiate(*templateObject);
        queue.emplace_back(copy);
        queue.back().SetParent(&holder->transform());
    }
}

void PoolManager::ReuseObject(engine::GameObject* templateObject, const engine::Vector3& position,
                              const engine::Quaternion& rotation) {
    if (!templateObject) return;
    auto found = poolDictionary.find(templateObject->GetInstanceID());
    if (found == poolDictionary.end() || found->second.empty()) return;
    std::deque<ObjectInstance>& queue = found->second;
    // The front copy moves to the back before use: A, B, C becomes B, C, A and A is reused, so the
    // fourth call gets A again.
    queue.push_back(std::move(queue.front()));
    queue.pop_front();
    queue.back().Reuse(position, rotation);
}

TARROW_REFLECT(PoolManager, engine::Behaviour, [](auto&) {});
