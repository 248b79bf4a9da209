// Shared by the gun tests: a target that records what reaches it, a bullet-mark manager that records the marks
// asked of it, an animation controller and a camera that record what the gun animator does, and a bare rig
// (a player root with a camera looking along +z and a gun under it) for resolving bullets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/input/InputBindings.h"
#include "game/core/input/InputManager.h"
#include "game/core/managers/BulletDecalsManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/surface/SurfaceIdentifier.h"
#include "game/core/weapons/Gun.h"
#include "game/interfaces/Interfaces.h"

namespace guntest {

using Tarrow::Core::Weapons::AnimationClipInfo;
using Tarrow::Core::Weapons::Gun;
using Tarrow::Core::Weapons::GunData;

struct Delivery {
    enum Kind { Kill, Projectile } kind;
    float damage;
    engine::Vector3 targetPosition;
    engine::Vector3 hitPosition;
    float penetrationPower;
};

class TargetRecorder : public engine::Behaviour,
                       public Tarrow::Interfaces::IKillable,
                       public Tarrow::Interfaces::IProjectileDamageable {
public:
    std::vector<Delivery> deliveries;
    void Kill(float damage, engine::Vector3 target, engine::Vector3 hit, float power) override {
        deliveries.push_back({Delivery::Kill, damage, target, hit, power});
    }
    void ProjectileDamage(float damage, engine::Vector3 target, engine::Vector3 hit, float power) override {
        deliveries.push_back({Delivery::Projectile, damage, target, hit, power});
    }
    int Count(Delivery::Kind kind) const {
        int n = 0;
        for (const Delivery& d : deliveries) n += d.kind == kind;
        return n;
    }
};

class RecordingDecals : public Tarrow::Core::Managers::BulletDecalsManager {
public:
    struct Mark {
        Tarrow::Core::Surface::SurfaceIdentifier* surface;
        engine::Vector3 point;
    };
    std::vector<Mark> marks;
    void CreateBulletDecal(Tarrow::Core::Surface::SurfaceIdentifier* surface, const engine::RaycastHit& hit) override {
        marks.push_back({surface, hit.point});
    }
    int On(const Tarrow::Core::Surface::SurfaceIdentifier* surface) const {
        int n = 0;
        for (const Mark& m : marks) n += m.surface == surface;
        return n;
    }
};

class RecordingAnimator : public engine::Behaviour, public Tarrow::Core::Weapons::IAnimationController {
public:
    std::vector<AnimationClipInfo> clips;
    std::vector<std::string> states;  // every state played or faded to, in order
    float lastSpeed = -1;
    void Play(const std::string& state) override { states.push_back(state); }
    void CrossFadeInFixedTime(const std::string& state, float) override { states.push_back(state); }
    void SetFloat(int, float value) override { lastSpeed = value; }
    const std::vector<AnimationClipInfo>& AnimationClips() const override { return clips; }
    int Count(const std::string& state) const {
        int n = 0;
        for (const std::string& s : states) n += s == state;
        return n;
    }
};

// A player root at the origin with its camera at eye height looking along +z and a gun under the camera.
// The controller is there for the gun's references only: it never starts.
struct BareRig {
    engine::World& world;
    std::shared_ptr<GunData> data = std::make_shared<GunData>();
    engine::GameObject* root = nullptr;
    engine::GameObject* camera = nullptr;
    Gun* gun = nullptr;
    RecordingDecals* decals = nullptr;

    std::shared_ptr<Tarrow::Core::Input::InputBindings> bindings =
        std::make_shared<Tarrow::Core::Input::InputBindings>();

    explicit BareRig(engine::World& w) : world(w) {
        bindings->name = "GunTestBindings";
        for (auto [button, key] : {std::pair{"Fire", "mouse 0"}, {"Aim", "mouse 1"}, {"Reload", "r"}, {"Melee", "v"},
                                    {"Fire Mode", "b"}})
            bindings->AddButton(button, key);
        world.AddAsset(bindings);
        data->name = "Test Gun";
        data->m_Damage = {20, 20};
        data->m_DamageMode = GunData::DamageMode::Constant;
        data->m_Range = 50;
        data->m_BaseAccuracy = data->m_AIMAccuracy = data->m_HIPAccuracy = 1.0f;  // straight shots
        world.AddAsset(data);
        decals = world.CreateGameObject("Managers")->AddComponent<RecordingDecals>();
        engine::Physics::SetGravity({0, 0, 0});
        root = world.CreateGameObject("Player");
        root->SetActive(false);
        auto* controller = root->AddComponent<Tarrow::Core::Player::FirstPersonCharacterController>();
        controller->SetEnabled(false);
        camera = world.CreateGameObject("Camera");
        camera->transform().SetParent(&root->transform(), false);
        camera->transform().SetLocalPosition({0, 1.5f, 0});
        engine::GameObject* gunObject = world.CreateGameObject("Gun");
        gunObject->transform().SetParent(&camera->transform(), false);
        gun = gunObject->AddComponent<Gun>();
        gun->m_GunData = data.get();
        gun->m_CameraTransformReference = &camera->transform();
        gun->m_FPController = controller;
        root->SetActive(true);
    }

    // A box of `size` centred at `centre`, with a surface entry when `density` is positive.
    engine::GameObject* Box(const std::string& name, engine::Vector3 centre, engine::Vector3 size, float density,
                            bool penetrable, TargetRecorder** recorder = nullptr) {
        engine::GameObject* box = world.CreateGameObject(name);
        box->transform().SetPosition(centre);
        box->AddComponent<engine::BoxCollider>()->size = size;
        if (density > 0) {
            auto* surface = box->AddComponent<Tarrow::Core::Surface::SurfaceIdentifier>();
            surface->m_SurfaceList = {{nullptr, true, penetrable, density}};
        }
        TargetRecorder* target = box->AddComponent<TargetRecorder>();
        if (recorder) *recorder = target;
        return box;
    }

    // Fires one bullet straight along the camera's forward axis.
    void ShootStraight() {
        gun->m_NextShootDirection = engine::Vector3::forward();
        gun->Shot();
    }
};

}  // namespace guntest
