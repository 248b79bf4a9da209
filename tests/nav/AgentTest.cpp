// Agents walk to their destinations around what stands in the way, stop where they are told, report their path
// as it goes, stop when disabled, and jump when warped.
#include <gtest/gtest.h>

#include <limits>

#include "nav/NavFixture.h"

namespace nav_test {
namespace {

// A wall across the straight line from (0, 0, -8) to (0, 0, 8): agents have to go round its ends.
class WalledGround : public NavTest {
protected:
    // The box is given by centre and size, so the wall covers x from -6 to 6 and z from -0.5 to
    // 0.5 and stands on the ground. Baking comes last, as the mesh has to be cut around what is
    // already there.
    void SetUp() override {
        Ground();
        Box("Wall", {0, 1, 0}, {12, 2, 1});
        ASSERT_TRUE(navigation().Bake());
    }
    // Half the wall's size in x and z, with height left out. It tests the agent's centre, and a
    // point exactly on a face does not count as inside.
    static bool InsideWall(Vector3 p) { return std::abs(p.x) < 6.0f && std::abs(p.z) < 0.5f; }
};

struct StopCase {
    const char* name;
    float stoppingDistance;
    bool autoBraking;
};
// Lets the test framework print a case by its name when it reports on it, instead of as raw bytes.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class AgentStops : public WalledGround, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AgentStops, ReachesTheDestinationAroundTheWallAndStopsWithinItsStoppingDistance) {
    const StopCase& c = GetParam();
    NavMeshAgent* agent = Agent("Walker", {0, 0, -8});
    agent->stoppingDistance = c.stoppingDistance;
    agent->autoBraking = c.autoBraking;
    Step();
    const Vector3 goal{0, 0, 8};
    ASSERT_TRUE(agent->SetDestination(goal));
    bool throughWall = false;
    // The condition also watches the route: once the agent has been seen inside the wall, the flag
    // stays set, even if it has left again by the time it arrives.
    const bool arrived = StepUntil(
        [&] {
            throughWall = throughWall || InsideWall(agent->transform().position());
            // A path still being planned also reads as no path, with the agent standing still.
            // Without the pending check, the wait could end before the agent had set off.
            return !agent->pathPending() && !agent->hasPath() && agent->velocity().magnitude() < 0.05f;
        },
        20.0f);
    ASSERT_TRUE(arrived) << "still at " << agent->transform().position().x << ", " << agent->transform().position().z;
    EXPECT_FALSE(throughWall);
    const float left = Flat(agent->transform().position(), goal);
    EXPECT_LE(left, c.stoppingDistance + 0.15f);
    // Braking, it comes to rest at the stopping distance; without, it brakes only once there, and runs on a little.
    if (c.stoppingDistance > 0 && c.autoBraking) {
        // With a stopping distance of 2 and braking, the agent therefore ends between 1.7 and 2.15
        // from the goal.
        EXPECT_GE(left, c.stoppingDistance - 0.3f);
    }
    // It stays where it stopped.
    const Vector3 stopped = agent->transform().position();
    Frames(30);
    EXPECT_LT(Flat(agent->transform().position(), stopped), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Agents, AgentStops,
                         ::testing::Values(StopCase{"at_the_point", 0.0f, true},
                                           StopCase{"short_of_it_braking", 2.0f, true},
                                           StopCase{"short_of_it_without_braking", 2.0f, false}));

TEST_F(WalledGround, RemainingDistanceAndHasPathFollowThePathsLife) {
    NavMeshAgent* agent = Agent("Walker", {0, 0, -8});
    Step();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);

    const Vector3 goal{0, 0, 8};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_FALSE(agent->hasPath());
    // Until the path is planned its length is unknown. Infinity keeps a test such as "remaining
    // less than stopping distance" from taking a new order for an arrival.
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());

    Step();
    ASSERT_FALSE(agent->pathPending());
    ASSERT_TRUE(agent->hasPath());
    NavMeshPath planned;
    // Planned from where the agent is now, since the step that gave it its path may already have
    // moved it.
    ASSERT_TRUE(NavMesh::CalculatePath(agent->transform().position(), goal, NavMesh::AllAreas, planned));
    float length = 0;
    for (size_t i = 1; i < planned.corners.size(); ++i)
        length += Vector3::Distance(planned.corners[i - 1], planned.corners[i]);
    // The straight line is 16. Round the wall's corners at x = 6 it is about 2 × 9.6 + 1 = 20.2,
    // before the agent's own radius is added.
    EXPECT_GT(length, 16.5f) << "the way round the wall is longer than the straight line";
    EXPECT_NEAR(agent->remainingDistance(), length, 0.5f);

    float previous = agent->remainingDistance();
    int frames = 0;
    // The frame limit keeps an agent that does not arrive from hanging the test; the check after
    // the loop then fails.
    while (agent->hasPath() && frames++ < 1200) {
        Step();
        // The step may just have ended the path, and then there is no distance along it to
        // compare.
        if (agent->hasPath()) {
            EXPECT_LE(agent->remainingDistance(), previous + 0.05f) << "frame " << frames;
            previous = agent->remainingDistance();
        }
    }
    EXPECT_FALSE(agent->hasPath());
    EXPECT_LT(agent->remainingDistance(), 0.1f);
    // On arrival a small remainder is allowed; resetting the path brings it to exactly 0.
    agent->ResetPath();
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST_F(NavTest, AnUnreachableDestinationEndsAtTheClosestReachablePoint) {
    Ground();
    // A closed room: its floor is mesh, but no way leads in.
    Box("Room North", {10, 1, 14}, {8, 2, 0.5f});
    // Each wall is 8 long and stands 4 from the middle at (10, 10), so the walls meet at the
    // corners and leave no gap.
    Box("Room South", {10, 1, 6}, {8, 2, 0.5f});
    Box("Room East", {14, 1, 10}, {0.5f, 2, 8});
    Box("Room West", {6, 1, 10}, {0.5f, 2, 8});
    ASSERT_TRUE(navigation().Bake());
    const Vector3 inside{10, 0, 10};
    NavMeshPath path;
    // Planning succeeds even though the goal cannot be reached. It is the status that tells a
    // partial path from a complete one.
    ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, -10}, inside, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);

    NavMeshAgent* agent = Agent("Walker", {-10, 0, -10});
    Step();
    ASSERT_TRUE(agent->SetDestination(inside));
    ASSERT_TRUE(StepUntil([&] { return !agent->pathPending() && !agent->hasPath(); }, 20.0f))
        << agent->transform().position().x << ", " << agent->transform().position().z << " pending "
        << agent->pathPending() << " remaining " << agent->remainingDistance() << " end " << agent->pathEndPosition().x
        << ", " << agent->pathEndPosition().z;
    const Vector3 end = agent->transform().position();
    // Outside the room, beside its wall (the walls stand 4 from its middle; the agent keeps its radius off them).
    EXPECT_TRUE(std::abs(end.x - 10) > 4.5f || std::abs(end.z - 10) > 4.5f) << end.x << ", " << end.z;
    EXPECT_LT(Flat(end, inside), 6.0f);
    // The agent ends where the planned partial path ends, so planner and agent agree on what the
    // closest point is.
    EXPECT_LT(Flat(end, path.corners.back()), 0.5f);
}

TEST_F(WalledGround, DisablingStopsTheAgentAndForgetsItsPath) {
    NavMeshAgent* agent = Agent("Walker", {-8, 0, -8});
    Step();
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    // Long enough to get up to speed, so that disabling has a movement to stop.
    Frames(40);
    ASSERT_GT(agent->velocity().magnitude(), 1.0f);
    agent->SetEnabled(false);
    const Vector3 stopped = agent->transform().position();
    Frames(30);
    // Exact equality, as nothing may move a disabled agent. After enabling, a little slack is
    // allowed below.
    EXPECT_EQ(agent->transform().position(), stopped);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->velocity(), Vector3{});

    agent->SetEnabled(true);
    Frames(30);
    EXPECT_FALSE(agent->hasPath()) << "an enabled agent starts without a path";
    EXPECT_LT(Flat(agent->transform().position(), stopped), 0.05f);
    EXPECT_TRUE(agent->SetDestination({8, 0, -8}));
}

TEST_F(WalledGround, WarpMovesAtOnceWithoutSliding) {
    NavMeshAgent* agent = Agent("Walker", {-8, 0, -8});
    Step();
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    Frames(40);
    ASSERT_GT(agent->velocity().magnitude(), 1.0f);

    const Vector3 there{5, 0, 8};
    ASSERT_TRUE(agent->Warp(there + Vector3{0, 0.6f, 0}));  // above the ground: snapped down onto it
    // On the mesh's surface, which lies within a voxel's height above the ground.
    EXPECT_LT(Flat(agent->transform().position(), there), 0.05f);
    EXPECT_NEAR(agent->transform().position().y, there.y, 0.15f);
    EXPECT_EQ(agent->velocity(), Vector3{});
    EXPECT_FALSE(agent->hasPath());
    // Speed or a destination left over from before the warp would carry the agent away during
    // these frames.
    Frames(30);
    EXPECT_LT(Flat(agent->transform().position(), there), 0.05f);
    EXPECT_FALSE(agent->Warp({100, 0, 100})) << "nowhere near the mesh";
}

TEST_F(WalledGround, AnAgentKeepsItsDestinationThroughANewMesh) {
    NavMeshAgent* agent = Agent("Walker", {0, 0, -8});
    Step();
    ASSERT_TRUE(agent->SetDestination({0, 0, 8}));
    Frames(30);
    NavMeshBuildSettings finer;
    finer.tileSize = 32;
    ASSERT_TRUE(navigation().Bake(finer));  // the polygons it was heading for are gone
    // No new destination is given after the bake, so the agent can arrive only by planning again
    // to the one it kept.
    ASSERT_TRUE(StepUntil([&] { return !agent->pathPending() && !agent->hasPath(); }, 20.0f));
    EXPECT_LT(Flat(agent->transform().position(), {0, 0, 8}), 0.3f);
}

TEST_F(NavTest, AnAgentOffTheMeshIsSnappedOntoItsNearestPolygon) {
    Ground(20);
    ASSERT_TRUE(navigation().Bake());
    NavMeshAgent* agent = Agent("Dropped", {3, 1.5f, 3});
    Step();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(Flat(agent->transform().position(), {3, 0, 3}), 0.05f);
    EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.15f);
    NavMeshAgent* far = Agent("Lost", {300, 0, 300});
    Step();
    EXPECT_FALSE(far->isOnNavMesh());
    LogCapture log;
    // Each call is refused, but the log counts one error, so a script that asks every frame does
    // not flood it.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(far->SetDestination({0, 0, 0}));
    EXPECT_EQ(log.Count("SetDestination on \"Lost\"", LogLevel::Error), 1) << "said once, not every call";
}

TEST_F(NavTest, AgentsWaitForTheMeshAndAvoidEachOther) {
    // Both are made before there is any ground. The small offsets in z keep them from meeting
    // exactly head-on.
    NavMeshAgent* a = Agent("A", {-6, 0, 0.1f});
    NavMeshAgent* b = Agent("B", {6, 0, -0.1f});
    Step();
    EXPECT_FALSE(a->isOnNavMesh());
    Ground();
    ASSERT_TRUE(navigation().Bake());
    // No step lies between the bake and this check: baking itself puts the waiting agents on the
    // mesh.
    ASSERT_TRUE(a->isOnNavMesh() && b->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-6, 0, 0}));
    // Any start value above their first distance of about 12 will do, as the loop takes the
    // minimum.
    float closest = 100;
    for (int frame = 0; frame < 300; ++frame) {
        Step();
        closest = std::min(closest, Flat(a->transform().position(), b->transform().position()));
    }
    // Two agents that touch are the sum of their radii apart; 0.15 of overlap is tolerated.
    EXPECT_GT(closest, a->radius + b->radius - 0.15f) << "they pass each other instead of through";
    EXPECT_LT(Flat(a->transform().position(), {6, 0, 0}), 0.3f);
    EXPECT_LT(Flat(b->transform().position(), {-6, 0, 0}), 0.3f);
}

}  // namespace
}  // namespace nav_test
