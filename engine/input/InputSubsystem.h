// The input system's place in the world's frame. Included where a world is wired to input devices; game code
// reads input through engine/input/Input.h and needs no world for it.
#pragma once

#include <memory>

#include "engine/core/Subsystem.h"
#include "engine/input/Input.h"

namespace engine {

// The world's input step: owns an input system and advances it in every frame's input phase (scaled and
// unscaled frame times from the world). `world.GetSubsystem<InputSubsystem>().AddSource(...)` wires a device.
class InputSubsystem : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Input;
    InputSystem& system() { return m_System; }
    void AddSource(std::shared_ptr<InputSource> source) { m_System.AddSource(std::move(source)); }
    void BeginFrame() override;

private:
    InputSystem m_System;
};

}  // namespace engine
