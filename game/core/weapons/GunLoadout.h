// Puts one gun in the player's hands when the scene starts: a copy of the chosen gun template under the
// player's camera, given the camera and the controller, and drawn. Stands in for a weapon inventory in scenes
// that only need a gun to shoot with (the test range). The loadout alone decides what the player holds there:
// the weapon manager's bare arms are put away for good, so that they neither punch nor set the field of view.
#pragma once

#include "engine/core/Core.h"

namespace Tarrow::Core::Weapons {

class Gun;

class GunLoadout : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_GunTemplate;  // none: the player stays unarmed

    void Start() override;
    Gun* HeldGun() const { return m_Held.get(); }
    void DrawHeldGun();  // invoked once the copy has had its first frame

private:
    // Hides the player's weapon manager's default weapon and takes it off the manager.
    static void TakeOverHands(engine::GameObject* player);

    engine::Ref<Gun> m_Held;
};

}  // namespace Tarrow::Core::Weapons
