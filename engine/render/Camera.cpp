/*
 * Finds the main camera, derives a camera's view and projection matrices from its transform and
 * fields, and lists enabled cameras with their world's RenderScene. OnEnable and OnDisable work as
 * a pair, so a disabled camera drops out of the scene.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/RenderScene.h"

namespace engine {

// Searches afresh on each call. Inactive objects and disabled cameras are passed over, so a later
// tagged object can still be chosen.
Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    for (GameObject* object : world->FindGameObjectsWithTag("MainCamera")) {
        if (!object->activeInHierarchy()) continue;
        if (auto* camera = object->GetComponent<Camera>(); camera && camera->enabled()) return camera;
    }
    return nullptr;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const Vector3 position = t.position();
    return Matrix4x4::LookAt(position, position + t.forward(), t.up());
}

// An aspect of zero or below is replaced by 1, so the division by it stays finite.
Matrix4x4 Camera::projectionMatrix(float aspect) const {
    return Matrix4x4::Perspective(fieldOfView, aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

void Camera::OnEnable() { gameObject().world().GetSubsystem<RenderScene>().Add(*this); }
void Camera::OnDisable() {
    // With no scene there is nothing to remove.
    if (auto* scene = gameObject().world().FindSubsystem<RenderScene>()) scene->Remove(*this);
}

}  // namespace engine

TARROW_REFLECT(engine::Camera, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(fieldOfView);
    TARROW_FIELD(nearClipPlane);
    TARROW_FIELD(farClipPlane);
    TARROW_FIELD(rect);
    TARROW_FIELD(clearFlags);
    TARROW_FIELD(backgroundColor);
    TARROW_FIELD(cullingMask);
    TARROW_FIELD(depth);
    TARROW_FIELD(targetTexture);
    TARROW_FIELD(imageEffects);
});
TARROW_REFLECT(engine::ImageEffect, engine::Behaviour, [](auto&) {});
TARROW_REFLECT(engine::RenderTexture, engine::Object, [](auto& c) {
    TARROW_FIELD(width);
    TARROW_FIELD(height);
    TARROW_FIELD(depthBuffer);
});
