// The Armory as the player sees, hears and plays it: the rack's guns shown as their models over their colliders,
// a swapped gun's pickup with its model, the bare arms' draw and hide sounds, and weapon switching from a pad.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/data/Data.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/core/input/InputManager.h"
#include "game/core/weapons/Arms.h"
#include "game/core/weapons/GunData.h"
#include "game/core/weapons/GunPickup.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/weapons/ArmoryFixture.h"
#include "game/core/SceneNames.h"

using Tarrow::Core::Weapons::GunData;
using Tarrow::Core::Weapons::GunPickup;
using Tarrow::Core::Weapons::WeaponManager;

namespace {

class ArmoryModelsSoundsAndPadTest : public testing_support::ArmoryTest {
public:
    void GoTo(const std::string& spot) {
        Place(spot);
        if (HasFatalFailure()) return;
        Seconds(0.5f);
    }
    // Takes the gun lying in front of the spot with the given use key.
    void Take(const std::string& spot, const char* useKey = "f") {
        GoTo(spot);
        if (HasFatalFailure()) return;
        ASSERT_NE(manager->Target(), nullptr) << "a gun in reach at " << spot;
        Tap(useKey);
        Seconds(2.0f);
    }

    // The meshes the model file draws with.
    std::set<const engine::Mesh*> MeshesOf(const std::string& model) {
        std::set<const engine::Mesh*> meshes;
        engine::GameObject* stored = engine::Assets::LoadTemplate(model);
        EXPECT_NE(stored, nullptr) << model;
        if (!stored) return meshes;
        for (engine::MeshFilter* filter : stored->GetComponentsInChildren<engine::MeshFilter>(true))
            if (filter->sharedMesh) meshes.insert(filter->sharedMesh.get());
        return meshes;
    }
    // How many of the object's drawn meshes (enabled renderers in view) come from the model file.
    int ShownMeshesOf(engine::GameObject& object, const std::string& model) {
        const std::set<const engine::Mesh*> meshes = MeshesOf(model);
        int shown = 0;
        for (engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>(false))
            shown += renderer->enabled() && renderer->gameObject().activeInHierarchy() && meshes.contains(renderer->mesh());
        return shown;
    }
    engine::AudioSource* BodyEmitter() {
        for (engine::AudioSource* source : world.FindObjectsOfType<engine::AudioSource>(true))
            if (source->gameObject().name == Tarrow::Core::Emitters::k_CharacterBody) return source;
        return nullptr;
    }
};

struct RackGun {
    const char* pickup;
    const char* model;
};
constexpr RackGun kRack[] = {
    {"Pistol Pickup", "models/Pistol.glb"},
    {"Submachine Gun Pickup", "models/SubmachineGun.glb"},
    {"Assault Rifle Pickup", "models/AssaultRifle.glb"},
    {"Shotgun Pickup", "models/Shotgun.glb"},
    {"Sniper Rifle Pickup", "models/SniperRifle.glb"},
};

// Each pickup on the rack draws its own gun's model; what the player's look finds is still the pickup's one box.
TEST_F(ArmoryModelsSoundsAndPadTest, EachRackPickupShowsItsGunsModelOverItsCollider) {
    EnterArmory("Spot Start");
    if (HasFatalFailure()) return;
    for (const RackGun& gun : kRack) {
        SCOPED_TRACE(gun.pickup);
        engine::GameObject* object = world.Find(gun.pickup);
        ASSERT_NE(object, nullptr);
        EXPECT_GT(ShownMeshesOf(*object, gun.model), 0) << "a mesh renderer with the gun's mesh";
        for (const RackGun& other : kRack) {
            if (other.model == gun.model) continue;
            EXPECT_EQ(ShownMeshesOf(*object, other.model), 0) << other.model;
        }
        const auto colliders = object->GetComponentsInChildren<engine::Collider>(true);
        ASSERT_EQ(colliders.size(), 1u) << "the model adds nothing the look could find";
        EXPECT_EQ(&colliders[0]->gameObject(), object);
        EXPECT_NE(dynamic_cast<engine::BoxCollider*>(colliders[0]), nullptr);
    }
}

// With every slot full, taking the shotgun leaves the drawn rifle's pickup where the shotgun lay, drawn as the
// rifle; it comes to rest, stops blocking, and can be taken back, which leaves the shotgun's pickup instead.
TEST_F(ArmoryModelsSoundsAndPadTest, ASwapLeavesTheDroppedGunsPickupShowingItsModel) {
    EnterArmory("Spot Pistol");
    if (HasFatalFailure()) return;
    for (const char* spot : {"Spot Pistol", "Spot Submachine Gun", "Spot Assault Rifle"}) {
        Take(spot);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(manager->GunName(), "Assault Rifle");
    ASSERT_FALSE(manager->HasFreeSlot());
    const engine::Vector3 shotgunPlace = world.Find("Shotgun Pickup")->transform().position();
    auto* rifle = engine::Assets::Load<GunData>("data/guns/assault_rifle.json");
    auto* shotgun = engine::Assets::Load<GunData>("data/guns/shotgun.json");
    ASSERT_TRUE(rifle && shotgun);
    auto pickupOf = [&](const GunData* definition) -> GunPickup* {
        GunPickup* found = nullptr;
        for (GunPickup* pickup : world.FindObjectsOfType<GunPickup>(false))
            if (pickup->m_GunData.get() == definition) {
                EXPECT_EQ(found, nullptr) << "one pickup of " << definition->GunName();
                found = pickup;
            }
        return found;
    };

    Take("Spot Shotgun");
    if (HasFatalFailure()) return;
    ASSERT_EQ(manager->GunName(), "Shotgun");
    GunPickup* left = pickupOf(rifle);
    ASSERT_NE(left, nullptr) << "the rifle's pickup is left behind";
    EXPECT_LT((left->transform().position() - shotgunPlace).magnitude(), 0.2f) << "where the shotgun lay";
    EXPECT_GT(ShownMeshesOf(left->gameObject(), "models/AssaultRifle.glb"), 0) << "drawn as the rifle";
    EXPECT_EQ(left->ID(), GunData::IdentifierOf(rifle));
    ASSERT_TRUE(left->m_RigidBody && left->m_Collider);
    EXPECT_TRUE(left->m_RigidBody->isKinematic) << "at rest on the rack";
    EXPECT_TRUE(left->m_Collider->isTrigger);
    EXPECT_EQ(manager->Target(), &left->gameObject());

    Tap("f");
    Seconds(2.0f);
    EXPECT_EQ(manager->GunName(), "Assault Rifle") << "taken back";
    EXPECT_EQ(pickupOf(rifle), nullptr);
    GunPickup* shotgunLeft = pickupOf(shotgun);
    ASSERT_NE(shotgunLeft, nullptr);
    EXPECT_GT(ShownMeshesOf(shotgunLeft->gameObject(), "models/Shotgun.glb"), 0);
}

// The bare arms rustle as they come up at the start and as they go down for the first gun taken.
TEST_F(ArmoryModelsSoundsAndPadTest, TheArmsPlayTheirDrawAndHideSoundsOnThePlayersBody) {
    auto* draw = engine::Assets::Load<engine::AudioClip>("audio/arms_draw.wav");
    auto* hide = engine::Assets::Load<engine::AudioClip>("audio/arms_hide.wav");
    ASSERT_TRUE(draw && hide);
    EXPECT_GT(draw->length(), 0.1f);
    EXPECT_LT(draw->length(), 1.0f) << "a short rustle";
    EXPECT_GT(hide->length(), 0.1f);
    EXPECT_LT(hide->length(), 1.0f);

    EnterArmory("Spot Pistol");
    if (HasFatalFailure()) return;
    auto* arms = dynamic_cast<Tarrow::Core::Weapons::Arms*>(manager->m_DefaultWeapon.get());
    ASSERT_NE(arms, nullptr);
    EXPECT_EQ(arms->m_ArmsAnimator.m_DrawSound.get(), draw);
    EXPECT_EQ(arms->m_ArmsAnimator.m_HideSound.get(), hide);
    engine::AudioSource* body = BodyEmitter();
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->clip.get(), draw) << "the arms a level starts with are up already: nothing rustles";

    ASSERT_NE(manager->Target(), nullptr);
    Tap("f");
    ASSERT_TRUE(Until([&] { return !arms->ArmsActive(); }, 0.5f));
    Step(kFrame);
    EXPECT_EQ(body->clip.get(), hide) << "put away for the pistol";
    EXPECT_TRUE(body->isPlaying());
    arms->m_ArmsAnimator.Draw();
    EXPECT_EQ(body->clip.get(), draw) << "coming up again";
    EXPECT_TRUE(body->isPlaying());
}

// With the pad's bindings: Y takes the guns from the rack and the d-pad's up steps through them, passing over the
// empty third slot.
TEST_F(ArmoryModelsSoundsAndPadTest, APadTakesGunsAndStepsThroughThem) {
    auto* pad = engine::Assets::Load<Tarrow::Core::Input::InputBindings>("data/InputBindingsGamepad.json");
    ASSERT_NE(pad, nullptr);
    Tarrow::Core::Input::InputManager::UseBindings(pad);  // before the scene wakes, as --gamepad does
    EnterArmory("Spot Pistol");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(manager->m_NextWeaponButton) << "the pad binds the next weapon";
    Take("Spot Pistol", "gamepad y");
    Take("Spot Submachine Gun", "gamepad y");
    if (HasFatalFailure()) return;
    ASSERT_EQ(manager->GunName(), "Submachine Gun");
    for (const char* expected : {"Pistol", "Submachine Gun", "Pistol"}) {
        Tap("gamepad dpad up");
        Seconds(2.0f);
        EXPECT_EQ(manager->GunName(), expected);
    }
}

}  // namespace
