// The shared blast: deafens everything near an explosion, and hurts and pushes what it can see from the centre,
// both falling off linearly from full at the centre to nothing at the radius. Grenades and explosives use it.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace Tarrow::Core::Weapons {

class Explosion {
public:
    // Colliders beyond this many in one blast are left out.
    static constexpr int k_MaxColliders = 128;

    // A blast of `damage` at its centre `position`, reaching `radius`, pushing bodies with up to `force`.
    // Static objects are ignored; cover shields damage and pushes (unless `ignoreCover`) but not deafness;
    // the player's own body is never pushed.
    // Nothing reaches a collider whose object lies at or beyond the radius, even when the collider reaches in.
    // Deafness comes first, strongest first, then damage and pushes.
    static void CalculateExplosionDamage(float radius, float force, float damage, engine::Vector3 position,
                                         bool ignoreCover);

    // The blast going off in the current world, numbered from 1; 0 outside one. One receiver reached through
    // several colliders (the player, through his body parts) tells by it that the reports are of one blast.
    static int CurrentBlast();

    // Whether `target` can be seen from `position`: a line cast to its bounds' centre or to the middle of one of
    // four faces (top, bottom, right, left) strikes it, or another collider of its own physics body, first.
    // Always true with `ignoreCover`, and true when `position` lies inside the target's bounds (nothing can
    // stand between).
    static bool TargetInSight(engine::Vector3 position, engine::Collider* target, bool ignoreCover);
    // The same, writing the record of the last line cast made into `sight` (untouched with `ignoreCover`); the
    // blast reads its point as where the target was struck. Each blast has its own record, so nothing is
    // shared between blasts, worlds or tests.
    static bool TargetInSight(engine::Vector3 position, engine::Collider* target, bool ignoreCover,
                              engine::RaycastHit& sight);
};

}  // namespace Tarrow::Core::Weapons
