#include "game/pooling/PoolLibrary.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace Cinder {

PoolLibraryNode* PoolLibrary::Find(const std::string& name) {
    for (PoolLibraryNode& node : m_nodes)
        if (node.Name() == name) return &node;
    return nullptr;
}

void PoolLibrary::Initialize() {
    // An entry added before the pool started (ObjectPoolManager::Add) is built already: built again, it would
    // leave a second container and copies that no entry records.
    for (PoolLibraryNode& node : m_nodes)
        if (!node.HierarchyNode()) InitializeNode(node);
}

void PoolLibrary::InitializeNode(PoolLibraryNode& node) {
    engine::World& world = m_pool ? m_pool->world() : engine::World::Current();
    engine::GameObject* container = world.CreateGameObject(node.Name());
    if (m_pool) container->transform().SetParent(&m_pool->transform(), false);
    // Set before Fill, which reads it to parent the new copies.
    node.SetHierarchyNode(container);
    node.Fill();
}

void PoolLibrary::SortByName() {
    // Stable, so of several entries with one name the earliest added stays first and is the one
    // Find returns.
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const PoolLibraryNode& a, const PoolLibraryNode& b) { return a.Name() < b.Name(); });
}

}  // namespace Cinder

TARROW_REFLECT_STRUCT(Cinder::PoolLibrary, [](auto& c) { TARROW_FIELD(m_nodes); });
