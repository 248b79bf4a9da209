/*
 * Works out the viewport again every frame, so a change of screen size is followed at the next
 * Update.
 */
#include "game/scripting/screenResu.h"

#include "engine/core/Reflection.h"
#include "engine/render/Screenshot.h"
#include "game/scripting/SceneScriptSupport.h"

void screenResu::Awake() { m_Camera = GetComponent<engine::Camera>(); }

void screenResu::Update() {
    if (!SceneScriptSupport::Assigned(m_Camera, *this, "its camera", "no viewport is set")) return;
    engine::Camera* camera = m_Camera.get();
    const float width = static_cast<float>(engine::ScreenCapture::screenWidth());
    const float height = static_cast<float>(engine::ScreenCapture::screenHeight());
    // Each origin comes down to 1 - inset / screen: at 1920 × 1080, 1 - 206/1920 is about 0.893
    // and 1 - 189/1080 is 0.825.
    camera->rect = engine::Vector4((100.0f - 100.0f / (width / cameraWidth)) / 100.0f,
                                   (100.0f - 100.0f / (height / cameraHeight)) / 100.0f, 1.0f, 1.0f);
}

TARROW_REFLECT(screenResu, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(cameraWidth);
    TARROW_FIELD(cameraHeight);
});
