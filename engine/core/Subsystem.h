// What an engine module plugs into the world's frame: the subsystem base and the stages of the frame. Light on
// purpose, so that a module's subsystem header need not bring in the whole world (engine/core/World.h).
#pragma once

namespace engine {

class GameObject;

// Where a subsystem stands in the frame: every hook runs over the world's subsystems sorted by this key, whoever
// asked for them first. The gaps leave room for modules between these stages; some stages have no module yet.
enum class SubsystemOrder : int {
    Input = 100,
    Data = 200,
    Scene = 300,
    Physics = 400,
    Navigation = 500,
    Animation = 600,
    Particles = 700,
    Audio = 800,
    Render = 900,
    UI = 1000,
};

// An engine module's hooks into the frame. Each subsystem class declares its stage:
//     static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Physics;
// Subsystems of the same stage run in the order they were first requested.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void FixedStep(float /*fixedDeltaTime*/) {}  // after every FixedUpdate of the physics step
    virtual void BeginFrame() {}                         // input
    virtual void Animate() {}                            // after routines, before LateUpdate
    virtual void Render() {}                             // after LateUpdate
    virtual void EndFrame() {}                           // after rendering, before destruction
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace engine
