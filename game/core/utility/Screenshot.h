// Saves a screenshot when the "Prt Sc" button goes down, to Screenshots/Screenshot_<dd-MM-yyyy-HH-mm-ss>.png.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "game/core/input/Button.h"

namespace Tarrow::Core {

class Screenshot : public engine::Behaviour {
public:
    int m_SuperSampling = 1;                       // resolution multiplier of the capture
    std::shared_ptr<Input::Button> m_PrtSc;        // "Prt Sc", looked up before the first frame

    void Start() override;
    void Update() override;
    // The same capture at once (for an on-screen control). Returns the file written, or "" when it failed.
    std::string DoSomething();
    void DoSomethingOp() { DoSomething(); }

    // "Screenshots/Screenshot_" + local date and time as dd-MM-yyyy-HH-mm-ss + ".png".
    static std::string FileNameFor(std::chrono::system_clock::time_point when);

    // The clock the names are taken from; the system clock unless a test sets one.
    static inline std::function<std::chrono::system_clock::time_point()> m_Clock;
};

}  // namespace Tarrow::Core
