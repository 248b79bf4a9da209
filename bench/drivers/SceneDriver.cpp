// The rendering scenarios done as the peers do them, for figures that compare: a real window of the given size,
// the engine's whole frame (world step, render, window swap), 60 warm-up frames then 600 measured, and the wall
// time between the starts of consecutive frames (mean and p95). Also counted per measured frame: the main
// thread's processor time, the heap allocations the program makes through operator new, and the page faults.
//
//   A: a wall of 200 × 50 one-metre cubes (one shared mesh, 20 colour materials round robin), 2 m apart, centred
//      on the view axis at z = +80, so that the middle 100 columns are in view.
//   C: 50 × 40 skinned tubes (168 vertices, a 20-bone chain of 0.1 m bones) 2.5 m apart at z = +80, each playing
//      one of two looping one-second clips that move every bone and starting a 0.5 s cross-fade every second,
//      phases spread evenly, so that half of them blend at any time.
//   Cbaked: C as a baked crowd: the same tubes, clips, grid and phases, the two clips baked at 30 frames a second
//      on the tube's skeleton; each character a BakedMeshAnimator and a BakedMeshRenderer (no bones, no
//      animator) that switches to the other clip once a second. A baked copy plays one clip at a time, so where C
//      cross-fades for 0.5 s it switches at once: otherwise the same scene.
//   Cwalker: C's grid of 2,000 as the game's crowd walkers (templates/crowd/Walker.json: the generated walker for
//      crowds, WalkerCrowd, of 20 bones, 354 vertices and 570 triangles, baked, on the double-sided dissolve
//      material), each walking out of step: the crowd as the game has it, not the peer's scene (twice the vertices
//      and 1.8 times the triangles of its tubes).
//   Cstill: the same tubes as plain mesh renderers, unanimated: what drawing C's meshes costs at the least, the
//      floor a baked crowd is measured against.
//   Armory: the game's Armory scene as it opens, for its allocations and page faults per frame.
// A and C: camera at the origin looking down +Z (--away: down −Z), vertical field of view 70°, near 0.1, far 400;
// one directional light toward +Z pitched 0.6 rad down, no shadows; ambient 0.3 grey; a solid background.
//
//   tarrow_scene_driver --scenario A|C|Cbaked|Cwalker|Cstill|Armory [--away] [--size 64x36] [--warmup 60]
//                       [--frames 600] [--screenshot file.png] [--quality NAME] [--gles]
// --quality picks a level of data/QualityLevels.json (its anti-aliasing asked of the window, as the game does);
// --gles draws on OpenGL ES 3.0.
// Prints one "name value" pair a line. Run it as bench/scenarios does: under Xvfb, LP_NUM_THREADS=1, pinned.
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "engine/anim/Anim.h"
#include "engine/core/Core.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "engine/geometry/Geometry.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

template <class T>
T* Keep(World& world, std::shared_ptr<T> asset) {
    T* raw = asset.get();
    world.AddAsset(std::move(asset));
    return raw;
}

void CameraAndLight(World& world, bool away) {
    GameObject* eye = world.CreateGameObject("Camera");
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 70;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 400;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0.2f, 0.25f, 0.3f, 1);
    if (away) eye->transform().SetEulerAngles({0, 180, 0});
    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform().SetEulerAngles({0.6f * 57.29578f, 0, 0});
    sun->AddComponent<Light>()->shadows = LightShadows::None;
    auto* look = world.CreateGameObject("Look")->AddComponent<RenderSettings>();
    look->fog = false;
    look->ambientLight = Color(0.3f, 0.3f, 0.3f, 1);
    look->ambientIntensity = 1;
}

void WallOfCubes(World& world) {
    Mesh* cube = Keep(world, std::shared_ptr<Mesh>(CreatePrimitiveMesh(PrimitiveType::Cube)));
    std::vector<Material*> materials;
    for (int i = 0; i < 20; ++i) {
        auto material = std::make_shared<Material>("Colour " + std::to_string(i), "Standard");
        material->SetMainColor(Color(static_cast<float>(i % 5) / 4, static_cast<float>(i / 5) / 3, 0.5f));
        materials.push_back(Keep(world, material));
    }
    for (int i = 0; i < 10000; ++i) {
        const int column = i % 200, row = i / 200;
        GameObject* object = world.CreateGameObject("Cube");
        object->transform().SetPosition({(static_cast<float>(column) - 99.5f) * 2, (static_cast<float>(row) - 24.5f) * 2, 80});
        object->AddComponent<MeshFilter>()->sharedMesh = cube;
        object->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[static_cast<std::size_t>(i % 20)]);
    }
}

// A tube of 21 rings of 8 vertices, radius 0.15, up a chain of 20 bones 0.1 m long; ring r follows bone r.
std::shared_ptr<Mesh> Tube() {
    auto mesh = std::make_shared<Mesh>("Tube");
    const int rings = 21, sides = 8;
    for (int ring = 0; ring < rings; ++ring)
        for (int side = 0; side < sides; ++side) {
            const float angle = static_cast<float>(side) * 6.2831853f / sides;
            mesh->vertices.push_back({0.15f * std::cos(angle), static_cast<float>(ring) * 0.1f, 0.15f * std::sin(angle)});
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
    for (int bone = 0; bone < 20; ++bone) mesh->bindposes.push_back(Matrix4x4::Translate({0, -0.1f * static_cast<float>(bone), 0}));
    return mesh;
}

std::string BonePath(int bone) {
    std::string path = "Bone0";
    for (int b = 1; b <= bone; ++b) path += "/Bone" + std::to_string(b);
    return path;
}

// A one-second loop that bends every bone of the chain, `swing` degrees at most, each a little behind the last.
std::shared_ptr<AnimationClip> Sway(const char* name, float swing) {
    auto clip = std::make_shared<AnimationClip>(name);
    for (int bone = 0; bone < 20; ++bone) {
        TransformCurve rotation;
        rotation.path = BonePath(bone);
        rotation.property = AnimatedProperty::Rotation;
        for (int k = 0; k <= 30; ++k) {
            const float t = static_cast<float>(k) / 30;
            const Quaternion q = Quaternion::Euler(0, 0, swing * std::sin(6.2831853f * t + 0.3f * static_cast<float>(bone)));
            rotation.times.push_back(t);
            rotation.values.push_back({q.x, q.y, q.z, q.w});
        }
        clip->curves.push_back(std::move(rotation));
    }
    clip->length = 1;
    clip->wrapMode = WrapMode::Loop;
    return clip;
}

// Switches each character to the other clip once a second, at its own phase (its index over the count): a
// cross-fade of 0.5 s for an animator, at once for a baked copy.
template <class Character>
class ClipSwitchDirector : public Behaviour {
public:
    std::vector<Character*> characters;
    std::vector<bool> onSecond;
    double time = 0;
    void Update() override {
        const double before = time;
        time += Time::deltaTime();
        const std::size_t count = characters.size();
        for (std::size_t i = 0; i < count; ++i) {
            const double phase = static_cast<double>(i) / static_cast<double>(count);
            if (std::floor(before - phase) == std::floor(time - phase)) continue;
            onSecond[i] = !onSecond[i];
            Switch(*characters[i], onSecond[i] ? "Sway B" : "Sway A");
        }
    }

private:
    static void Switch(Animator& animator, const char* clip) { animator.CrossFadeInFixedTime(clip, 0.5f); }
    static void Switch(BakedMeshAnimator& animator, const char* clip) { animator.Play(clip); }
};

// The grid place of character i of the 50 × 40.
Vector3 CrowdPlace(int i) {
    const int column = i % 50, row = i / 50;
    return {(static_cast<float>(column) - 24.5f) * 2.5f, (static_cast<float>(row) - 19.5f) * 2.5f - 1, 80};
}

// The tube's chain of 20 bones, 0.1 m apart, below `root`.
std::vector<Transform*> Chain(World& world, Transform& root) {
    std::vector<Transform*> bones;
    Transform* parent = &root;
    for (int bone = 0; bone < 20; ++bone) {
        GameObject* joint = world.CreateGameObject("Bone" + std::to_string(bone));
        joint->transform().SetParent(parent, false);
        joint->transform().SetLocalPosition({0, bone == 0 ? 0.0f : 0.1f, 0});
        bones.push_back(&joint->transform());
        parent = &joint->transform();
    }
    return bones;
}

void SkinnedCrowd(World& world) {
    Mesh* tube = Keep(world, Tube());
    Material* skin = Keep(world, std::make_shared<Material>("Skin", "Standard"));
    AnimationClip* swayA = Keep(world, Sway("Sway A", 20));
    AnimationClip* swayB = Keep(world, Sway("Sway B", -15));
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Crowd";
    AnimatorControllerLayer layer;
    AnimatorState a, b;
    a.name = "Sway A";
    a.clip = swayA;
    a.loop = true;
    b.name = "Sway B";
    b.clip = swayB;
    b.loop = true;
    layer.states = {a, b};
    controller->layers = {layer};
    std::vector<AnimatorController::Fault> faults;
    controller->Build(faults);
    AnimatorController* built = Keep(world, controller);

    auto* director = world.CreateGameObject("Director")->AddComponent<ClipSwitchDirector<Animator>>();
    for (int i = 0; i < 2000; ++i) {
        GameObject* root = world.CreateGameObject("Character");
        root->transform().SetPosition(CrowdPlace(i));
        auto* renderer = root->AddComponent<SkinnedMeshRenderer>();
        renderer->sharedMesh = tube;
        renderer->SetSharedMaterial(skin);
        for (Transform* bone : Chain(world, root->transform())) renderer->bones.emplace_back(bone);
        renderer->rootBone = renderer->bones.front().get();
        auto* animator = root->AddComponent<Animator>();
        animator->runtimeAnimatorController = built;
        animator->Play("Sway A", 0, static_cast<float>(i) / 2000);
        director->characters.push_back(animator);
    }
    director->onSecond.assign(director->characters.size(), false);
}

void BakedCrowd(World& world) {
    Mesh* tube = Keep(world, Tube());
    Material* skin = Keep(world, std::make_shared<Material>("Skin", "Standard"));
    AnimationClip* swayA = Keep(world, Sway("Sway A", 20));
    AnimationClip* swayB = Keep(world, Sway("Sway B", -15));
    // The skeleton the clips move, baked once and put away.
    GameObject* model = world.CreateGameObject("Tube model");
    std::vector<Transform*> chain = Chain(world, model->transform());
    auto baked = std::make_shared<BakedAnimation>();
    baked->name = "Sway";
    std::string why;
    if (!baked->Bake(model->transform(), std::vector<const Transform*>(chain.begin(), chain.end()), tube->bindposes,
                     {swayA, swayB}, 30, why))
        std::fprintf(stderr, "tarrow_scene_driver: the sways do not bake: %s\n", why.c_str());
    BakedAnimation* sways = Keep(world, baked);
    model->SetActive(false);

    auto* director = world.CreateGameObject("Director")->AddComponent<ClipSwitchDirector<BakedMeshAnimator>>();
    for (int i = 0; i < 2000; ++i) {
        GameObject* root = world.CreateGameObject("Character");
        root->transform().SetPosition(CrowdPlace(i));
        auto* animator = root->AddComponent<BakedMeshAnimator>();
        animator->bakedAnimation = sways;
        animator->Play("Sway A", static_cast<float>(i) / 2000);
        auto* renderer = root->AddComponent<BakedMeshRenderer>();
        renderer->sharedMesh = tube;
        renderer->SetSharedMaterial(skin);
        director->characters.push_back(animator);
    }
    director->onSecond.assign(director->characters.size(), false);
}

bool WalkerCrowd() {
    GameObject* walker = Assets::LoadTemplate("templates/crowd/Walker.json");
    if (!walker) return false;
    for (int i = 0; i < 2000; ++i) Object::Instantiate(*walker, CrowdPlace(i), Quaternion::Euler(0, 180, 0));
    return true;
}

void StillTubes(World& world) {
    Mesh* tube = Keep(world, Tube());
    Material* skin = Keep(world, std::make_shared<Material>("Skin", "Standard"));
    for (int i = 0; i < 2000; ++i) {
        GameObject* root = world.CreateGameObject("Character");
        root->transform().SetPosition(CrowdPlace(i));
        root->AddComponent<MeshFilter>()->sharedMesh = tube;
        root->AddComponent<MeshRenderer>()->SetSharedMaterial(skin);
    }
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "tarrow_scene_driver: %s\n", what.c_str());
    return 1;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenario = "A", screenshot, quality;
    bool away = false, gles = false;
    int width = 64, height = 36, warmUp = 60, measured = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--scenario" && more) scenario = argv[++i];
        else if (arg == "--away") away = true;
        else if (arg == "--size" && more && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {}
        else if (arg == "--warmup" && more) warmUp = std::atoi(argv[++i]);
        else if (arg == "--frames" && more) measured = std::atoi(argv[++i]);
        else if (arg == "--screenshot" && more) screenshot = argv[++i];
        else if (arg == "--quality" && more) quality = argv[++i];
        else if (arg == "--gles") gles = true;
        else {
            std::fprintf(stderr, "usage: tarrow_scene_driver --scenario A|C|Cbaked|Cwalker|Cstill|Armory [--away] [--size WxH] "
                                 "[--warmup N] [--frames N] [--screenshot FILE] [--quality NAME] [--gles]\n");
            return 2;
        }
    }
    const std::vector<std::string> scenarios = {"A", "C", "Cbaked", "Cwalker", "Cstill", "Armory"};
    if (std::find(scenarios.begin(), scenarios.end(), scenario) == scenarios.end() || width <= 0 || height <= 0 ||
        measured <= 0 || warmUp < 0) {
        std::fprintf(stderr, "tarrow_scene_driver: the scenario is A, C, Cbaked, Cwalker, Cstill or Armory, the size and "
                             "frame counts positive\n");
        return 2;
    }
    KeepFreedMemory();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(std::string("no display: ") + SDL_GetError());
    if (!quality.empty()) {
        QualitySettings::LoadFromAssets();
        if (!QualitySettings::SetQualityLevel(quality)) return Fail("no quality level " + quality);
        const int samples = QualitySettings::current().antiAliasing;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Scenario", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window || !SDL_GL_CreateContext(window)) return Fail(std::string("no OpenGL 3.3 window: ") + SDL_GetError());
    SDL_GL_SetSwapInterval(0);

    {
        World world;
        std::string why;
        std::unique_ptr<RenderSystem> renderer = RenderSystem::Create(why);
        if (!renderer) return Fail(why);
        if (scenario == "Armory") {
            auto& scenes = world.GetSubsystem<SceneManager>();
            if (!scenes.Load("Armory")) return Fail("the Armory does not load (errors above)");
            scenes.FinishPendingLoad();
        } else {
            CameraAndLight(world, away);
            if (scenario == "A") WallOfCubes(world);
            else if (scenario == "C") SkinnedCrowd(world);
            else if (scenario == "Cbaked") BakedCrowd(world);
            else if (scenario == "Cwalker") {
                if (!WalkerCrowd()) return Fail("the crowd walker does not load (errors above)");
            } else StillTubes(world);
        }

        using Clock = std::chrono::steady_clock;
        std::vector<double> frames, cpu;
        frames.reserve(static_cast<std::size_t>(measured));
        cpu.reserve(static_cast<std::size_t>(measured));
        std::uint64_t allocations = 0, renderAllocations = 0;
        double cullMilliseconds = 0;
        long faults = 0;
        Clock::time_point previous{};
        const int total = warmUp + measured + 1;  // the last frame's start closes the last measured interval
        for (int frame = 0; frame < total; ++frame) {
            const Clock::time_point start = Clock::now();
            if (frame > warmUp) frames.push_back(std::chrono::duration<double, std::milli>(start - previous).count());
            previous = start;
            if (frame == total - 1) break;
            const bool counted = frame >= warmUp;
            const std::uint64_t allocationsBefore = bench::AllocationCount();
            const long faultsBefore = PageFaults();
            const double cpuBefore = CpuMilliseconds();
            SDL_Event event;
            while (SDL_PollEvent(&event)) {}
            world.Step(kFrame);
            int drawableWidth = width, drawableHeight = height;
            SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
            const std::uint64_t beforeRender = bench::AllocationCount();
            renderer->Render(world, drawableWidth, drawableHeight);
            if (counted) {
                renderAllocations += bench::AllocationCount() - beforeRender;
                cullMilliseconds += renderer->LastFrameStats().cullMilliseconds;
            }
            SDL_GL_SwapWindow(window);
            if (counted) {
                cpu.push_back(CpuMilliseconds() - cpuBefore);
                allocations += bench::AllocationCount() - allocationsBefore;
                faults += PageFaults() - faultsBefore;
            }
        }
        double sum = 0, cpuSum = 0;
        for (double f : frames) sum += f;
        for (double c : cpu) cpuSum += c;
        const RenderStats& stats = renderer->LastFrameStats();
        std::printf("scenario %s%s\nsize %dx%d\nframes %d\n", scenario.c_str(), away ? "-away" : "", width, height, measured);
        std::printf("quality %s\napi %s\n", QualitySettings::current().name.c_str(),
                    renderer->capabilities().api == GraphicsApi::OpenGLES30 ? "gles3.0" : "gl3.3");
        std::printf("mean_ms %.3f\np95_ms %.3f\ncpu_ms %.3f\n", sum / static_cast<double>(frames.size()),
                    Percentile(frames, 0.95), cpuSum / static_cast<double>(cpu.size()));
        std::printf("allocations_per_frame %.2f\nrender_allocations_per_frame %.2f\npage_faults_per_frame %.2f\n",
                    static_cast<double>(allocations) / measured, static_cast<double>(renderAllocations) / measured,
                    static_cast<double>(faults) / measured);
        std::printf("cull_ms %.4f\n", cullMilliseconds / measured);
        std::printf("draw_calls %d\nvisible %d\nprogram_switches %d\nmaterial_uploads %d\n", stats.drawCalls,
                    stats.visibleRenderers, stats.programSwitches, stats.materialUploads);
        if (!screenshot.empty() && !ScreenCapture::CaptureScreenshot(screenshot)) return Fail("the screenshot failed");
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
