/*
 * Makes an entry's copies up front, then lends them out and takes them back by flipping a flag on
 * each instead of creating and destroying objects. The list does not grow on demand: when no copy
 * is free, the caller gets null and decides on a fallback. Fill expects the container to be set
 * already if the copies are to live under one.
 */
#include "game/pooling/PoolLibraryNode.h"

#include <cstring>
#include <typeinfo>

#include "engine/core/Reflection.h"

namespace Cinder {

bool IsScript(const engine::Behaviour& behaviour) {
    // Engine parts live in namespace engine; their mangled names begin so.
    const char* mangled = typeid(behaviour).name();
    // In this mangling engine::Collider would read "N6engine8ColliderE" and match all eight
    // characters, while a global class such as ObjectPoolManager reads "17ObjectPoolManager" and
    // counts as a script.
    return std::strncmp(mangled, "N6engine", 8) != 0;
}

namespace {

void SetScriptsEnabled(engine::GameObject& object, bool enabled) {
    for (engine::Behaviour* behaviour : object.GetComponentsInChildren<engine::Behaviour>(true))
        if (IsScript(*behaviour)) behaviour->SetEnabled(enabled);
}

}  // namespace

void PoolLibraryNode::Fill() {
    m_instances.clear();
    engine::GameObject* templateObject = m_template.get();
    if (!templateObject) {
        engine::Log::Error("Pool entry '{}' has no template object; it holds no copies", m_name);
        return;
    }
    engine::Transform* container = m_hierarchyNode ? &m_hierarchyNode->transform() : nullptr;
    // A negative maximum cast to size_t would become a huge reservation, so it counts as zero,
    // just as the loop below then makes no copies.
    m_instances.reserve(static_cast<std::size_t>(m_maximum > 0 ? m_maximum : 0));
    for (int i = 0; i < m_maximum; ++i) {
        engine::GameObject* copy = engine::Object::Instantiate(*templateObject);
        // The pool manager finds the entry by this name on release.
        copy->name = m_name;
        copy->SetActive(false);
        if (container) copy->transform().SetParent(container, false);
        m_instances.emplace_back(copy, false);
    }
}

engine::GameObject* PoolLibraryNode::Acquire(const engine::Vector3& position, const engine::Quaternion& rotation) {
    for (PooledObject& instance : m_instances) {
        engine::GameObject* copy = instance.SceneObject();
        // A copy destroyed elsewhere is skipped, not replaced, so the entry has one fewer to lend.
        if (instance.Acquired() || !copy) continue;
        copy->SetActive(true);
        copy->transform().SetPositionAndRotation(position, rotation);
        SetScriptsEnabled(*copy, true);
        // Copies its scripts' list first: a Start may add or remove components.
        std::vector<engine::Ref<engine::Behaviour>> own;
        // Only scripts on the copy's own object start again; those on its children are merely
        // enabled above.
        for (engine::Behaviour* behaviour : copy->GetComponents<engine::Behaviour>())
            if (IsScript(*behaviour)) own.emplace_back(behaviour);
        for (auto& behaviour : own)
            if (behaviour) behaviour->RunStartAgain();
        instance.SetAcquired(true);
        return copy;
    }
    return nullptr;
}

bool PoolLibraryNode::Release(engine::GameObject* sceneObject, const engine::Vector3& position,
                              const engine::Quaternion& rotation) {
    for (PooledObject& instance : m_instances) {
        // Ownership is decided by identity, not by name or by the acquired flag.
        if (!sceneObject || instance.SceneObject() != sceneObject) continue;
        sceneObject->SetActive(false);
        sceneObject->transform().SetPositionAndRotation(position, rotation);
        if (m_hierarchyNode) sceneObject->transform().SetParent(&m_hierarchyNode->transform());
        SetScriptsEnabled(*sceneObject, false);
        instance.SetAcquired(false);
        return true;
    }
    return false;
}

void PoolLibraryNode::DestroyInstances() {
    for (PooledObject& instance : m_instances)
        if (engine::GameObject* copy = instance.SceneObject()) engine::Object::Destroy(copy);
    m_instances.clear();
}

}  // namespace Cinder

// The container and the instances are left out, as they are rebuilt at run time.
TARROW_REFLECT_STRUCT(Cinder::PoolLibraryNode, [](auto& c) {
    TARROW_FIELD(m_maximum);
    TARROW_FIELD(m_name);
    TARROW_FIELD(m_template);
});
