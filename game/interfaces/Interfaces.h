// The combat contracts: how one object hurts, stuns, equips, uses or operates another without knowing its
// type. A caller finds a contract on the struck object by component lookup (GetComponent<IKillable>()) and
// calls it; an object without one is not affected. No operation tells the attacker what came of it.
#pragma once

#include <string>

#include "engine/core/Core.h"

namespace Tarrow::Interfaces {

// Generic damage, with or without where it came from (`targetPosition`) and the point struck (`hitPosition`).
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual bool IsAlive() const = 0;
    virtual void Damage(float damage) = 0;
    virtual void Damage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition) = 0;
};

// Damage by a bullet or a melee strike; `penetrationPower` is what is left of the attacker's power at this
// hit (0 for melee).
class IProjectileDamageable {
public:
    virtual ~IProjectileDamageable() = default;
    virtual void ProjectileDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
                                  float penetrationPower) = 0;
};

// Damage by an explosion centred on `targetPosition`.
class IExplosionDamageable {
public:
    virtual ~IExplosionDamageable() = default;
    virtual void ExplosionDamage(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition) = 0;
};

// Deafening by a nearby blast: `intensity` is 1 at its centre and 0 at the edge of its radius.
class IStunnable {
public:
    virtual ~IStunnable() = default;
    virtual void DeafnessEffect(float intensity) = 0;
};

// A direct gun hit on an enemy hit zone; `targetPosition` is the shooter's root position.
class IKillable {
public:
    virtual ~IKillable() = default;
    virtual void Kill(float damage, engine::Vector3 targetPosition, engine::Vector3 hitPosition,
                      float penetrationPower) = 0;
};

// Something in the world the player can operate; Message() is shown after "TO " in the prompt.
class IActionable {
public:
    virtual ~IActionable() = default;
    virtual bool RequiresAnimation() const = 0;
    virtual void Interact() = 0;
    virtual std::string Message() const = 0;
};

// A consumable the player carries (grenade, adrenaline): use one, or restore the stock.
class IUsable {
public:
    virtual ~IUsable() = default;
    virtual void Use() = 0;
    virtual void Refill() = 0;
};

// A weapon that can be drawn and put away.
class IEquipable {
public:
    virtual ~IEquipable() = default;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
};

// What the weapon manager asks of the held weapon before switching, using items, vaulting and interacting.
// `Identifier` is what pickups and the weapon choice compare against.
class IWeapon {
public:
    virtual ~IWeapon() = default;
    virtual int Identifier() const = 0;
    virtual engine::GameObject* Viewmodel() const = 0;  // the weapon's first-person object
    virtual bool CanSwitch() const = 0;
    virtual bool CanUseItems() const = 0;
    virtual bool CanVault() const = 0;
    virtual float HideAnimationLength() const = 0;  // seconds
    virtual float InteractAnimationLength() const = 0;
    virtual float InteractDelay() const = 0;
    virtual void Interact() = 0;
};

// The animation side of a held weapon, driven by the weapon that owns it.
class IWeaponComponent {
public:
    virtual ~IWeaponComponent() = default;
    virtual void Draw() = 0;
    virtual void Hide() = 0;
    virtual void Hit(engine::Vector3 position) = 0;
    virtual void Interact() = 0;
    virtual void Vault() = 0;
};

}  // namespace Tarrow::Interfaces
