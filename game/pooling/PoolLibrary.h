// The object pool's entries and the scene object they live under; entries are found by name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/pooling/PoolLibraryNode.h"

namespace Cinder {

class PoolLibrary {
public:
    static constexpr const char* kReflectedStruct = "PoolLibrary";

    engine::GameObject* Pool() const { return m_pool.get(); }
    void SetPool(engine::GameObject* pool) { m_pool = pool; }
    std::vector<PoolLibraryNode>& Nodes() { return m_nodes; }
    const std::vector<PoolLibraryNode>& Nodes() const { return m_nodes; }

    // The first entry of that name, or null; a linear search.
    PoolLibraryNode* Find(const std::string& name);
    PoolLibraryNode* operator[](const std::string& name) { return Find(name); }

    // Gives every entry not yet built a container under the pool object and fills it.
    void Initialize();
    // Gives one entry a new container object named after it, parented to the pool object, and fills it.
    void InitializeNode(PoolLibraryNode& node);
    void SortByName();

    engine::Ref<engine::GameObject> m_pool;
    std::vector<PoolLibraryNode> m_nodes;
};

}  // namespace Cinder
