/*
 * Hands the player its guns once, when the rig object awakes. The player is looked up by tag, and
 * each template is copied under its camera, wired to that camera and the controller, and appended
 * to the manager's weapon list. If the player, the camera or the manager is absent, nothing is
 * copied at all.
 */
#include "game/core/weapons/WeaponRig.h"

#include "engine/core/Reflection.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/Gun.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

void WeaponRig::Awake() {
    engine::GameObject* player = engine::GameObject::FindWithTag(Tags::k_Player);
    auto* controller = player ? player->GetComponent<Player::FirstPersonCharacterController>() : nullptr;
    auto* manager = player ? player->GetComponent<WeaponManager>() : nullptr;
    if (!controller || !controller->m_MainCamera || !manager) {
        engine::Log::Warning("WeaponRig on '{}': no player tagged \"Player\" with a camera and a weapon manager "
                             "(it must come before the rig in the scene); no guns are given",
                             gameObject().name);
        return;
    }
    engine::Transform* camera = controller->m_MainCamera.get();
    for (const auto& stored : m_GunTemplates) {
        // Empty entries are skipped, so a gun's index in m_WeaponList need not match its index in
        // m_GunTemplates.
        if (!stored) continue;
        engine::GameObject* copy = engine::Object::Instantiate(*stored, camera);
        Gun* gun = copy->GetComponent<Gun>();
        if (!gun) {
            engine::Log::Warning("WeaponRig on '{}': template '{}' has no Gun; it is left out", gameObject().name,
                                 stored->name);
            // The copy already hangs under the camera, so it has to be destroyed or it would stay
            // there unlisted.
            engine::Object::Destroy(copy);
            continue;
        }
        // The references go in before SetActive, so whatever activation starts already finds them.
        gun->m_CameraTransformReference = camera;
        gun->m_FPController = controller;
        copy->SetActive(true);
        manager->m_WeaponList.emplace_back(gun);
    }
}

}  // namespace Tarrow::Core::Weapons

TARROW_REFLECT(Tarrow::Core::Weapons::WeaponRig, engine::Behaviour, [](auto& c) { TARROW_FIELD(m_GunTemplates); });
