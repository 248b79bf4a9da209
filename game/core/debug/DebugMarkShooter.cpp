/*
 * Turns a button press into one bullet mark: Start looks the button up once, Update polls it each
 * frame, and Shoot walks the ray's hits until one lies outside the camera's own hierarchy. That
 * single hit decides the outcome, and the reflected operation reaches Shoot without the button.
 */
#include "game/core/debug/DebugMarkShooter.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace Tarrow::Core::Debug {

TARROW_REFLECT(Tarrow::Core::Debug::DebugMarkShooter, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_Range);
    c.op("Shoot", &DebugMarkShooter::ShootOp);
});

void DebugMarkShooter::Start() { m_DebugMark = Input::InputManager::FindButton("Debug Mark"); }

void DebugMarkShooter::Update() {
    if (Input::InputManager::GetButtonDown(m_DebugMark)) Shoot();
}

bool DebugMarkShooter::Shoot() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    engine::Transform& eye = camera->transform();
    engine::Transform* body = &eye.root();
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(eye.position(), eye.forward(), m_Range)) {
        engine::Collider* collider = hit.collider.get();
        // The first hit to pass this test is used, so marking the nearest surface relies on
        // RaycastAll returning hits in order of distance.
        if (!collider || &collider->transform().root() == body) continue;
        auto* surface = collider->GetComponent<Surface::SurfaceIdentifier>();
        // Returning instead of continuing keeps a mark from appearing on something behind an
        // object that has no surface.
        if (!surface) return false;
        auto* marks = Managers::BulletDecalsManager::Instance();
        if (!marks) {
            if (!m_WarnedNoManager)
                engine::Log::Warning("DebugMarkShooter on '" + gameObject().name +
                                     "': the scene has no BulletDecalsManager, so no mark is left; add one to a "
                                     "manager object of the level.");
            m_WarnedNoManager = true;
            return false;
        }
        marks->CreateBulletDecal(surface, hit);
        return true;
    }
    return false;
}

}  // namespace Tarrow::Core::Debug
