// NavMeshAgent: the component's side; the crowd itself lives in NavigationWorld.
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationWorld.h"

namespace engine {

void NavMeshAgent::OnEnable() {
    m_ToldOffMesh = false;
    gameObject().world().GetSubsystem<NavigationWorld>().Add(*this);
}

void NavMeshAgent::OnDisable() {
    // A disabled agent stops where it is and forgets its path, as a newly enabled one has none.
    if (m_World) {
        m_World->ResetPath(*this);
        m_World->Remove(*this);
    }
}

void NavMeshAgent::OnDestroy() {
    if (m_World) m_World->Remove(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!m_World) {
        // Once until it is enabled again: callers often set a destination every step.
        if (!m_ToldOffMesh)
            Log::Error("SetDestination on \"{}\": the agent is disabled or inactive", gameObject().name);
        m_ToldOffMesh = true;
        return false;
    }
    return m_World->RequestPath(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (m_World) m_World->ResetPath(*this);
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (!m_World) {
        transform().SetPosition(position);
        return false;
    }
    return m_World->Warp(*this, position);
}

float NavMeshAgent::remainingDistance() const { return m_World ? m_World->RemainingDistance(*this) : 0.0f; }
bool NavMeshAgent::hasPath() const { return m_World && m_World->HasPath(*this); }
bool NavMeshAgent::pathPending() const { return m_World && m_World->PathPending(*this); }
bool NavMeshAgent::isOnNavMesh() const { return m_World && m_Slot >= 0; }
Vector3 NavMeshAgent::velocity() const { return m_World ? m_World->Velocity(*this) : Vector3{}; }
Vector3 NavMeshAgent::pathEndPosition() const {
    return m_World ? m_World->PathEnd(*this) : transform().position();
}

}  // namespace engine

TARROW_REFLECT(engine::NavMeshAgent, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(speed);
    TARROW_FIELD(angularSpeed);
    TARROW_FIELD(acceleration);
    TARROW_FIELD(stoppingDistance);
    TARROW_FIELD(radius);
    TARROW_FIELD(height);
    TARROW_FIELD(autoBraking);
    TARROW_FIELD(isStopped);
    TARROW_FIELD(updatePosition);
    TARROW_FIELD(updateRotation);
    c.op("ResetPath", &engine::NavMeshAgent::ResetPath);
});
