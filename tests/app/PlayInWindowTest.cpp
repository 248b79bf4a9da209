// The test range played in a window, through SDL's events as a player's keyboard, mouse and gamepad make them:
// the keys walk the player, the mouse turns him, a gamepad's stick walks him with the gamepad bindings, and
// the overlay follows his state.
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "app/WindowFixture.h"
#include "support/PngSize.h"
#include "support/RunTarrow.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Scene.h"
#include "game/core/input/InputManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/PlayerStatus.h"

namespace {

using Tarrow::Core::Input::InputManager;
using Tarrow::Core::Player::FirstPersonCharacterController;
using Tarrow::Core::Player::MotionState;

class PlayInWindow : public app_test::WindowTest {
protected:
    FirstPersonCharacterController* player = nullptr;

    bool Start(const char* bindings = nullptr) {
        engine::WindowSettings settings = Small();
        settings.width = 480;
        settings.height = 270;
        settings.captureMouse = true;
        settings.fixedFrameSeconds = 1.0f / 60.0f;  // game time by frames, however busy the machine
        if (!Open(settings)) return false;
        if (bindings) {
            engine::DataErrors errors;
            InputManager::UseBindings(dynamic_cast<Tarrow::Core::Input::InputBindings*>(
                world.GetSubsystem<engine::AssetStore>().LoadAsset(bindings, errors)));
            EXPECT_TRUE(InputManager::BindingsInUse()) << bindings;
        }
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        EXPECT_TRUE(scenes.Load("TestRange"));
        scenes.FinishPendingLoad();
        player = world.FindObjectOfType<FirstPersonCharacterController>();
        EXPECT_TRUE(player);
        window->overlay().AddSection("Player", Tarrow::Core::Player::DescribePlayerStatus);
        window->overlay().SetVisible(true);
        RunFor(0.5, [] {});  // the player lands and settles
        return player != nullptr;
    }

    bool OverlaySays(const std::string& fragment) const {
        for (const std::string& line : window->overlay().lastLines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(PlayInWindow, KeysWalkThePlayerAndTheMouseTurnsHim) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE) << "the game takes the mouse";
    const engine::Vector3 start = player->transform().position();
    const engine::Vector3 facing = player->transform().forward();
    // Pressed again every frame: should another window take the focus meanwhile (which lets every key go),
    // the next frame holds it again.
    bool walked = false;
    RunFor(1.0, [&] {
        PushKey(SDLK_w);
        walked = walked || player->State() == MotionState::Walking;
    });
    EXPECT_TRUE(walked);
    EXPECT_TRUE(OverlaySays("Walking at")) << window->overlay().lastLines().back();
    EXPECT_GT(player->transform().position().z - start.z, 1.5f) << "the player faces +z at the start";

    if (const char* folder = std::getenv("TARROW_TEST_SCREENSHOTS"); folder && *folder) {
        window->SetFrameDrawn([folder](int width, int height) {
            std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            stbi_flip_vertically_on_write(1);
            stbi_write_png((std::string(folder) + "/test-range.png").c_str(), width, height, 3, pixels.data(),
                           width * 3);
        });
        ASSERT_TRUE(window->RunFrame());
        window->SetFrameDrawn({});
    }

    PushKey(SDLK_w, KMOD_NONE, SDL_KEYUP);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window->windowID();
    motion.motion.xrel = 80;
    SDL_PushEvent(&motion);
    RunFor(0.5, [] {});
    const engine::Vector3 turned = player->transform().forward();
    EXPECT_GT(turned.x - facing.x, 0.05f) << "moving the mouse right turns the player to his right";
}

TEST_F(PlayInWindow, AGamepadStickWalksThePlayerWithTheGamepadBindings) {
    // SDL drops gamepad events while none of the process's windows has the focus, which another test's
    // window running beside this one may have taken.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(Start("data/InputBindingsGamepad.json"));
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    if (!stick) stick = SDL_JoystickOpen(device);
    ASSERT_TRUE(stick) << SDL_GetError();
    const engine::Vector3 start = player->transform().position();
    RunFor(1.0, [&] {
        // Up on SDL's stick is negative.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    });
    EXPECT_GT(player->transform().position().z - start.z, 1.5f);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
}

}  // namespace

namespace {

// The executable itself, windowed on the test's display: it runs its frames and quits cleanly, and what it was
// only given on the command line is not kept for the next run.
TEST_F(PlayInWindow, TheGameRunsInAWindowForTheFramesAskedAndExits) {
    const std::string prefs = (dir / "game-preferences.sqlite3").string();
    const std::filesystem::path picture = dir / "last-frame.png";
    const testing_support::CommandOutcome run = testing_support::RunTarrow(
        {"--scene", "TestRange", "--frames", "30", "--size", "400x240", "--prefs", prefs, "--screenshot", picture.string()});
    const std::string& output = run.output;
    ASSERT_NE(run.status, -1) << output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_NE(output.find("tarrow: ran 30 frames in a window"), std::string::npos) << output;
    EXPECT_NE(output.find("Window: 400x240"), std::string::npos) << output;
    // --screenshot keeps the last frame at the window's size.
    const testing_support::PngSize size = testing_support::ReadPngSize(picture);
    EXPECT_EQ(size.width, 400);
    EXPECT_EQ(size.height, 240);
    engine::Prefs::SetPath(prefs);
    EXPECT_FALSE(engine::Prefs::HasKey(engine::WindowSettings::kWidthKey));
}

}  // namespace
