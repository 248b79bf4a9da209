// One entry of the weapon display's icon table: the gun definition and the icon shown while that gun is drawn.
// Guns are matched by their definition's identity, so every gun made from one definition shows its icon.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Sprite.h"
#include "game/core/weapons/GunData.h"

namespace Tarrow::UI {

struct WeaponIcon {
    static constexpr const char* kReflectedStruct = "WeaponIcon";

    engine::Ref<Core::Weapons::GunData> gunData;
    engine::Ref<engine::Sprite> icon;
};

}  // namespace Tarrow::UI
