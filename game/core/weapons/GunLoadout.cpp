/*
 * Start clears the player's hands, hangs a copy of the template under the main camera, wires it up
 * and keeps it in m_Held. DrawHeldGun then selects that copy through a zero-delay Invoke. If the
 * template, player, camera or Gun component is missing, Start ends early and m_Held stays empty.
 */
#include "game/core/weapons/GunLoadout.h"

#include "engine/core/Reflection.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/weapons/Gun.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/core/SceneNames.h"

namespace Tarrow::Core::Weapons {

void GunLoadout::Start() {
    if (m_Held) return;
    engine::GameObject* player = engine::GameObject::FindWithTag(Tags::k_Player);
    // Runs ahead of the template check, so the default weapon is put away even when no gun is
    // given.
    TakeOverHands(player);
    if (!m_GunTemplate) return;
    auto* controller = player ? player->GetComponent<Player::FirstPersonCharacterController>() : nullptr;
    if (!controller || !controller->m_MainCamera) {
        engine::Log::Warning("GunLoadout on '{}': no player with a camera tagged \"Player\"; no gun is given",
                             gameObject().name);
        return;
    }
    engine::Transform* camera = controller->m_MainCamera.get();
    engine::GameObject* copy = engine::Object::Instantiate(*m_GunTemplate, camera);
    Gun* gun = copy->GetComponent<Gun>();
    if (!gun) {
        engine::Log::Warning("GunLoadout on '{}': template '{}' has no Gun; it is left out", gameObject().name,
                             m_GunTemplate->name);
        engine::Object::Destroy(copy);
        return;
    }
    // Both references are set before SetActive, so code that runs on activation already finds
    // them.
    gun->m_CameraTransformReference = camera;
    gun->m_FPController = controller;
    copy->SetActive(true);
    m_Held = gun;
    // Drawn once it has had its first frame (its pivot, rounds and buttons).
    Invoke(&GunLoadout::DrawHeldGun, 0.0f);
}

void GunLoadout::TakeOverHands(engine::GameObject* player) {
    auto* manager = player ? player->GetComponent<WeaponManager>() : nullptr;
    if (!manager || !manager->m_DefaultWeapon) return;
    engine::Behaviour* arms = manager->m_DefaultWeapon.get();
    // Clears the drawn weapon only if it is the default one; another weapon in hand stays current.
    if (manager->m_CurrentWeapon.get() == arms) manager->Select(nullptr);
    ShowObjectOf(arms, false);
    manager->m_DefaultWeapon = nullptr;
}

void GunLoadout::DrawHeldGun() {
    if (Gun* gun = m_Held.get()) gun->Select();
}

}  // namespace Tarrow::Core::Weapons

TARROW_REFLECT(Tarrow::Core::Weapons::GunLoadout, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_GunTemplate);
    c.op("DrawHeldGun", &Tarrow::Core::Weapons::GunLoadout::DrawHeldGun);
});
