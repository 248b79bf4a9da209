/*
 * Polls a button each frame and, when it goes down, captures the screen to a file named after the
 * clock. Start must look the button up before Update reads it. DoSomething does the whole capture
 * and can be called without the button.
 */
#include "game/core/utility/Screenshot.h"

#include <ctime>
#include <filesystem>

#include "engine/core/Reflection.h"
#include "engine/render/Screenshot.h"
#include "game/core/input/InputManager.h"

namespace Tarrow::Core {

TARROW_REFLECT(Tarrow::Core::Screenshot, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_SuperSampling);
    // The wrapper drops the returned name, so a caller through this operation does not learn
    // whether the capture succeeded.
    c.op("DoSomething", &Screenshot::DoSomethingOp);
});

std::string Screenshot::FileNameFor(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The stamp takes 19 characters and a terminator, which fits.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y-%H-%M-%S", &local);
    return std::string("Screenshots/Screenshot_") + stamp + ".png";
}

void Screenshot::Start() { m_PrtSc = Input::InputManager::FindButton("Prt Sc"); }

void Screenshot::Update() {
    if (Input::InputManager::GetButtonDown(m_PrtSc)) DoSomething();
}

std::string Screenshot::DoSomething() {
    namespace fs = std::filesystem;
    const auto now = m_Clock ? m_Clock() : std::chrono::system_clock::now();
    std::string name = FileNameFor(now);
    // Two captures within one second of the clock share a name; the later one is numbered rather than
    // overwriting the earlier picture.
    const fs::path folder = engine::ScreenCapture::captureFolder();
    // Cuts the four characters of ".png", so a number goes before the extension: a taken name
    // X.png becomes X_2.png, then X_3.png.
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 2; fs::exists(folder / name); ++n) name = stem + "_" + std::to_string(n) + ".png";
    return engine::ScreenCapture::CaptureScreenshot(name, m_SuperSampling) ? name : std::string();
}

}  // namespace Tarrow::Core
