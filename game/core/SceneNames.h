// The texts by which the game finds things in its scenes: tags, layers, the objects and pivots it looks up by
// name, and the player's audio emitters. Scene files and templates carry these texts; code uses the
// constants here and never spells them again, so a typo is a build error and a search finds every user.
#pragma once

namespace Tarrow::Core {

// Tags that tie components of different kinds together.
namespace Tags {
inline constexpr const char* k_Player = "Player";                   // the player's body
inline constexpr const char* k_ChaseTarget = "e";                   // the object the enemies chase
inline constexpr const char* k_Enemy = "ai";                        // living enemies (the wave spawners count them)
inline constexpr const char* k_Explosion = "exp";                   // the trigger volume of an explosion
inline constexpr const char* k_DamagingParticles = "damage";        // particle systems that hurt what they hit
inline constexpr const char* k_Crawl = "Crawl";                     // kills the player on contact
inline constexpr const char* k_Ammo = "Ammo";                       // refills the drawn gun's magazines
inline constexpr const char* k_AdrenalinePack = "Adrenaline Pack";  // refills the adrenaline shots
inline constexpr const char* k_FollowerDestination = "tpoint";      // where a follower steers
inline constexpr const char* k_FollowerJumpSpot = "jspot";          // where a jumping follower steers
inline constexpr const char* k_FollowPlayerTarget = "1";            // what a scripted follower walks to
inline constexpr const char* k_Flee = "flee";                       // scares a waypoint walker into running
}  // namespace Tags

// Layers the game's content relies on (the layer names of assets/build.json and the engine's own).
namespace Layers {
inline constexpr const char* k_IgnoreRaycast = "Ignore Raycast";  // the player's capsule: shots pass through it
inline constexpr const char* k_BodyParts = "Body Parts";          // the player's hit zones, which shots strike
// The layers a level's flash of light reaches (anblight.lightIntenInstant): enemies and the props near them.
inline constexpr const char* k_Enemies = "ai";
inline constexpr const char* k_Props = "pp";
inline constexpr const char* k_Grabbers = "grab";
}  // namespace Layers

// Scene objects found by their name.
namespace ObjectNames {
inline constexpr const char* k_ObjectPool = "pool1";         // carries the object pool
inline constexpr const char* k_PlayerDrone = "PlayerDrone";  // what the drone follower chases
inline constexpr const char* k_WeaponSwing = "WeaponSwing";  // the pivot the held weapon sways about
}  // namespace ObjectNames

// The player's audio emitters, each one source shared by everyone who plays through its name.
namespace Emitters {
inline constexpr const char* k_CharacterGeneric = "[AudioEmitter] CharacterGeneric";  // heavy breathing
inline constexpr const char* k_CharacterFeet = "[AudioEmitter] CharacterFeet";        // steps, jumps, slides
inline constexpr const char* k_CharacterHealth = "[AudioEmitter] CharacterHealth";    // hits, heals, coughs
inline constexpr const char* k_Generic = "[AudioEmitter] Generic";                    // holding the breath
inline constexpr const char* k_CharacterBody = "[AudioEmitter] CharacterBody";        // draws, items, use
inline constexpr const char* k_WeaponGeneric = "[AudioEmitter] WeaponGeneric";        // reloads
inline constexpr const char* k_Weapon = "[AudioEmitter] Weapon";                      // shots
}  // namespace Emitters

}  // namespace Tarrow::Core
