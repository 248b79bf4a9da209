/*
 * Registers the icon entry's two fields for reflection, by name.
 */
#include "game/ui/WeaponIcon.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT_STRUCT(Tarrow::UI::WeaponIcon, [](auto& c) {
    TARROW_FIELD(gunData);
    TARROW_FIELD(icon);
});
