// An agent that walks its object over the navigation mesh toward a destination, as one of the world's crowd:
// it plans a path, steers around the other agents and follows the path's turns, and its object follows it.
// Agents move in the world's navigation stage of each physics step.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class NavigationWorld;

class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;            // the most it walks, per second
    float angularSpeed = 120.0f;   // degrees per second it turns its object toward where it walks
    float acceleration = 8.0f;     // per second squared, speeding up and braking
    float stoppingDistance = 0.0f; // it stops this close to the destination
    float radius = 0.5f;           // for keeping apart from other agents
    float height = 2.0f;
    bool autoBraking = true;       // slow down so as to stop at the destination rather than overshoot it
    bool isStopped = false;        // brake and hold still, keeping the path
    bool updatePosition = true;    // the object follows the agent
    bool updateRotation = true;    // the object turns toward where it walks

    // Plans a path to the point (snapped to the mesh). False when the agent is not on the mesh or the point is
    // nowhere near it.
    bool SetDestination(Vector3 target);
    Vector3 destination() const { return m_Destination; }
    void ResetPath();
    // Moves the agent there at once (snapped to the mesh), dropping its path and its speed.
    bool Warp(Vector3 position);

    // Along the path to its end; 0 without a path; infinity while the first path is being planned.
    float remainingDistance() const;
    // From when its first path to the destination is planned until it arrives (within its stopping distance of
    // the end, or held just short of it by the agents around) or the path is reset. Planning a new destination
    // keeps the old path until the new one is there.
    bool hasPath() const;
    // A destination is waiting to be planned.
    bool pathPending() const;
    bool isOnNavMesh() const;
    Vector3 velocity() const;
    // The point the path ends at: the destination, or the reachable point nearest it.
    Vector3 pathEndPosition() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationWorld;
    NavigationWorld* m_World = nullptr;
    int m_Slot = -1;                 // in the world's crowd; -1 while off the mesh or disabled
    Vector3 m_Destination;
    bool m_WantsPath = false;        // a destination was set and not reset
    bool m_RequestQueued = false;    // waiting for the world to hand the request to the crowd
    bool m_Arrived = false;          // reached the end of its path
    bool m_ToldOffMesh = false;      // the error of a destination set off the mesh was logged
    bool m_PathKnown = false;        // a path to the current destination was found
    unsigned long long m_TargetRef = 0;  // the polygon of the snapped destination
    unsigned m_TargetMesh = 0;           // the mesh that polygon is of
    Vector3 m_Target;                // the destination snapped to the mesh
    Vector3 m_PathEnd;
    int m_Tier = 0;                  // the crowd's treatment this step: 0 near, 1 middle, 2 far
    float m_StepScale = 1.0f;        // steps the last move stood for (far agents move every few steps)
};

}  // namespace engine
