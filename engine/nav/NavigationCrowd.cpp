// The world's navigation agents as one Detour crowd: placing them on the mesh, handing their destinations
// over (a few a step far from the focus), and moving them and their objects each physics step.
#include "engine/nav/internal/NavigationWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <DetourCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

using namespace nav;

namespace {

// Keeps the agents as slots of one crowd and drives them once per physics step. An agent is placed
// in a slot or parked on the waiting list; a destination is snapped at once but only queued, and
// the step hands it to the crowd. The step chooses how thoroughly each agent is simulated, passes
// on the queued destinations, updates the crowd, and then moves and turns the objects. An agent's
// slot number, the slots array and the two lists must agree, so they are changed through the
// placing and queueing functions or with them.
constexpr int kFirstCrowdCapacity = 64;
constexpr float kArrivalTolerance = 0.05f;  // an agent this close to its path's end has arrived
constexpr float kHeldSpeed = 0.05f;         // of its speed: an agent this slow within its radius of the end has too
constexpr int kNearAvoidance = 0, kCoarseAvoidance = 1;

}  // namespace

// Translates an agent's fields into the crowd's, with less steering work the higher the tier. With
// a scale of 4, a speed of 3.5 becomes 14, so one update covers the ground of four; acceleration
// grows by 16, as the speeds are four times larger and four steps' change falls into one.
dtCrowdAgentParams NavigationWorld::Impl::ParamsFor(const NavMeshAgent& agent, int tier, float scale) const {
    dtCrowdAgentParams p{};
    p.radius = agent.radius;
    p.height = agent.height;
    // A far agent moved every `scale` steps covers `scale` steps' distance and speed change in one.
    p.maxAcceleration = agent.acceleration * scale * scale;
    // A stopped agent gets a top speed of zero rather than losing its target, so it can walk on
    // once released.
    p.maxSpeed = agent.isStopped ? 0.0f : agent.speed * scale;
    p.collisionQueryRange = agent.radius * neighbourRangeRadii;
    p.pathOptimizationRange = agent.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.queryFilterType = 0;
    switch (tier) {
    case 0:
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        p.obstacleAvoidanceType = kNearAvoidance;
        break;
    case 1:
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS;
        p.obstacleAvoidanceType = kCoarseAvoidance;
        break;
    default:
        p.updateFlags = DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS;
        p.obstacleAvoidanceType = kCoarseAvoidance;
        break;
    }
    return p;
}

// Sums the way from the agent through the corners the crowd has looked up: from (0,0,0) by (3,0,0)
// to (3,0,4) it is 3 + 4 = 7. No corners counts as being there, 0. A last corner that is not the
// path's end gives -1, meaning the end is still too far to measure, so callers must test for a
// negative.
float NavigationWorld::Impl::VisibleDistanceToEnd(const dtCrowdAgent& ag) {
    if (ag.ncorners == 0) return 0.0f;
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
    float distance = dtVdist(ag.npos, ag.cornerVerts);
    for (int i = 1; i < ag.ncorners; ++i) distance += dtVdist(ag.cornerVerts + (i - 1) * 3, ag.cornerVerts + i * 3);
    return distance;
}

// A Detour crowd's capacity and largest radius are fixed when it is set up, so growing means
// making another. Slot numbers change and agents start again from rest.
void NavigationWorld::Impl::MakeCrowd(int capacity_, float radius) {
    // Agents keep their place and their destination through a new crowd.
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> positions;
    for (NavMeshAgent* agent : slots)
        if (agent) {
            agents.push_back(agent);
            const dtCrowdAgent* ag = crowd->getAgent(agent->m_Slot);
            // Taken from the crowd and not from the object, which may be elsewhere when
            // updatePosition is off. It must be copied before the reset below frees the old crowd.
            positions.push_back(FromDetour(ag->npos));
            agent->m_Slot = -1;
        }
    slots.assign(static_cast<size_t>(capacity_), nullptr);
    crowd.reset(dtAllocCrowd());
    capacity = capacity_;
    crowdRadius = radius;
    crowd->init(capacity, crowdRadius, mesh.get());
    // Starts from the first set and samples fewer velocities, for agents further away. A new crowd
    // has its own sets, so this is repeated for each.
    dtObstacleAvoidanceParams coarse = *crowd->getObstacleAvoidanceParams(kNearAvoidance);
    coarse.velBias = 0.5f;
    coarse.adaptiveDivs = 5;
    coarse.adaptiveRings = 2;
    coarse.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(kCoarseAvoidance, &coarse);
    for (size_t i = 0; i < agents.size(); ++i) Place(*agents[i], positions[i], false);
}

// Snaps the position to the mesh and takes a slot there, making or enlarging the crowd if need be.
// On false the agent has no slot, and putting it on the waiting list is left to the caller.
bool NavigationWorld::Impl::Place(NavMeshAgent& agent, Vector3 position, bool warnIfOff) {
    dtPolyRef ref = 0;
    Vector3 snapped;
    if (!Snap(position, std::max(kSnapAcross, agent.radius * 4), std::max(kSnapUpDown, agent.height * 2), ref,
              snapped)) {
        if (warnIfOff)
            Log::Warning("NavMeshAgent on \"{}\": not close enough to the navigation mesh to be placed; it waits "
                         "until a mesh reaches it",
                         agent.gameObject().name);
        return false;
    }
    // The crowd is made at the first agent, and again for one wider than it was set up for.
    if (!crowd || agent.radius > crowdRadius)
        MakeCrowd(std::max(capacity, kFirstCrowdCapacity), std::max(agent.radius, 0.5f));
    float at[3];
    ToDetour(snapped, at);
    dtCrowdAgentParams params = ParamsFor(agent, 0, 1.0f);
    int slot = crowd->addAgent(at, &params);
    if (slot < 0) {
        // A full crowd gives -1. Doubling, from 64 to 128 say, moves the others to new slots
        // before this one is added.
        MakeCrowd(capacity * 2, crowdRadius);
        slot = crowd->addAgent(at, &params);
    }
    if (slot < 0) return false;
    agent.m_Slot = slot;
    agent.m_ToldOffMesh = false;
    slots[static_cast<size_t>(slot)] = &agent;
    if (agent.updatePosition) agent.transform().SetPosition(snapped);
    agent.m_StepScale = 1.0f;
    // A destination set earlier survives the new placing, but its request belonged to the old slot
    // and has to be made again.
    if (agent.m_WantsPath && !agent.m_Arrived) Queue(agent);
    return true;
}

// Harmless for an agent without a slot. The entry is cleared because the crowd may give the same
// number to the next agent.
void NavigationWorld::Impl::Unplace(NavMeshAgent& agent) {
    if (agent.m_Slot < 0) return;
    crowd->removeAgent(agent.m_Slot);
    slots[static_cast<size_t>(agent.m_Slot)] = nullptr;
    agent.m_Slot = -1;
}

// The flag mirrors being in the list, so an agent is in it at most once. A newer destination just
// overwrites the agent's target and keeps its turn.
void NavigationWorld::Impl::Queue(NavMeshAgent& agent) {
    if (agent.m_RequestQueued) return;
    agent.m_RequestQueued = true;
    requests.push_back(&agent);
}

// Keeps the order of the others. It has to run before an agent goes away, as the list holds plain
// pointers.
void NavigationWorld::Impl::Unqueue(NavMeshAgent& agent) {
    if (!agent.m_RequestQueued) return;
    agent.m_RequestQueued = false;
    requests.erase(std::remove(requests.begin(), requests.end(), &agent), requests.end());
}

// Clears the flag but leaves the list alone, since FixedStep is walking it and drops the entry
// itself.
void NavigationWorld::Impl::HandOver(NavMeshAgent& agent) {
    agent.m_RequestQueued = false;
    // The wish stays in m_WantsPath, so Place queues it again once the agent has a slot.
    if (agent.m_Slot < 0) return;
    // A destination snapped on a mesh since replaced (loaded, baked or re-baked in part) is snapped again.
    if (agent.m_TargetMesh != meshVersion) {
        dtPolyRef ref = 0;
        if (!Snap(agent.m_Destination, std::max(kSnapAcross, agent.radius * 4),
                  std::max(kSnapUpDown, agent.height * 2), ref, agent.m_Target)) {
            // The new mesh has no ground near the destination, so it is given up and the crowd
            // stops steering toward it.
            agent.m_WantsPath = agent.m_PathKnown = false;
            crowd->resetMoveTarget(agent.m_Slot);
            return;
        }
        agent.m_TargetRef = ref;
        agent.m_TargetMesh = meshVersion;
    }
    float target[3];
    ToDetour(agent.m_Target, target);
    crowd->requestMoveTarget(agent.m_Slot, static_cast<dtPolyRef>(agent.m_TargetRef), target);
}

// m_World is set even for an agent that has to wait: it stands for being enabled, while m_Slot
// tells whether it is on the mesh. Without a mesh it waits with no warning.
void NavigationWorld::Add(NavMeshAgent& agent) {
    agent.m_World = this;
    if (!m_Impl->mesh || !m_Impl->Place(agent, agent.transform().position(), true)) m_Impl->waiting.push_back(&agent);
}

// Takes the agent out of each place that holds a pointer to it: requests, slots and the waiting
// list.
void NavigationWorld::Remove(NavMeshAgent& agent) {
    m_Impl->Unqueue(agent);
    m_Impl->Unplace(agent);
    auto& waiting = m_Impl->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &agent), waiting.end());
    agent.m_World = nullptr;
}

bool NavigationWorld::RequestPath(NavMeshAgent& agent, Vector3 target) {
    if (agent.m_Slot < 0) {
        // Once until it is placed: callers often set a destination every step.
        if (!agent.m_ToldOffMesh)
            Log::Error("SetDestination on \"{}\": the agent is not on a navigation mesh (none is near it); it moves "
                       "once one is",
                       agent.gameObject().name);
        agent.m_ToldOffMesh = true;
        return false;
    }
    dtPolyRef ref = 0;
    Vector3 snapped;
    // Fails before a field is changed, so an agent sent to an unreachable spot keeps the
    // destination it had.
    if (!m_Impl->Snap(target, std::max(kSnapAcross, agent.radius * 4), std::max(kSnapUpDown, agent.height * 2), ref,
                      snapped))
        return false;
    // The point as given is kept beside the snapped one, so that it can be snapped afresh on a
    // later mesh.
    agent.m_Destination = target;
    agent.m_Target = snapped;
    agent.m_TargetRef = ref;
    agent.m_TargetMesh = m_Impl->meshVersion;
    // An agent under way keeps its old path while the new one is planned, so it still counts as
    // having one. One starting out has none until the crowd reports it.
    if (!agent.m_WantsPath || agent.m_Arrived) agent.m_PathKnown = false;
    agent.m_WantsPath = true;
    agent.m_Arrived = false;
    m_Impl->Queue(agent);
    return true;
}

void NavigationWorld::ResetPath(NavMeshAgent& agent) {
    m_Impl->Unqueue(agent);
    agent.m_WantsPath = agent.m_Arrived = agent.m_PathKnown = false;
    if (agent.m_Slot >= 0) m_Impl->crowd->resetMoveTarget(agent.m_Slot);
}

// Snaps first, so a failure leaves the agent walking as before. Leaving the crowd and entering it
// again is what drops its speed, and the path is reset beforehand so that Place does not queue it
// anew.
bool NavigationWorld::Warp(NavMeshAgent& agent, Vector3 position) {
    dtPolyRef ref = 0;
    Vector3 snapped;
    if (!m_Impl->Snap(position, std::max(kSnapAcross, agent.radius * 4), std::max(kSnapUpDown, agent.height * 2), ref,
                      snapped))
        return false;
    ResetPath(agent);
    m_Impl->Unplace(agent);
    auto& waiting = m_Impl->waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &agent), waiting.end());
    if (!m_Impl->Place(agent, snapped, false)) return false;
    if (agent.updatePosition) agent.transform().SetPosition(snapped);
    return true;
}

float NavigationWorld::RemainingDistance(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    if (!agent.m_WantsPath || !ag) return 0.0f;
    if (agent.m_Arrived) return dtVdist(ag->npos, ag->corridor.getTarget());
    if (!agent.m_PathKnown) return std::numeric_limits<float>::infinity();
    float corners[kMostCorners * 3];
    unsigned char flags[kMostCorners];
    dtPolyRef refs[kMostCorners];
    int count = 0;
    m_Impl->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                    ag->corridor.getPathCount(), corners, flags, refs, &count, kMostCorners);
    float distance = 0;
    // The first point is the agent's own position, so the sum starts with the second; fewer than
    // two points give 0. At most kMostCorners points are measured.
    for (int i = 1; i < count; ++i) distance += dtVdist(corners + (i - 1) * 3, corners + i * 3);
    return distance;
}

bool NavigationWorld::HasPath(const NavMeshAgent& agent) const {
    return agent.m_WantsPath && !agent.m_Arrived && agent.m_PathKnown && m_Impl->Of(agent);
}

// A destination can wait in two places: in the queue here, or inside the crowd while it plans.
bool NavigationWorld::PathPending(const NavMeshAgent& agent) const {
    if (agent.m_RequestQueued) return true;
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

Vector3 NavigationWorld::Velocity(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    // Undoes the scaling of agents moved every few steps: a crowd speed of 14 at a scale of 4 is
    // reported as 3.5.
    return ag ? FromDetour(ag->vel) * (1.0f / agent.m_StepScale) : Vector3{};
}

Vector3 NavigationWorld::PathEnd(const NavMeshAgent& agent) const {
    const dtCrowdAgent* ag = m_Impl->Of(agent);
    if (!ag || !agent.m_WantsPath) return agent.transform().position();
    // The corridor's target is where the planned path really ends. Before there is a path, the
    // snapped destination stands in for it.
    return agent.m_PathKnown ? FromDetour(ag->corridor.getTarget()) : agent.m_Target;
}

// The order matters: parameters and destinations go in before the update so that it acts on them
// in this step, and objects are moved after it, from the new positions.
void NavigationWorld::FixedStep(float dt) {
    Impl& impl = *m_Impl;
    if (!impl.crowd || dt <= 0) return;
    // Without a focus, agents are treated as near and requests have no limit.
    const bool tiered = static_cast<bool>(impl.focus);
    const Vector3 focus = tiered ? impl.focus->position() : Vector3{};
    const float near2 = tiers.nearDistance * tiers.nearDistance, far2 = tiers.farDistance * tiers.farDistance;
    const int middleInterval = std::max(1, tiers.middleInterval), farInterval = std::max(1, tiers.farInterval);
    impl.neighbourRangeRadii = std::max(neighbourRangeRadii, 0.5f);
    impl.skipped.clear();

    // Each agent's treatment this step, and its fields handed to the crowd.
    for (size_t i = 0; i < impl.slots.size(); ++i) {
        NavMeshAgent* agent = impl.slots[i];
        if (!agent) continue;
        dtCrowdAgent* ag = impl.crowd->getEditableAgent(static_cast<int>(i));
        int tier = 0;
        if (tiered) {
            // Measured across the ground only, so height above or below the focus does not lower
            // the treatment.
            const float dx = ag->npos[0] - focus.x, dz = ag->npos[2] - focus.z;
            const float d2 = dx * dx + dz * dz;
            tier = d2 < near2 ? 0 : d2 < far2 ? 1 : 2;
        }
        agent->m_Tier = tier;
        float scale = 1.0f;
        const int interval = tier == 0 ? 1 : tier == 1 ? middleInterval : farInterval;
        if (interval > 1) {
            // Adding the slot number spreads the work: at an interval of 4, slot 0 moves on step
            // 0, slot 3 on step 1, slot 2 on step 2 and slot 1 on step 3.
            if ((impl.steps + i) % static_cast<unsigned>(interval) != 0) {
                // The crowd passes over inactive agents, so this one stands still in the update
                // and the others do not steer around it. It is made active again right afterwards,
                // as addAgent would take the slot for a free one.
                ag->active = false;
                impl.skipped.push_back(static_cast<int>(i));
                continue;
            }
            scale = static_cast<float>(interval);
        }
        dtCrowdAgentParams params = impl.ParamsFor(*agent, tier, scale);
        // Brake so as to come to rest at the stopping distance.
        if (agent->autoBraking && agent->stoppingDistance > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            const float toEnd = Impl::VisibleDistanceToEnd(*ag);
            if (toEnd >= 0) {
                const float room = std::max(0.0f, toEnd - agent->stoppingDistance);
                // The speed from which the agent can just stop in the room left. With an
                // acceleration of 8, a stopping distance of 2 and 2.25 to go, the room is 0.25 and
                // the limit is 2 per second.
                params.maxSpeed = std::min(params.maxSpeed, std::sqrt(2.0f * agent->acceleration * room) * scale);
            }
        }
        // Set only when the agent moves, so that between moves Velocity still divides by the scale
        // its speed was made with.
        agent->m_StepScale = scale;
        params.userData = agent;
        if (std::memcmp(&params, &ag->params, sizeof params) != 0)
            impl.crowd->updateAgentParameters(static_cast<int>(i), &params);
    }

    // New destinations: near agents' at once, the others' a few a step, oldest first.
    int budget = tiered ? tiers.pathRequestsPerStep : std::numeric_limits<int>::max();
    auto& requests = impl.requests;
    size_t kept = 0;
    for (size_t i = 0; i < requests.size(); ++i) {
        NavMeshAgent* agent = requests[i];
        // Near agents do not use up the budget. With a budget of 2 and five far requests, two are
        // handed over and three keep their turn for the next step.
        if (agent->m_Tier == 0 || budget > 0) {
            if (agent->m_Tier != 0) --budget;
            impl.HandOver(*agent);
        } else {
            requests[kept++] = agent;
        }
    }
    requests.resize(kept);

    impl.crowd->update(dt, nullptr);
    for (int i : impl.skipped) impl.crowd->getEditableAgent(i)->active = true;

    // Objects follow their agents; agents at their path's end stop there.
    size_t skip = 0;
    for (size_t i = 0; i < impl.slots.size(); ++i) {
        NavMeshAgent* agent = impl.slots[i];
        if (!agent) continue;
        // The skipped slots were noted in rising order, so one cursor running alongside is enough
        // to find them.
        if (skip < impl.skipped.size() && impl.skipped[skip] == static_cast<int>(i)) {
            ++skip;
            continue;
        }
        dtCrowdAgent* ag = impl.crowd->getEditableAgent(static_cast<int>(i));
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            agent->m_PathKnown = true;
            const float toEnd = Impl::VisibleDistanceToEnd(*ag);
            // There, or held just short of it by the agents around (which push each other apart).
            const bool there = toEnd >= 0 && toEnd <= std::max(agent->stoppingDistance, kArrivalTolerance);
            // The agent's crowd speed is scaled, so the limit is too. At a speed of 3.5 it counts
            // as held below 0.175 per second.
            const bool held = toEnd >= 0 && toEnd <= agent->radius &&
                              dtVlen(ag->vel) < kHeldSpeed * agent->speed * agent->m_StepScale;
            // With a newer destination still queued, the end reached is that of the old path and
            // must not count as arriving.
            if ((there || held) && !agent->m_RequestQueued) {
                agent->m_Arrived = true;
                impl.crowd->resetMoveTarget(static_cast<int>(i));
            }
        }
        // Objects that stand still are left alone, so that the physics world has nothing of theirs to move.
        Transform& transform = agent->transform();
        const Vector3 position = FromDetour(ag->npos);
        if (agent->updatePosition && !(transform.position() == position)) transform.SetPosition(position);
        if (agent->updateRotation) {
            const Vector3 flat{ag->vel[0], 0, ag->vel[2]};
            // The vertical part is left out so that slopes do not tilt the object. Below a speed
            // of 0.01 the direction means little and the object keeps its facing.
            if (flat.sqrMagnitude() > 1e-4f) {
                const Quaternion current = transform.rotation();
                const Quaternion turned = Quaternion::RotateTowards(current, Quaternion::LookRotation(flat),
                                                                    agent->angularSpeed * dt * agent->m_StepScale);
                // A quaternion and its negative are the same rotation, hence the absolute value;
                // close to 1 means there was nothing to turn.
                if (std::abs(Quaternion::Dot(current, turned)) < 1.0f - 1e-7f) transform.SetRotation(turned);
            }
        }
    }
    // Moves the staggering on, so that other slots have their turn in the next step.
    ++impl.steps;
}

}  // namespace engine
