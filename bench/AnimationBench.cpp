// Animation: many animators sampling a 20-bone skeleton clip each frame, cross-fading between two clips, as
// a crowd of skinned characters does; the skinning palettes those skeletons give (none drawn); and the same crowd
// baked, whose animation phase only moves clip times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/Geometry.h"
#include "engine/render/Render.h"

using namespace engine;

namespace {

constexpr int kCharacters = 2000;

// A 20-bone humanoid: hips, spine, chest, neck, head, two arms of four and two legs of three, under a root.
struct BoneSpec {
    const char* name;
    int parent;
    Vector3 offset;
};
const BoneSpec kBones[20] = {
    {"Root", -1, {0, 0, 0}},          {"Hips", 0, {0, 1, 0}},           {"Spine", 1, {0, 0.15f, 0}},
    {"Chest", 2, {0, 0.2f, 0}},        {"Neck", 3, {0, 0.25f, 0}},       {"Head", 4, {0, 0.1f, 0}},
    {"Shoulder.L", 3, {-0.1f, 0.2f, 0}}, {"UpperArm.L", 6, {-0.12f, 0, 0}}, {"Forearm.L", 7, {-0.28f, 0, 0}},
    {"Hand.L", 8, {-0.26f, 0, 0}},     {"Shoulder.R", 3, {0.1f, 0.2f, 0}}, {"UpperArm.R", 10, {0.12f, 0, 0}},
    {"Forearm.R", 11, {0.28f, 0, 0}},  {"Hand.R", 12, {0.26f, 0, 0}},    {"Thigh.L", 1, {-0.1f, -0.05f, 0}},
    {"Shin.L", 14, {0, -0.45f, 0}},    {"Foot.L", 15, {0, -0.42f, 0}},   {"Thigh.R", 1, {0.1f, -0.05f, 0}},
    {"Shin.R", 17, {0, -0.45f, 0}},    {"Foot.R", 18, {0, -0.42f, 0}},
};

std::string PathOf(int bone) {
    std::string path = kBones[bone].name;
    for (int at = kBones[bone].parent; at >= 0; at = kBones[at].parent) path = std::string(kBones[at].name) + "/" + path;
    return path;
}

// A looping clip keyed at 30 frames a second that swings every bone, and moves the hips.
std::shared_ptr<AnimationClip> Gait(const char* name, float length, float swing) {
    auto clip = std::make_shared<AnimationClip>(name);
    const int keys = static_cast<int>(std::round(length * 30)) + 1;
    for (int bone = 0; bone < 20; ++bone) {
        TransformCurve rotation;
        rotation.path = PathOf(bone);
        rotation.property = AnimatedProperty::Rotation;
        for (int k = 0; k < keys; ++k) {
            const float t = length * static_cast<float>(k) / static_cast<float>(keys - 1);
            const float phase = 6.2831853f * t / length + static_cast<float>(bone);
            Quaternion q = Quaternion::Euler(swing * std::sin(phase), swing * 0.3f * std::cos(phase), 0);
            rotation.times.push_back(t);
            rotation.values.push_back({q.x, q.y, q.z, q.w});
        }
        clip->curves.push_back(std::move(rotation));
    }
    TransformCurve bob;
    bob.path = PathOf(1);
    bob.property = AnimatedProperty::Position;
    for (int k = 0; k < keys; ++k) {
        const float t = length * static_cast<float>(k) / static_cast<float>(keys - 1);
        bob.times.push_back(t);
        bob.values.push_back({0, 1 + 0.03f * std::sin(12.566f * t / length), 0, 0});
    }
    clip->curves.push_back(std::move(bob));
    clip->length = length;
    clip->wrapMode = WrapMode::Loop;
    return clip;
}

// 2,000 skinned characters, each with an animator walking (or running); `fading` of them cross-fade all the time.
struct Crowd {
    World world;
    std::shared_ptr<AnimationClip> walk = Gait("Walk", 1.0f, 25), run = Gait("Run", 0.8f, 40);
    std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Body");
    std::vector<Animator*> animators;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Matrix4x4> palette;
    int fading;
    bool toRun = true;

    explicit Crowd(int fadingCount) : fading(fadingCount) {
        world.AddAsset(walk);
        world.AddAsset(run);
        world.AddAsset(mesh);
        AnimatorControllerLayer layer;
        AnimatorState walking, running;
        walking.name = "Walk";
        walking.clip = walk.get();
        walking.loop = true;
        running.name = "Run";
        running.clip = run.get();
        running.loop = true;
        layer.states = {walking, running};
        controller->layers = {layer};
        controller->name = "Crowd";
        std::vector<AnimatorController::Fault> faults;
        controller->Build(faults);
        world.AddAsset(controller);

        GameObject* original = world.CreateGameObject("Character");
        original->SetActive(false);
        std::vector<Transform*> bones;
        for (const BoneSpec& spec : kBones) {
            GameObject* bone = world.CreateGameObject(spec.name);
            bone->transform().SetParent(spec.parent < 0 ? &original->transform() : bones[static_cast<std::size_t>(spec.parent)], false);
            bone->transform().SetLocalPosition(spec.offset);
            bones.push_back(&bone->transform());
        }
        mesh->vertices.resize(20);
        mesh->bindposes.resize(20);
        for (int b = 0; b < 20; ++b) mesh->bindposes[static_cast<std::size_t>(b)] = bones[static_cast<std::size_t>(b)]->worldToLocalMatrix();
        GameObject* body = world.CreateGameObject("Body");
        body->transform().SetParent(&original->transform(), false);
        auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
        skinned->sharedMesh = mesh.get();
        for (Transform* bone : bones) skinned->bones.emplace_back(bone);
        skinned->rootBone = bones[0];
        original->AddComponent<Animator>()->runtimeAnimatorController = controller.get();

        for (int i = 0; i < kCharacters; ++i) {
            GameObject* copy = Object::Instantiate(*original, Vector3(static_cast<float>(i % 50), 0, static_cast<float>(i / 50)),
                                                   Quaternion::identity());
            copy->SetActive(true);
            auto* animator = copy->GetComponent<Animator>();
            animator->Play("Walk", 0, static_cast<float>(i % 17) / 17.0f);
            animators.push_back(animator);
            renderers.push_back(copy->GetComponentInChildren<SkinnedMeshRenderer>(true));
        }
        palette.resize(20);
        for (int i = 0; i < 30; ++i) Frame(Skeletons::None);
    }

    enum class Skeletons { None, Culled, Palettes };

    // Keeps `fading` animators in a cross-fade (0.3 s each way between the two gaits), then steps the world.
    // Culled: each skinned renderer's root bone is placed for a visibility test, as a renderer that finds the
    // character out of view does. Palettes: every skinning matrix is made, as for characters all in view.
    void Frame(Skeletons skeletons) {
        for (int i = 0; i < fading; ++i) {
            Animator* animator = animators[static_cast<std::size_t>(i)];
            if (!animator->IsInTransition(0))
                animator->CrossFadeInFixedTime(animator->GetCurrentAnimatorStateInfo(0).IsName("Walk") ? "Run" : "Walk", 0.3f);
        }
        world.Step(1.0f / 60.0f);
        if (skeletons == Skeletons::None) return;
        if (skeletons == Skeletons::Culled) {
            Vector3 sum;
            for (SkinnedMeshRenderer* renderer : renderers) sum = sum + renderer->rootBone->position();
            benchmark::DoNotOptimize(sum);
            return;
        }
        // What a skinning renderer needs of each skeleton: bone matrix × bind pose, in the renderer's space.
        for (SkinnedMeshRenderer* renderer : renderers) {
            const Matrix4x4 toRenderer = renderer->transform().worldToLocalMatrix();
            const std::vector<Matrix4x4>& bindposes = renderer->sharedMesh->bindposes;
            for (std::size_t b = 0; b < renderer->bones.size(); ++b)
                palette[b] = toRenderer * renderer->bones[b]->localToWorldMatrix() * bindposes[b];
            benchmark::DoNotOptimize(palette.data());
        }
    }
};

// Every animator samples two clips of 20 bones each frame (always in a cross-fade).
void BM_AnimatorsCrossFading(benchmark::State& state) {
    Crowd crowd(kCharacters);
    for (auto _ : state) crowd.Frame(Crowd::Skeletons::None);
    state.counters["animators"] = kCharacters;
}
BENCHMARK(BM_AnimatorsCrossFading)->Unit(benchmark::kMillisecond);

// Scenario C, none in view: 2,000 looping skinned characters, 1,000 of them cross-fading; the renderers find
// them out of view from their root bones (animation and skeletons only; nothing is drawn).
void BM_SkinnedCrowdNoneInView(benchmark::State& state) {
    Crowd crowd(kCharacters / 2);
    for (auto _ : state) crowd.Frame(Crowd::Skeletons::Culled);
    state.counters["animators"] = kCharacters;
}
BENCHMARK(BM_SkinnedCrowdNoneInView)->Unit(benchmark::kMillisecond);

// The same crowd with every skinning palette made (bone matrix × bind pose for all 40,000 bones), as when all
// are in view: the CPU share of skinning before anything is drawn.
void BM_SkinnedCrowdPalettes(benchmark::State& state) {
    Crowd crowd(kCharacters / 2);
    for (auto _ : state) crowd.Frame(Crowd::Skeletons::Palettes);
    state.counters["animators"] = kCharacters;
}
BENCHMARK(BM_SkinnedCrowdPalettes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// 2,000 baked crowd copies of the 20-bone humanoid's two gaits: the animation phase moves only each copy's clip
// time (the GPU poses the mesh); a quarter of them are told a new clip each frame, as game code would.
struct BakedCrowd {
    World world;
    std::shared_ptr<AnimationClip> walk = Gait("Walk", 1.0f, 25), run = Gait("Run", 0.8f, 40);
    std::shared_ptr<BakedAnimation> baked = std::make_shared<BakedAnimation>();
    std::vector<BakedMeshAnimator*> copies;
    std::size_t next = 0;

    BakedCrowd() {
        world.AddAsset(walk);
        world.AddAsset(run);
        GameObject* model = world.CreateGameObject("Model");
        std::vector<Transform*> bones;
        for (const BoneSpec& spec : kBones) {
            GameObject* bone = world.CreateGameObject(spec.name);
            bone->transform().SetParent(spec.parent < 0 ? &model->transform() : bones[static_cast<std::size_t>(spec.parent)], false);
            bone->transform().SetLocalPosition(spec.offset);
            bones.push_back(&bone->transform());
        }
        std::string why;
        baked->name = "Gaits";
        if (!baked->Bake(model->transform(), std::vector<const Transform*>(bones.begin(), bones.end()), {},
                         {walk.get(), run.get()}, 30, why))
            std::fprintf(stderr, "the gaits do not bake: %s\n", why.c_str());
        world.AddAsset(baked);
        model->SetActive(false);
        Random::InitState(3);
        for (int i = 0; i < kCharacters; ++i) {
            GameObject* copy = world.CreateGameObject("Copy");
            copy->transform().SetPosition({static_cast<float>(i % 50), 0, static_cast<float>(i / 50)});
            auto* animator = copy->AddComponent<BakedMeshAnimator>();
            animator->bakedAnimation = baked.get();
            animator->randomStartOffset = true;
            copies.push_back(animator);
        }
        for (int i = 0; i < 30; ++i) Frame(true);
    }

    void Frame(bool replay) {
        if (replay)
            for (int i = 0; i < kCharacters / 4; ++i) {
                BakedMeshAnimator* copy = copies[next];
                next = (next + 1) % copies.size();
                copy->PlayRandom({"Walk", "Run"});
            }
        world.Step(1.0f / 60.0f);
    }
};

// The world's step with 2,000 baked copies playing (the animation phase advances each copy's clip time).
void BM_BakedCrowdAnimationStep(benchmark::State& state) {
    BakedCrowd crowd;
    for (auto _ : state) crowd.Frame(false);
    state.counters["copies"] = kCharacters;
}
BENCHMARK(BM_BakedCrowdAnimationStep)->Unit(benchmark::kMicrosecond);

// The same, with 500 of them told a clip picked at random each frame before the step.
void BM_BakedCrowdAnimationStepReplaying(benchmark::State& state) {
    BakedCrowd crowd;
    for (auto _ : state) crowd.Frame(true);
    state.counters["copies"] = kCharacters;
}
BENCHMARK(BM_BakedCrowdAnimationStepReplaying)->Unit(benchmark::kMicrosecond);

}  // namespace
