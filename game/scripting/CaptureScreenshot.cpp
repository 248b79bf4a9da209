/*
 * Update polls the key once a frame and, on the frame it goes down, probes the capture folder for
 * a free number before asking for the picture.
 */
#include "game/scripting/CaptureScreenshot.h"

#include <filesystem>

#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "engine/render/Screenshot.h"

std::string CaptureScreenshot::FileName(int index) { return "Screenshot" + std::to_string(index) + ".png"; }

void CaptureScreenshot::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::C)) return;
    const std::filesystem::path folder = engine::ScreenCapture::captureFolder();
    // Passing an error code makes a failed lookup count as "not there" instead of throwing. With
    // files 0 and 1 present and _shotIndex 0, the search stops at 2 and leaves 3 for the next
    // press.
    std::error_code error;
    while (std::filesystem::exists(folder / FileName(_shotIndex), error)) ++_shotIndex;
    engine::ScreenCapture::CaptureScreenshot(FileName(_shotIndex), superSize);
    _shotIndex += 1;
}

TARROW_REFLECT(CaptureScreenshot, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(superSize);
    TARROW_FIELD(_shotIndex);
});
