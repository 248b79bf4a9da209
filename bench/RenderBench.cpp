// Renderer figures on Mesa's software rasterizer (a hidden SDL window: run under Xvfb, or SDL's offscreen
// driver): the CPU cost per frame of culling and submitting 10,000 cubes of 20 materials with half of them in
// view, the same with the camera turned away, 2,000 instanced copies of one 20-bone skinned mesh, and the
// test range at 1280×720. "Frame" cases wait for the picture (read back); main-thread CPU time is what the
// renderer and the driver's front end cost; the rasterizer's own threads are not counted in it.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "GlContext.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

struct Scene {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::unique_ptr<RenderSystem> renderer;

    bool Start(benchmark::State& state) {
        std::string why;
        if (!bench_support::AcquireGlContext(why)) {
            state.SkipWithError(("no OpenGL 3.3 context: " + why).c_str());
            return false;
        }
        renderer = RenderSystem::Create(why);
        if (!renderer) state.SkipWithError(why.c_str());
        return renderer != nullptr;
    }
    template <class T>
    T* Keep(std::shared_ptr<T> asset) {
        T* raw = asset.get();
        world->AddAsset(std::move(asset));
        return raw;
    }
    Camera* MakeCamera() {
        GameObject* object = world->CreateGameObject("Camera");
        auto* camera = object->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->farClipPlane = 500;
        return camera;
    }
    void Sun() {
        GameObject* sun = world->CreateGameObject("Sun");
        sun->transform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();
    }
    void Report(benchmark::State& state) {
        const RenderStats& stats = renderer->LastFrameStats();
        state.counters["drawCalls"] = stats.drawCalls;
        state.counters["visible"] = stats.visibleRenderers;
        state.counters["triangles"] = static_cast<double>(stats.triangles);
    }
};

// 10,000 cubes of 20 materials, round robin, in a 200 × 50 wall at z = 80; the camera at the origin looks
// down +z and sees the half of the wall at x < 82.
void TenThousandCubes(Scene& scene) {
    std::shared_ptr<Mesh> cube = CreatePrimitiveMesh(PrimitiveType::Cube);
    Mesh* mesh = scene.Keep(cube);
    std::vector<Material*> materials;
    for (int i = 0; i < 20; ++i) {
        auto material = std::make_shared<Material>("Colour " + std::to_string(i), "Standard");
        material->SetMainColor(Color(static_cast<float>(i % 5) / 4, static_cast<float>(i / 5) / 3, 0.5f));
        materials.push_back(scene.Keep(material));
    }
    for (int i = 0; i < 10000; ++i) {
        const int column = i % 200, row = i / 200;
        GameObject* object = scene.world->CreateGameObject("Cube");
        object->transform().SetPosition({0.5f + static_cast<float>(column) * 0.816f, static_cast<float>(row - 25) * 0.8f, 80});
        object->transform().SetLocalScale({0.6f, 0.6f, 0.6f});
        object->AddComponent<MeshFilter>()->sharedMesh = mesh;
        object->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[static_cast<std::size_t>(i % 20)]);
    }
    scene.Sun();
}

void BM_TenThousandCubesFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    TenThousandCubes(scene);
    scene.MakeCamera();
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    for (int i = 0; i < 60; ++i) scene.renderer->RenderToImage(*scene.world, width, height);
    for (auto _ : state) benchmark::DoNotOptimize(scene.renderer->RenderToImage(*scene.world, width, height));
    scene.renderer->Render(*scene.world, width, height);
    scene.Report(state);
}
BENCHMARK(BM_TenThousandCubesFrame)->Args({64, 36})->Args({320, 180})->Unit(benchmark::kMillisecond);

void BM_TenThousandCubesTurnedAway(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    TenThousandCubes(scene);
    scene.MakeCamera()->transform().SetEulerAngles({0, 180, 0});
    for (int i = 0; i < 60; ++i) scene.renderer->RenderToImage(*scene.world, 64, 36);
    for (auto _ : state) benchmark::DoNotOptimize(scene.renderer->RenderToImage(*scene.world, 64, 36));
    scene.renderer->Render(*scene.world, 64, 36);
    scene.Report(state);
}
BENCHMARK(BM_TenThousandCubesTurnedAway)->Unit(benchmark::kMillisecond);

// A 20-bone tube: 21 rings of 8 vertices up a chain of bones 0.1 apart, each ring following its bone.
std::shared_ptr<Mesh> TwentyBoneTube(std::vector<Matrix4x4>& bindposes) {
    auto mesh = std::make_shared<Mesh>("Tube");
    const int rings = 21, sides = 8;
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const float angle = static_cast<float>(side) * 6.2831853f / sides;
            mesh->vertices.push_back({0.05f * std::cos(angle), static_cast<float>(ring) * 0.1f, 0.05f * std::sin(angle)});
            mesh->normals.push_back({std::cos(angle), 0, std::sin(angle)});
            BoneWeight weight;
            weight.boneIndex[0] = std::min(ring, 19);
            weight.weight[0] = 1;
            mesh->boneWeights.push_back(weight);
        }
    std::vector<int> triangles;
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const int a = ring * sides + side, b = ring * sides + (side + 1) % sides, c = a + sides, d = b + sides;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    for (int bone = 0; bone < 20; ++bone)
        bindposes.push_back(Matrix4x4::Translate({0, -0.1f * static_cast<float>(bone), 0}));
    mesh->bindposes = bindposes;
    return mesh;
}

// 2,000 copies of the tube in a 50 × 40 grid in view, all sharing mesh and material: one instanced draw.
// With `animate`, every bone of every copy turns each frame (what an animation system would write).
void SkinnedCopies(benchmark::State& state, bool animate, bool inView) {
    Scene scene;
    if (!scene.Start(state)) return;
    std::vector<Matrix4x4> bindposes;
    Mesh* tube = scene.Keep(TwentyBoneTube(bindposes));
    Material* material = scene.Keep(std::make_shared<Material>("Skin", "Standard"));
    std::vector<Transform*> bones;
    for (int copy = 0; copy < 2000; ++copy) {
        GameObject* root = scene.world->CreateGameObject("Walker");
        root->transform().SetPosition({static_cast<float>(copy % 50) * 0.4f - 10, static_cast<float>(copy / 50) * 0.3f - 6, 20});
        auto* skin = root->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = tube;
        skin->SetSharedMaterial(material);
        Transform* parent = &root->transform();
        for (int bone = 0; bone < 20; ++bone) {
            GameObject* joint = scene.world->CreateGameObject("Bone");
            joint->transform().SetParent(parent, false);
            joint->transform().SetLocalPosition({0, bone == 0 ? 0.0f : 0.1f, 0});
            skin->bones.emplace_back(&joint->transform());
            bones.push_back(&joint->transform());
            parent = &joint->transform();
        }
    }
    scene.Sun();
    Camera* camera = scene.MakeCamera();
    if (!inView) camera->transform().SetEulerAngles({0, 180, 0});
    float time = 0;
    auto frame = [&] {
        if (animate) {
            time += 1.0f / 60;
            const Quaternion bend = Quaternion::Euler({0, 0, 4.0f * std::sin(time * 3)});
            for (Transform* bone : bones) bone->SetLocalRotation(bend);
        }
        benchmark::DoNotOptimize(scene.renderer->RenderToImage(*scene.world, 64, 36));
    };
    for (int i = 0; i < 60; ++i) frame();
    for (auto _ : state) frame();
    scene.renderer->Render(*scene.world, 64, 36);
    scene.Report(state);
}
void BM_SkinnedCopiesStill(benchmark::State& state) { SkinnedCopies(state, false, true); }
void BM_SkinnedCopiesAnimated(benchmark::State& state) { SkinnedCopies(state, true, true); }
void BM_SkinnedCopiesAnimatedNoneInView(benchmark::State& state) { SkinnedCopies(state, true, false); }
BENCHMARK(BM_SkinnedCopiesStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedCopiesAnimated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinnedCopiesAnimatedNoneInView)->Unit(benchmark::kMillisecond);

// The test range from the player's eye at 1280×720, for information: what a frame costs on llvmpipe.
void BM_RenderTestRangeFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.Start(state)) return;
    auto& scenes = scene.world->GetSubsystem<SceneManager>();
    if (!scenes.Load("TestRange")) {
        state.SkipWithError("the test range does not load");
        return;
    }
    scenes.FinishPendingLoad();
    scene.world->Step(1.0f / 60);
    for (int i = 0; i < 10; ++i) scene.renderer->RenderToImage(*scene.world, 1280, 720);
    for (auto _ : state) benchmark::DoNotOptimize(scene.renderer->RenderToImage(*scene.world, 1280, 720));
    scene.renderer->Render(*scene.world, 1280, 720);
    scene.Report(state);
}
BENCHMARK(BM_RenderTestRangeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
