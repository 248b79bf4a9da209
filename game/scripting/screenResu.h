// Keeps the camera on its object in the top right corner of the screen, about `cameraWidth` × `cameraHeight`
// pixels (a rear-view or map inset), whatever the screen's size.
#pragma once

#include "engine/core/Core.h"
#include "engine/render/Camera.h"

class screenResu : public engine::Behaviour {
public:
    float cameraWidth = 206.0f;
    float cameraHeight = 189.0f;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> m_Camera;  // on its own object
};
