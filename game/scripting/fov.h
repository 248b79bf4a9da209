// Holds a camera's field of view at `camfov` degrees every frame; fovslider(zoom) sets it (a zoom slider).
#pragma once

#include "engine/core/Core.h"
#include "engine/render/Camera.h"

class fov : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> mycam;
    float camfov = 60.0f;

    void Update() override;
    void fovslider(float zoom);
};
