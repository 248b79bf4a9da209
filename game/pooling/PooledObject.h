// One copy made by a pool entry, and whether a caller holds it.
#pragma once

#include "engine/core/Core.h"

namespace Cinder {

class PooledObject {
public:
    PooledObject() = default;
    PooledObject(engine::GameObject* sceneObject, bool acquired) : m_acquired(acquired), m_sceneObject(sceneObject) {}

    bool Acquired() const { return m_acquired; }
    void SetAcquired(bool acquired) { m_acquired = acquired; }
    engine::GameObject* SceneObject() const { return m_sceneObject.get(); }
    void SetSceneObject(engine::GameObject* sceneObject) { m_sceneObject = sceneObject; }

    bool m_acquired = false;
    engine::Ref<engine::GameObject> m_sceneObject;
};

}  // namespace Cinder
