/*
 * Plays an input script through a CameraController in a small world built in code and reports the
 * yaw and pitch it ends with. RunLookReplay loads the script and works out the frame count, sets
 * up the manager and the player, then steps the world frame by frame. In each step ReplayLook
 * passes the scripted input to the look, and the angles are read back from the transforms. A
 * return before the loop leaves m_Ok false.
 */
#include "game/core/player/CameraControllerReplay.h"

#include <memory>

#include "engine/data/Data.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/core/World.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/CameraController.h"
#include "game/core/player/ReplayFrames.h"

namespace Tarrow::Core::Player {
namespace {

using engine::Vector3;

// Brings an angle from 0 to 360 into the signed form used for pitch limits: 350 becomes -10, while
// 180 stays 180.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// Stands in for the character controller's part: initialises the look before the first frame and turns it first
// thing every frame, aiming while "Aim" is held.
class ReplayLook : public engine::Behaviour {
public:
    CameraController m_Look;
    engine::Transform* m_Camera = nullptr;
    std::shared_ptr<Input::Button> m_Aim;

    void Start() override {
        m_Aim = Input::InputManager::FindButton("Aim");
        // m_Camera is dereferenced here, so it must be set before Start runs. Control is switched
        // on afterwards, since UpdateRotation does nothing without it.
        m_Look.Init(transform(), *m_Camera);
        m_Look.SetControllable(true);
    }
    void Update() override { m_Look.UpdateRotation(Input::InputManager::GetButton(m_Aim)); }
    float yaw() const { return Signed(transform().localEulerAngles().y); }
    float pitch() const { return Signed(m_Camera->localEulerAngles().x); }
};

}  // namespace

LookReplayResult RunLookReplay(const LookReplayOptions& options) {
    LookReplayResult result;
    engine::World world;

    auto script = std::make_shared<engine::ScriptedInput>();
    if (!script->LoadFile(options.m_ScriptPath)) return result;  // the script has said why
    // The whole script and one frame past its last event.
    const std::optional<ReplayFrames> timing = ReplayFramesOf(*script, options.m_ScriptPath, options.m_FrameSeconds,
                                                              options.m_Frames, [](float) { return std::int64_t{2}; });
    if (!timing) return result;
    const float frameSeconds = timing->m_FrameSeconds;
    const std::int64_t frames = timing->m_Frames;
    world.GetSubsystem<engine::InputSubsystem>().AddSource(script);

    auto* settings = engine::Assets::Load<Managers::GameplaySettings>("data/GameplaySettings.json");
    auto* bindings = engine::Assets::Load<Input::InputBindings>("data/InputBindings.json");
    if (!settings || !bindings) return result;
    auto* manager = world.CreateGameObject("GameplayManager")->AddComponent<Managers::GameplayManager>();
    // The manager is filled before the player exists, so the settings and bindings are there when
    // the look first asks for them.
    manager->m_GameplaySettings = settings;
    manager->m_InputBindings = bindings;

    engine::GameObject* player = world.CreateGameObject("Player");
    engine::GameObject* head = world.CreateGameObject("Camera");
    head->transform().SetParent(&player->transform());
    head->transform().SetLocalPosition(Vector3(0, 1.6f, 0));
    // The player is inactive while the component is added, so Start cannot run until m_Camera has
    // been set.
    player->SetActive(false);
    auto* replay = player->AddComponent<ReplayLook>();
    replay->m_Camera = &head->transform();
    player->SetActive(true);

    for (std::int64_t frame = 1; frame <= frames && !world.quitRequested(); ++frame) {
        world.Step(frameSeconds);
        // The last frame is always reported: with 70 frames and a line every 30, lines appear at
        // 30, 60 and 70. Testing for more than 0 first keeps the remainder from dividing by zero.
        const bool report = frame == frames || (options.m_ReportEvery > 0 && frame % options.m_ReportEvery == 0);
        if (report && options.m_Out)
            std::fprintf(options.m_Out, "frame %lld: yaw %.2f pitch %.2f%s\n", static_cast<long long>(frame),
                         replay->yaw(), replay->pitch(),
                         Input::InputManager::GetButton(replay->m_Aim) ? " aiming" : "");
    }
    result.m_Ok = true;
    result.m_Frames = frames;
    result.m_Yaw = replay->yaw();
    result.m_Pitch = replay->pitch();
    world.Quit();
    return result;
}

}  // namespace Tarrow::Core::Player
