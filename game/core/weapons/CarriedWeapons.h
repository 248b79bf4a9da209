// What the weapon manager reads of the things it carries beyond the combat contracts: a gun's rounds, weight,
// name and busy states, the default weapon's busy states, and an item's stock and use length. The gun, the
// unarmed arms and the two items implement these next to IWeapon/IEquipable/IUsable.
#pragma once

#include <string>

#include "engine/core/Core.h"
#include "game/core/weapons/GunData.h"

namespace Tarrow::Core::Weapons {

// A gun the player can carry in a slot.
class IGunStatus {
public:
    virtual ~IGunStatus() = default;
    virtual std::string GunName() const = 0;
    virtual float Weight() const = 0;
    virtual float Accuracy() const = 0;
    virtual int LoadedRounds() const = 0;   // rounds in the magazine (and chamber)
    virtual int ReserveRounds() const = 0;  // rounds left to reload with
    virtual bool HasSecondaryMode() const = 0;
    virtual GunData::FireMode FireModeInForce() const = 0;
    virtual engine::GameObject* DroppableTemplate() const = 0;  // the pickup left behind on a swap, or none
    virtual GunData* Definition() const = 0;  // the gun's definition, given to a dropped pickup that names none
    virtual void Refill() = 0;  // full magazine and full reserve
    virtual bool Idle() const = 0;
    virtual bool Firing() const = 0;
    virtual bool Reloading() const = 0;
    virtual bool MeleeAttacking() const = 0;
    virtual bool Interacting() const = 0;
};

// The unarmed default weapon's busy states.
class IDefaultWeaponStatus {
public:
    virtual ~IDefaultWeaponStatus() = default;
    virtual bool Idle() const = 0;
    virtual bool MeleeAttacking() const = 0;
    virtual bool Interacting() const = 0;
};

// A carried consumable's stock (grenades, adrenaline shots).
class IItemStock {
public:
    virtual ~IItemStock() = default;
    virtual int Amount() const = 0;        // what is left; stays above 0 while the stock is infinite
    virtual bool CanRefill() const = 0;    // fewer than the maximum
    virtual float UseLength() const = 0;   // seconds from the use to drawing the weapon again
};

}  // namespace Tarrow::Core::Weapons
