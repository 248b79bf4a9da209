#include "game/scripting/screenResu.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "game/scripting/SceneScriptSupport.h"

void screenResu::Update() {
    auto* camera = GetComponent<engine::Camera>();
    if (!SceneScriptSupport::Assigned(camera, *this, "its camera", "no viewport is set")) return;
    const float width = static_cast<float>(engine::ScreenCapture::screenWidth());
    const float height = static_cast<float>(engine::ScreenCapture::screenHeight());
    camera->rect = engine::Vector4((100.0f - 100.0f / (width / cameraWidth)) / 100.0f,
                                   (100.0f - 100.0f / (height / cameraHeight)) / 100.0f, 1.0f, 1.0f);
}

TARROW_REFLECT(screenResu, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(cameraWidth);
    TARROW_FIELD(cameraHeight);
});
