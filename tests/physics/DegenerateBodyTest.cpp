// Bodies physics cannot simulate (zero scale on an axis, a place far outside the world or not finite) are left
// out with their colliders, with an error naming the object, while the rest of the world goes on.
#include <ostream>
#include <string>

#include "physics/PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

// One row of the table below. The test method runs once for each row; `spoil` makes the crate
// unusable and `why` is the text that the resulting error must hold.
struct DegenerateCase {
    const char* name;
    // Rows whose `spoil` asks the crate for its Rigidbody need false here, because before the body
    // is added there is none to call.
    bool beforeTheBody;               // spoiled before the body is added, else after a step with it
    void (*spoil)(GameObject& crate);  // the crate is "Crate" under "Cart", at (5, 3, 0)
    const char* why;                   // follows "Rigidbody on 'Cart/Crate': " in the error
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes, so it has to stay in the namespace of DegenerateCase.
void PrintTo(const DegenerateCase& c, std::ostream* out) { *out << c.name; }

class DegenerateBodies : public PhysicsTest, public ::testing::WithParamInterface<DegenerateCase> {
protected:
    GameObject* ball = nullptr;
    GameObject* crate = nullptr;

    // The floor's top is at y = 0.5 and it spans x from -10 to 10, so both the ball at x = 0 and
    // the crate at x = 5 would land on it. The ball is the healthy body that shows the world still
    // runs. The crate gets no body here, since each test decides when to add it.
    void SetUp() override {
        Box("Floor", {0, 0, 0}, {20, 1, 20});
        ball = Sphere("Ball", {0, 3, 0});
        Body(ball);
        GameObject* cart = Make("Cart");
        cart->transform().SetPosition({5, 3, 0});
        crate = Box("Crate", {5, 3, 0});
        // Keeps the crate's world place at (5, 3, 0) under the cart. The parent gives the error
        // its path 'Cart/Crate' and lets cases spoil the crate through the cart's transform.
        crate->transform().SetParent(&cart->transform(), true);
    }
    bool RayHitsCrate() {
        // Looks straight down the crate's column through all hits, not just the nearest, so the
        // floor or another collider in the way cannot hide the answer.
        for (const RaycastHit& hit : Physics::RaycastAll({5, 10, 0}, {0, -1, 0}))
            if (hit.gameObject() == crate) return true;
        return false;
    }
};

TEST_P(DegenerateBodies, AreLeftOutWithAnErrorWhileTheWorldGoesOn) {
    const DegenerateCase& c = GetParam();
    // Starts before the body exists, so an error raised while the body is added is counted along
    // with those raised in a step.
    LogCapture capture;
    if (c.beforeTheBody) c.spoil(*crate);
    Rigidbody* body = Body(crate);
    // In the later cases this step takes the crate in while it is still sound, so the spoiling has
    // to push out a body that is already simulated.
    PhysicsSteps(1);
    if (!c.beforeTheBody) c.spoil(*crate);
    // Enough steps for the slowest case, the flung crate: 1e7 units a second over 0.02 s is 200000
    // units a step, so from y = 3 it passes the limit of 1e6 on the fifth step, near y = 1000003.
    PhysicsSteps(10);
    // Taken only now, when the crate must already be out. Another 50 steps may not move it from
    // here.
    const Vector3 leftAt = crate->transform().position();
    PhysicsSteps(50);
    const Vector3 now = crate->transform().position();

    std::string log;
    for (const LogMessage& message : capture.messages()) log += message.text + "\n";
    // The expected text may stop before the end of the message, as several rows do, so only the
    // start of the reason has to match.
    EXPECT_EQ(capture.Count(std::string("Rigidbody on 'Cart/Crate': ") + c.why, LogLevel::Error), 1) << log;
    EXPECT_EQ(capture.Count("left out of the simulation", LogLevel::Error), 1) << "said once\n" << log;
    // Exact: the place may be endless, which Vector3's == does not compare.
    EXPECT_TRUE(now.x == leftAt.x && now.y == leftAt.y && now.z == leftAt.z) << "not simulated";
    // Velocity gained before the body was left out, by falling or by being flung, must not remain
    // readable on it.
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
    EXPECT_FALSE(RayHitsCrate()) << "its collider is out with it";
    // The floor's top at 0.5 plus the ball's radius of 0.5 gives 1. The 61 steps make 1.22 s,
    // ample for the fall of two units.
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.02f) << "the ball fell and rests on the floor";
}

// Each row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores. The scales and positions in the errors are world values: a cart scaled to (1, 1, 0)
// is reported for the crate although the crate's own scale is untouched.
INSTANTIATE_TEST_SUITE_P(
    Physics, DegenerateBodies,
    ::testing::Values(
        DegenerateCase{"zero_scale", true, [](GameObject& o) { o.transform().SetLocalScale({0, 1, 1}); },
                       "its scale (0, 1, 1) is zero on an axis; the body is left out of the simulation"},
        DegenerateCase{"parent_of_zero_scale", true,
                       [](GameObject& o) { o.transform().parent()->SetLocalScale({1, 1, 0}); },
                       "its scale (1, 1, 0) is zero on an axis"},
        DegenerateCase{"scale_beyond_a_float", true,
                       [](GameObject& o) {
                           // Each factor fits a float, but their product of 1e60 is beyond its
                           // largest value, about 3.4e38, so the world scale becomes infinite
                           // while both local scales stay finite.
                           o.transform().parent()->SetLocalScale({1e30f, 1, 1});
                           o.transform().SetLocalScale({1e30f, 1, 1});
                       },
                       "its scale (inf, 1, 1) is not finite"},
        DegenerateCase{"far_position", true, [](GameObject& o) { o.transform().SetPosition({2e6f, 0, 0}); },
                       "its position (2000000, 0, 0) is not within 1e+06 units of the origin"},
        DegenerateCase{"position_near_the_float_limit", true,
                       [](GameObject& o) { o.transform().SetPosition({0, 3e38f, 0}); },
                       "its position (0, 3e+38, 0) is not within"},
        DegenerateCase{"position_beyond_a_float", true,
                       [](GameObject& o) {
                           // The same through addition: 3e38 + 3e38 is more than a float holds, so
                           // only the world position is infinite.
                           o.transform().parent()->SetPosition({3e38f, 0, 0});
                           o.transform().SetLocalPosition({3e38f, 0, 0});
                       },
                       "its position (inf, 0, 0) is not within"},
        DegenerateCase{"scaled_to_zero_later", false, [](GameObject& o) { o.transform().SetLocalScale({1, 0, 1}); },
                       "its scale (1, 0, 1) is zero on an axis"},
        DegenerateCase{"transform_moved_far", false, [](GameObject& o) { o.transform().SetPosition({0, -5e6f, 0}); },
                       "its position (0, -5000000, 0) is not within"},
        DegenerateCase{"teleported_far", false,
                       [](GameObject& o) { o.GetComponent<Rigidbody>()->SetPosition({0, 0, 4e7f}); },
                       "its position (0, 0, 4e+07) is not within"},
        DegenerateCase{"moved_far", false,
                       [](GameObject& o) { o.GetComponent<Rigidbody>()->MovePosition({3e6f, 0, 0}); },
                       "its position (3000000, 0, 0) is not within"},
        DegenerateCase{"flung_out_of_the_world", false,
                       [](GameObject& o) { o.GetComponent<Rigidbody>()->SetVelocity({0, 1e7f, 0}); },
                       "the simulation carried it to (5, 10"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reuses the floor, ball and crate for tests that take no table row. They run through TEST_F and
// must not call GetParam(), which has no value here.
class LeftOutBodies : public DegenerateBodies {};

TEST_F(LeftOutBodies, ComeBackWhenTheirTransformIsUsable) {
    crate->transform().SetLocalScale({0, 0, 0});
    Rigidbody* body = Body(crate);
    PhysicsSteps(5);
    EXPECT_FALSE(RayHitsCrate());
    // Nothing is called on the body: the next step has to notice the mended transform by itself
    // and take body and collider back together.
    crate->transform().SetLocalScale({1, 1, 1});
    PhysicsSteps(1);
    EXPECT_TRUE(RayHitsCrate());
    EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), body);
    PhysicsSteps(60);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.05f) << "it fell onto the floor";
}

TEST_F(LeftOutBodies, WithoutTheBodyTheirCollidersAreStaticAgain) {
    // This scale is unusual but usable, so the far position set next is the only thing that keeps
    // the body out.
    crate->transform().SetLocalScale({1, 1, 0.5f});
    crate->transform().SetPosition({5, 3, 3e6f});
    Rigidbody* body = Body(crate);
    PhysicsSteps(1);
    crate->transform().SetPosition({5, 3, 0});
    body->SetEnabled(false);  // before the next sync: the body never comes back, its collider stays
    PhysicsSteps(10);
    EXPECT_TRUE(RayHitsCrate());
    EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    // Ten steps would have pulled a simulated body visibly below y = 3.
    EXPECT_EQ(crate->transform().position(), Vector3(5, 3, 0)) << "static: it does not fall";
}

}  // namespace
