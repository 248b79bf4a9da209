// The crowd's savings on agents far from the focus leave the agents near it exactly as they are without a
// focus, and still bring the far ones where they are going, at their speed.
#include <gtest/gtest.h>

#include <memory>

#include "nav/NavFixture.h"

namespace nav_test {
namespace {

struct CrowdRun {
    std::vector<std::vector<Vector3>> nearPositions;  // per frame, per near agent
    std::vector<float> farArrivalSeconds;
    std::vector<float> farTopSpeeds;
};

// Near the origin, a knot of agents crossing each other (so they avoid each other); 60+ m away, agents walking
// a long way. With `focused`, the focus stands at the origin.
CrowdRun Simulate(bool focused) {
    World world;
    world.time().fixedDeltaTime = 1.0f / 60.0f;
    auto box = [&](const char* name, Vector3 centre, Vector3 size) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().SetPosition(centre);
        o->AddComponent<BoxCollider>()->size = size;
    };
    box("Ground", {40, -0.5f, 0}, {130, 1, 40});
    box("Pillar", {0, 1, 3}, {1, 2, 1});
    box("Far Pillar", {75, 1, 0}, {1, 2, 6});
    NavigationWorld& navigation = world.GetSubsystem<NavigationWorld>();
    NavMeshBuildSettings settings;
    settings.tileSize = 64;
    EXPECT_TRUE(navigation.Bake(settings));
    GameObject* focus = world.CreateGameObject("Player");
    if (focused) navigation.SetFocus(&focus->transform());

    auto agent = [&](Vector3 at) {
        GameObject* o = world.CreateGameObject("Agent");
        o->transform().SetPosition(at);
        auto* a = o->AddComponent<NavMeshAgent>();
        a->speed = 4.0f;
        return a;
    };
    std::vector<NavMeshAgent*> nearAgents, farAgents;
    for (int i = 0; i < 8; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / 8.0f;
        nearAgents.push_back(agent({6 * std::cos(angle), 0, 6 * std::sin(angle)}));
    }
    for (int i = 0; i < 6; ++i) farAgents.push_back(agent({62, 0, -12.0f + 4.0f * static_cast<float>(i)}));
    world.Step(1.0f / 60.0f);
    for (size_t i = 0; i < nearAgents.size(); ++i) {
        const Vector3 from = nearAgents[i]->transform().position();
        EXPECT_TRUE(nearAgents[i]->SetDestination({-from.x, 0, -from.z}));
    }
    for (NavMeshAgent* a : farAgents) EXPECT_TRUE(a->SetDestination(a->transform().position() + Vector3{40, 0, 0}));

    CrowdRun run;
    run.farArrivalSeconds.assign(farAgents.size(), -1);
    run.farTopSpeeds.assign(farAgents.size(), 0);
    for (int frame = 1; frame <= 900; ++frame) {
        world.Step(1.0f / 60.0f);
        std::vector<Vector3> positions;
        for (NavMeshAgent* a : nearAgents) positions.push_back(a->transform().position());
        run.nearPositions.push_back(positions);
        for (size_t i = 0; i < farAgents.size(); ++i) {
            run.farTopSpeeds[i] = std::max(run.farTopSpeeds[i], farAgents[i]->velocity().magnitude());
            if (run.farArrivalSeconds[i] < 0 && !farAgents[i]->hasPath() && !farAgents[i]->pathPending())
                run.farArrivalSeconds[i] = static_cast<float>(frame) / 60.0f;
        }
    }
    return run;
}

TEST(CrowdTiers, AgentsNearTheFocusMoveExactlyAsWithoutOne) {
    const CrowdRun plain = Simulate(false);
    const CrowdRun tiered = Simulate(true);
    ASSERT_EQ(plain.nearPositions.size(), tiered.nearPositions.size());
    for (size_t frame = 0; frame < plain.nearPositions.size(); ++frame)
        for (size_t i = 0; i < plain.nearPositions[frame].size(); ++i)
            ASSERT_EQ(plain.nearPositions[frame][i], tiered.nearPositions[frame][i])
                << "agent " << i << " at frame " << frame;
    // And they did cross: each ended across the knot from where it began.
    EXPECT_GT(Vector3::Distance(plain.nearPositions.front()[0], plain.nearPositions.back()[0]), 10.0f);
}

TEST(CrowdTiers, FarAgentsStillArriveAtTheirSpeed) {
    const CrowdRun plain = Simulate(false);
    const CrowdRun tiered = Simulate(true);
    for (size_t i = 0; i < plain.farArrivalSeconds.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(plain.farArrivalSeconds[i], 0);
        ASSERT_GT(tiered.farArrivalSeconds[i], 0);
        // 40 m at 4 m/s takes at least 10 s; moved every few steps they are no slower than moved every step
        // (give or take a few of those steps).
        EXPECT_GE(tiered.farArrivalSeconds[i], 10.0f);
        EXPECT_LE(tiered.farArrivalSeconds[i], plain.farArrivalSeconds[i] + 0.2f);
        EXPECT_NEAR(tiered.farTopSpeeds[i], 4.0f, 0.3f) << "velocity reads per second, not per far step";
    }
}

}  // namespace
}  // namespace nav_test

namespace nav_test {
namespace {

class CrowdRequests : public NavTest {};

TEST_F(CrowdRequests, NewPathsOfAgentsAwayFromTheFocusAreSpreadOverSteps) {
    world.time().fixedDeltaTime = 1.0f / 60.0f;
    Box("Ground", {30, -0.5f, 0}, {100, 1, 30});
    ASSERT_TRUE(navigation().Bake());
    GameObject* focus = Make("Player");
    navigation().SetFocus(&focus->transform());
    navigation().tiers.pathRequestsPerStep = 10;
    std::vector<NavMeshAgent*> away, close;
    for (int i = 0; i < 40; ++i)
        away.push_back(Agent("Away", {50.0f + static_cast<float>(i % 10), 0, -6.0f + static_cast<float>(i / 10) * 3}));
    for (int i = 0; i < 5; ++i) close.push_back(Agent("Close", {2.0f * static_cast<float>(i), 0, 4}));
    Step();
    for (NavMeshAgent* a : away) ASSERT_TRUE(a->SetDestination(a->transform().position() + Vector3{0, 0, 5}));
    for (NavMeshAgent* a : close) ASSERT_TRUE(a->SetDestination(a->transform().position() + Vector3{0, 0, -5}));
    auto pending = [](const std::vector<NavMeshAgent*>& agents) {
        return std::count_if(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->pathPending(); });
    };
    world.GetSubsystem<NavigationWorld>().FixedStep(1.0f / 60.0f);
    EXPECT_EQ(pending(close), 0) << "near the focus, paths are planned at once";
    // Ten handed to the crowd a step (and planned when they next move, every few steps out there).
    EXPECT_GE(pending(away), 30);
    for (int i = 0; i < 3; ++i) world.GetSubsystem<NavigationWorld>().FixedStep(1.0f / 60.0f);
    EXPECT_GT(pending(away), 0);
    for (int i = 0; i < 8; ++i) world.GetSubsystem<NavigationWorld>().FixedStep(1.0f / 60.0f);
    EXPECT_EQ(pending(away), 0);
}

TEST_F(CrowdRequests, AStoppedAgentBrakesAndKeepsItsPath) {
    world.time().fixedDeltaTime = 1.0f / 60.0f;
    Ground();
    ASSERT_TRUE(navigation().Bake());
    NavMeshAgent* agent = Agent("Walker", {-15, 0, 0});
    Step();
    ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
    Frames(60);
    ASSERT_GT(agent->velocity().magnitude(), 3.0f);
    agent->isStopped = true;
    Frames(60);
    EXPECT_LT(agent->velocity().magnitude(), 0.01f);
    EXPECT_TRUE(agent->hasPath());
    const Vector3 held = agent->transform().position();
    Frames(30);
    EXPECT_LT(Flat(agent->transform().position(), held), 0.01f);
    agent->isStopped = false;
    ASSERT_TRUE(StepUntil([&] { return !agent->hasPath(); }, 15.0f));
    EXPECT_LT(Flat(agent->transform().position(), {15, 0, 0}), 0.3f);
}

}  // namespace
}  // namespace nav_test
