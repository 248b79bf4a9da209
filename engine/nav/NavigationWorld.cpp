// The world's navigation: the subsystem's life and state. Its concerns have files of their own: the mesh
// (bake, load, save) in NavigationBake.cpp, the queries in NavigationQueries.cpp, the agents as one crowd in
// NavigationCrowd.cpp.
#include "engine/nav/internal/NavigationWorldImpl.h"
#include "engine/core/World.h"

namespace engine {

NavigationWorld::NavigationWorld() : m_Impl(std::make_unique<Impl>()) {}

// Agents can outlive this object. With m_World null their methods fall back to answers that need
// no crowd.
NavigationWorld::~NavigationWorld() {
    for (NavMeshAgent* agent : m_Impl->slots)
        if (agent) agent->m_World = nullptr, agent->m_Slot = -1;
    for (NavMeshAgent* agent : m_Impl->waiting) agent->m_World = nullptr;
}

NavigationWorld& NavigationWorld::Current() { return World::Current().GetSubsystem<NavigationWorld>(); }

bool NavigationWorld::hasNavMesh() const { return static_cast<bool>(m_Impl->mesh); }
int NavigationWorld::tileCount() const { return static_cast<int>(m_Impl->baked.tiles.size()); }
double NavigationWorld::lastBakeSeconds() const { return m_Impl->baked.bakeSeconds; }

void NavigationWorld::SetFocus(Transform* focus) { m_Impl->focus = focus; }

// Agents in the crowd move to the waiting list with their destinations, so that the next Install
// can place them and send them on.
void NavigationWorld::Clear() {
    for (NavMeshAgent* agent : m_Impl->slots)
        if (agent) {
            agent->m_Slot = -1;
            m_Impl->waiting.push_back(agent);
        }
    m_Impl->requests.clear();
    // The flags must go with the list: Queue takes a flagged agent as already queued and would not
    // add it again.
    for (NavMeshAgent* agent : m_Impl->waiting) agent->m_RequestQueued = false;
    m_Impl->slots.clear();
    m_Impl->crowd.reset();
    m_Impl->capacity = 0;
    m_Impl->query.reset();
    m_Impl->mesh.reset();
    m_Impl->baked = {};
    m_Impl->sceneHandle = 0;
}

}  // namespace engine
