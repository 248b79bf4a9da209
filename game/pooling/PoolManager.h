// The simple pool: per template, a queue of copies handed out in rotation, the least recently used first,
// whether or not it is still in use. Short-lived effects (impacts, gore, explosions) come from it.
#pragma once

#include <deque>
#include <unordered_map>

#include "engine/core/Core.h"
#include "game/pooling/PoolObject.h"

class PoolManager : public engine::Behaviour {
public:
    // One copy in a queue.
    class ObjectInstance {
    public:
        // Remembers the copy, deactivates it, and finds its PoolObject if it has one.
        explicit ObjectInstance(engine::GameObject* objectInstance);
        // Restarts the copy (disabled and enabled again, so its reset runs) at the pose, then tells its
        // PoolObject.
        void Reuse(const engine::Vector3& position, const engine::Quaternion& rotation);
        void SetParent(engine::Transform* parent);

        engine::Ref<engine::GameObject> sceneObject;
        engine::Ref<engine::Transform> transform;
        bool hasPoolObjectComponent = false;
        engine::Ref<PoolObject> poolObjectScript;
    };

    // The first pool manager of the current world, remembered in the world's registry; null when there is none.
    static PoolManager* instance();

    // Makes `poolSize` copies of the template under a container named after it plus " pool"; a template that
    // has a pool already is left alone.
    void CreatePool(engine::GameObject* templateObject, int poolSize);
    // Hands out the template's least recently used copy at the pose; nothing when the template has no pool.
    void ReuseObject(engine::GameObject* templateObject, const engine::Vector3& position,
                     const engine::Quaternion& rotation);

    // Keyed by the template's instance identifier.
    std::unordered_map<int, std::deque<ObjectInstance>> poolDictionary;
};
