// One entry of the object pool: a fixed number of inactive copies of a template, all bearing the entry's name,
// living under the entry's container object and handed out in list order.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/pooling/PooledObject.h"

namespace Cinder {

class PoolLibraryNode {
public:
    static constexpr const char* kReflectedStruct = "PoolLibraryNode";

    PoolLibraryNode() = default;
    PoolLibraryNode(int maximum, std::string name, engine::GameObject* templateObject)
        : m_maximum(maximum), m_name(std::move(name)), m_template(templateObject) {}

    int Maximum() const { return m_maximum; }
    const std::string& Name() const { return m_name; }
    engine::GameObject* Template() const { return m_template.get(); }
    engine::GameObject* HierarchyNode() const { return m_hierarchyNode.get(); }
    void SetHierarchyNode(engine::GameObject* container) { m_hierarchyNode = container; }
    const std::vector<PooledObject>& Instances() const { return m_instances; }

    // A new instance list holding `m_maximum` inactive copies of the template under the container.
    void Fill();
    // The first free copy, activated at the pose with every script enabled and started again; null when all
    // copies are out.
    engine::GameObject* Acquire(const engine::Vector3& position, const engine::Quaternion& rotation);
    // Takes one of this entry's copies back: inactive, at the pose, under the container, scripts disabled.
    // False when the object is not one of its copies.
    bool Release(engine::GameObject* sceneObject, const engine::Vector3& position, const engine::Quaternion& rotation);
    // Destroys every copy and drops the instance list.
    void DestroyInstances();

    int m_maximum = 0;
    std::string m_name;
    engine::Ref<engine::GameObject> m_template;
    engine::Ref<engine::GameObject> m_hierarchyNode;
    std::vector<PooledObject> m_instances;
};

// Whether a behaviour is one of the game's scripts rather than an engine part (collider, audio source, ...):
// the pool enables, disables and restarts scripts only.
bool IsScript(const engine::Behaviour& behaviour);

}  // namespace Cinder
