// Cameras: where a view of the world is drawn from, how much of the screen (or of a render texture) it fills,
// what it clears to, which layers it sees, and the image effects its picture goes through afterwards.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// What a camera's part of the screen holds before anything is drawn: the sky gradient of the scene's render
// settings, the background colour, or what earlier cameras drew (depth cleared, or nothing cleared).
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Vector4 rect{0, 0, 1, 1};  // viewport: x, y, width, height as fractions of the target, from the bottom left
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    int cullingMask = -1;  // bit n set: objects on layer n are seen
    float depth = 0.0f;    // cameras draw in increasing depth, so a higher one draws over
    Ref<RenderTexture> targetTexture;  // none: the screen
    // Full-screen passes after the camera has drawn, in order: each material's shader reads the picture so far
    // as "_MainTex". ImageEffect components on the camera's object run after these, in component order.
    std::vector<Ref<Material>> imageEffects;

    // The enabled camera of the first object tagged "MainCamera" in the current world, or null.
    static Camera* main();

    // View (world → camera space, looking down +z) and projection for a target of this aspect ratio.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;
};

// A full-screen pass a component adds to its camera (blood on the lens, distortion): asked once per frame
// after the camera has drawn; it sets up and returns the material to pass the picture through, or null to skip.
class ImageEffect : public Behaviour {
public:
    virtual Material* PrepareImageEffect() = 0;
    // A decorative effect only dresses the picture (a lens's bend): quality levels without decorativeEffects
    // skip it. One that tells the player something (the blood of his wounds) is not decorative.
    virtual bool decorative() const { return false; }
};

}  // namespace engine

TARROW_ENUM(engine::CameraClearFlags, {{"Skybox", engine::CameraClearFlags::Skybox},
                                       {"SolidColor", engine::CameraClearFlags::SolidColor},
                                       {"Depth", engine::CameraClearFlags::Depth},
                                       {"Nothing", engine::CameraClearFlags::Nothing}});
