// The Armory's gallery of the undead: each kind stands along the back wall held in its "Pose", still from frame to
// frame, solid to walk into and to shoot (flesh), and the player turning round from the start sees them.
// TARROW_TEST_SCREENSHOTS=<folder> keeps the picture there as ArmoryGallery.png.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>

#include "engine/anim/Anim.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/weapons/ArmoryFixture.h"
#include "support/GlTestContext.h"
#include "support/RenderTestSupport.h"

namespace {

using namespace engine;

const char* const kKinds[] = {"Walker", "Runner", "Grabber", "Beast", "Crawler"};

class ArmoryGalleryTest : public testing_support::ArmoryTest {};

TEST_F(ArmoryGalleryTest, EachUndeadStandsInItsPoseStillAndSolid) {
    EnterArmory("Spot Gallery");
    if (HasFatalFailure()) return;
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        GameObject* stand = world.Find(std::string("Gallery ") + kind);
        ASSERT_NE(stand, nullptr);
        auto* animator = stand->GetComponentInChildren<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Pose")) << "held in its pose, not walking";
        Transform* head = nullptr;
        for (Transform* t : stand->GetComponentsInChildren<Transform>())
            if (t->gameObject().name == "Head" && !t->gameObject().GetComponent<Renderer>()) head = t;
        ASSERT_NE(head, nullptr);
        const Vector3 before = head->position();
        Seconds(0.5f);
        EXPECT_LT((head->position() - before).magnitude(), 1e-3f) << "a still pose";
        EXPECT_NE(stand->GetComponent<Collider>(), nullptr);
        EXPECT_NE(stand->GetComponent<Tarrow::Core::Surface::SurfaceIdentifier>(), nullptr);
    }
}

TEST_F(ArmoryGalleryTest, ThePlayerTurningRoundSeesThem) {
    std::string why;
    if (!testing_support::GlTestContext::Acquire(why)) GTEST_SKIP() << "No OpenGL 3.3 context to render with: " << why;
    std::string error;
    std::unique_ptr<RenderSystem> renderer = RenderSystem::Create(error);
    if (!renderer) GTEST_SKIP() << "The renderer cannot start: " << error;
    EnterArmory("Spot Gallery");
    if (HasFatalFailure()) return;
    const FrameImage picture = renderer->RenderToImage(world, 512, 288);
    if (const char* folder = std::getenv("TARROW_TEST_SCREENSHOTS"); folder && *folder)
        stbi_write_png((std::string(folder) + "/ArmoryGallery.png").c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4);
    // The back wall behind them is plain grey concrete; the undead are greener, redder or bluer than it, and fill
    // much of the middle of the view.
    const Color wall = testing_support::RegionMean(picture, 0, 0, 512, 40);
    int differing = 0, all = 0;
    for (int y = 80; y < 220; ++y)
        for (int x = 80; x < 432; ++x, ++all) {
            const Color c = testing_support::PixelAt(picture, x, y);
            differing += std::fabs(c.r - wall.r) + std::fabs(c.g - wall.g) + std::fabs(c.b - wall.b) > 0.12f;
        }
    EXPECT_GT(static_cast<float>(differing) / static_cast<float>(all), 0.1f);
}

}  // namespace
