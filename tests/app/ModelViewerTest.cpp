// The model viewer in a window: each generated model is framed (its pixels over the centre, the background in
// the corners) and lit on its outside, its clips are listed in the overlay, the keys choose and play them and
// playing one moves the picture; the undead dissolve in patches and a hidden piece leaves a bloody stump;
// `tarrow --view` names a missing or broken model and exits 1.
// TARROW_TEST_SCREENSHOTS=<folder> keeps each model's picture there as <Model>.png.
#include <stb_image_write.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/WindowFixture.h"
#include "data/AssetStoreTest.h"
#include "engine/anim/Anim.h"
#include "engine/data/Data.h"
#include "engine/render/Render.h"
#include "engine/render/RenderSystem.h"
#include "support/PngSize.h"
#include "support/RunTarrow.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

struct Picture {
    engine::FrameImage image;

    const std::uint8_t* At(int x, int y) const {
        return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    }
    // Whether a pixel differs from the viewer's background (the camera's clear colour).
    bool IsModel(int x, int y, const engine::Color& background) const {
        const std::uint8_t* p = At(x, y);
        const float distance = std::fabs(p[0] / 255.0f - background.r) + std::fabs(p[1] / 255.0f - background.g) +
                               std::fabs(p[2] / 255.0f - background.b);
        return distance > 0.06f;
    }
    // The share of model pixels in a rectangle.
    float ModelShare(int x0, int y0, int x1, int y1, const engine::Color& background) const {
        int model = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) model += IsModel(x, y, background);
        return all ? static_cast<float>(model) / static_cast<float>(all) : 0.0f;
    }
    // The brightest channel averaged over the model's pixels: an inside-out model shows the far faces' insides,
    // turned from the light, and reads near the ambient level.
    float ModelBrightness(const engine::Color& background) const {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (IsModel(x, y, background)) {
                    const std::uint8_t* p = At(x, y);
                    sum += std::max({p[0], p[1], p[2]}) / 255.0;
                    ++count;
                }
        return count ? static_cast<float>(sum / count) : 0.0f;
    }
    int DifferingPixels(const Picture& other) const {
        int differing = 0;
        for (std::size_t i = 0; i + 3 < image.rgba.size() && i + 3 < other.image.rgba.size(); i += 4) {
            int distance = 0;
            for (int c = 0; c < 3; ++c) distance += std::abs(image.rgba[i + c] - other.image.rgba[i + c]);
            differing += distance > 24;
        }
        return differing;
    }
    void Save(const std::string& name) const {
        const char* folder = std::getenv("TARROW_TEST_SCREENSHOTS");
        if (!folder || !*folder) return;
        stbi_write_png((std::string(folder) + "/" + name + ".png").c_str(), image.width, image.height, 4,
                       image.rgba.data(), image.width * 4);
    }
};

class ModelViewerWindow : public app_test::WindowTest {
protected:
    std::unique_ptr<engine::ModelViewer> viewer;

    void TearDown() override {
        window.reset();
        viewer.reset();
        app_test::WindowTest::TearDown();
    }

    bool View(const std::string& path) {
        engine::WindowSettings settings = Small();
        settings.width = kWidth;
        settings.height = kHeight;
        if (!Open(settings)) return false;
        std::string error;
        viewer = engine::ModelViewer::Open(world, path, error);
        EXPECT_TRUE(viewer) << error;
        if (!viewer) return false;
        viewer->ShowIn(window->overlay());
        Frames(2);
        return true;
    }

    // What the viewer's camera sees, without the overlay.
    Picture Take(int width = kWidth, int height = kHeight) {
        return {window->renderer().RenderToImage(world, width, height)};
    }

    void RunFor(double seconds) {
        const double end = world.time().time + seconds;
        while (world.time().time < end) ASSERT_TRUE(window->RunFrame());
    }

    engine::Color background() const { return viewer->camera().backgroundColor; }
};

// Every model the generator writes: guns and items, the undead, gore and what the ranged undead carry, props.
constexpr std::array kGeneratedModels{
    "Pistol", "AssaultRifle", "Shotgun", "SubmachineGun", "SniperRifle", "Arms", "Grenade", "Adrenaline", "AmmoCrate",
    "TrainingTarget", "Walker", "WalkerCrowd", "Runner", "Grabber", "Beast", "Crawler", "PlayerBody", "GoreChunks",
    "EnemyProjectile", "EnemyRifle", "Turret", "TrainingDummy", "FallingTarget", "StaticTarget", "ExplosiveBarrel",
    "Barrel", "BarrelBroken", "Crate", "CrateBroken", "Fence", "FenceBroken", "SmallHouse"};
// The shooting range's old target is a disc high on a thin post: the middle of its frame is the post, mostly
// background, so its middle is not asked to be covered.
constexpr std::array kThinModels{"TrainingTarget"};

class EveryGeneratedModel : public ModelViewerWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryGeneratedModel, IsFramedAndLitOnItsOutside) {
    const std::string name = GetParam();
    ASSERT_TRUE(View("models/" + name + ".glb"));
    const Picture picture = Take();
    picture.Save(name);
    const engine::Color clear = background();
    // The middle of the picture is model (a fifth of each side; a thin rifle crosses it at a slant, a thin post
    // only a little of it), and every corner is background.
    const bool thin = std::find(kThinModels.begin(), kThinModels.end(), name) != kThinModels.end();
    EXPECT_GT(picture.ModelShare(2 * kWidth / 5, 2 * kHeight / 5, 3 * kWidth / 5, 3 * kHeight / 5, clear),
              thin ? 0.05f : 0.35f)
        << name;
    const int corner = 12;
    for (auto [x, y] : std::array<std::pair<int, int>, 4>{
             {{0, 0}, {kWidth - corner, 0}, {0, kHeight - corner}, {kWidth - corner, kHeight - corner}}})
        EXPECT_EQ(picture.ModelShare(x, y, x + corner, y + corner, clear), 0.0f) << name << " corner " << x << "," << y;
    // Neither cut off by the frame's edges nor lost in it: the model spans most of the width or the height.
    float columns = 0, rows = 0;
    for (int x = 0; x < kWidth; ++x) columns += picture.ModelShare(x, 0, x + 1, kHeight, clear) > 0;
    for (int y = 0; y < kHeight; ++y) rows += picture.ModelShare(0, y, kWidth, y + 1, clear) > 0;
    EXPECT_GT(std::max(columns / kWidth, rows / kHeight), 0.4f) << name;
    EXPECT_EQ(picture.ModelShare(0, 0, kWidth, 1, clear) + picture.ModelShare(0, kHeight - 1, kWidth, kHeight, clear) +
                  picture.ModelShare(0, 0, 1, kHeight, clear) + picture.ModelShare(kWidth - 1, 0, kWidth, kHeight, clear),
              0.0f)
        << name << " touches the edge of the picture";
    // Its outside faces the viewer, lit from the viewer's side: turning the light off darkens it. (Inside out,
    // what shows would be the far faces' insides, turned from the light, and the light would change little.)
    const float lit = picture.ModelBrightness(clear);
    viewer->light().SetEnabled(false);
    const float unlit = Take().ModelBrightness(clear);
    viewer->light().SetEnabled(true);
    EXPECT_GT(lit, unlit * 1.5f) << name;
}

INSTANTIATE_TEST_SUITE_P(Models, EveryGeneratedModel, ::testing::ValuesIn(kGeneratedModels));

class EveryUndeadKind : public ModelViewerWindow, public ::testing::WithParamInterface<const char*> {
protected:
    void Dissolve(float amount) {
        for (engine::Renderer* renderer : viewer->model().GetComponentsInChildren<engine::Renderer>())
            renderer->SetInstanceFloat("_DissolveAmount", amount);
    }
};

// A dead body burns away in patches over all of it (its uv spreads the noise over the whole skin), not all at
// once, and is gone at 1; back at 0.08 it is whole again, as the pool hands it out.
TEST_P(EveryUndeadKind, DissolvesInPatchesAndComesBackWhole) {
    const std::string name = GetParam();
    ASSERT_TRUE(View("models/" + name + ".glb"));
    const engine::Color clear = background();
    auto covered = [&] { return Take().ModelShare(0, 0, kWidth, kHeight, clear); };
    const float whole = covered();
    ASSERT_GT(whole, 0.02f) << name;
    Dissolve(0.5f);
    const Picture half = Take();
    half.Save(name + "Dissolving");
    const float halfCovered = half.ModelShare(0, 0, kWidth, kHeight, clear);
    EXPECT_LT(halfCovered, whole * 0.9f) << name;
    EXPECT_GT(halfCovered, whole * 0.15f) << name;
    Dissolve(1.0f);
    EXPECT_EQ(covered(), 0.0f) << name;
    Dissolve(0.08f);
    EXPECT_FLOAT_EQ(covered(), whole) << name;
}

// The kinds whose hit zones hide pieces: the crowd walker's enemy dies whole, and its few triangles leave the
// stumps unpainted.
class EveryDismemberedKind : public EveryUndeadKind {};

// A piece a hit zone hides leaves a bloody stump where it joined, not a hole or a clean cut: seen from the side
// that shows the joint best, hiding the piece adds the deep red of a wound to the picture (redder than any shirt).
TEST_P(EveryDismemberedKind, AHiddenPieceLeavesABloodyStump) {
    const std::string name = GetParam();
    ASSERT_TRUE(View("models/" + name + ".glb"));
    constexpr int kLargeWidth = 2 * kWidth, kLargeHeight = 2 * kHeight;  // a joint is a few pixels across
    auto woundPixels = [](const Picture& picture) {
        int wound = 0;
        for (int y = 0; y < picture.image.height; ++y)
            for (int x = 0; x < picture.image.width; ++x) {
                const std::uint8_t* p = picture.At(x, y);
                wound += p[0] > 30 && p[0] > 5 * std::max(p[1], p[2]);
            }
        return wound;
    };
    for (engine::SkinnedMeshRenderer* piece : viewer->model().GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
        if (piece->gameObject().name == "BodyMesh") continue;
        SCOPED_TRACE(name + " without " + piece->gameObject().name);
        int added = 0;
        for (int side = 0; side < 4; ++side) {
            viewer->Orbit(90, 0);
            const int before = woundPixels(Take(kLargeWidth, kLargeHeight));
            piece->SetEnabled(false);
            const Picture without = Take(kLargeWidth, kLargeHeight);
            piece->SetEnabled(true);
            if (woundPixels(without) - before > added) {
                added = woundPixels(without) - before;
                without.Save(name + "Without" + piece->gameObject().name);
            }
        }
        EXPECT_GE(added, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Undead, EveryUndeadKind,
                         ::testing::Values("Walker", "WalkerCrowd", "Runner", "Grabber", "Beast", "Crawler"));
INSTANTIATE_TEST_SUITE_P(Undead, EveryDismemberedKind,
                         ::testing::Values("Walker", "Runner", "Grabber", "Beast", "Crawler"));

// A model added to the generator is framed and lit like the others: none it writes is left out of the list above.
TEST(GeneratedModels, AreAllFramedAndLitByTheViewerTest) {
    const std::filesystem::path folder = engine::GeneratedAssetFolder() / "models";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".glb") continue;
        ++seen;
        const std::string name = entry.path().stem().string();
        EXPECT_NE(std::find(kGeneratedModels.begin(), kGeneratedModels.end(), name), kGeneratedModels.end())
            << folder / entry.path().filename() << " is not in the viewer test's list";
    }
    EXPECT_EQ(seen, static_cast<int>(kGeneratedModels.size()));
}

bool OverlayHas(const engine::DebugOverlay& overlay, const std::string& fragment) {
    for (const std::string& line : overlay.lastLines())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

TEST_F(ModelViewerWindow, ListsTheClipsAndTheKeysChooseAndPlayThem) {
    ASSERT_TRUE(View("models/Pistol.glb"));
    std::vector<std::string> names;
    for (const engine::ModelViewer::Clip& clip : viewer->clips()) names.push_back(clip.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Idle", "Draw", "Hide", "Fire", "Last Fire", "Reload", "FullReload",
                                               "Melee", "SwitchMode", "Interact", "Vault"}));
    EXPECT_TRUE(OverlayHas(window->overlay(), "Model: models/Pistol.glb"));
    for (const std::string& name : names) EXPECT_TRUE(OverlayHas(window->overlay(), ". " + name + "  ")) << name;
    EXPECT_TRUE(OverlayHas(window->overlay(), "2. Draw  0.45 s"));
    EXPECT_EQ(viewer->playingClip(), -1);

    PushKey(SDLK_4);
    Frames(1);
    EXPECT_EQ(viewer->playingClip(), 3);
    Frames(1);
    EXPECT_TRUE(OverlayHas(window->overlay(), "4. Fire  ") && OverlayHas(window->overlay(), "(playing)"));
    // Up/down move the choice; Enter plays it.
    for (int press = 0; press < 2; ++press) {
        PushKey(SDLK_DOWN);
        PushKey(SDLK_DOWN, KMOD_NONE, SDL_KEYUP);
        Frames(1);
    }
    EXPECT_EQ(viewer->selectedClip(), 5);
    EXPECT_EQ(viewer->playingClip(), 3);
    PushKey(SDLK_RETURN);
    Frames(1);
    EXPECT_EQ(viewer->playingClip(), 5);
    auto* animator = viewer->model().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("6 Reload"));
    // Playing on past its end: the chosen clip loops rather than following the model's own transitions.
    RunFor(viewer->clips()[5].length * 1.5);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("6 Reload"));
    PushKey(SDLK_0);
    Frames(1);
    EXPECT_EQ(viewer->playingClip(), -1);
    // Esc ends the viewer: the frame that sees it is the last.
    PushKey(SDLK_ESCAPE);
    Frames(1);
    EXPECT_FALSE(window->RunFrame());
}

TEST_F(ModelViewerWindow, PlayingAClipMovesThePicture) {
    struct Case {
        const char* model;
        const char* clip;
        float at;  // seconds in
    };
    for (const Case& c : {Case{"Pistol", "FullReload", 0.8f}, Case{"Arms", "Left Punch", 0.12f}}) {
        SCOPED_TRACE(c.model);
        window.reset();
        viewer.reset();
        EXPECT_EQ(world.Find("Pistol"), nullptr) << "a viewer takes its model with it";
        ASSERT_TRUE(View(std::string("models/") + c.model + ".glb"));
        const Picture rest = Take();
        int index = -1;
        for (std::size_t i = 0; i < viewer->clips().size(); ++i)
            if (viewer->clips()[i].name == c.clip) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << c.clip;
        viewer->PlayClip(index);
        RunFor(c.at);
        const Picture playing = Take();
        playing.Save(std::string(c.model) + "-" + c.clip);
        EXPECT_GT(playing.DifferingPixels(rest), kWidth * kHeight / 100) << c.clip;
        // Back at rest, the picture is the first one again.
        viewer->PlayClip(-1);
        Frames(1);
        EXPECT_LT(Take().DifferingPixels(rest), kWidth * kHeight / 500);
    }
}

TEST_F(ModelViewerWindow, TheArrowKeysAndAMouseDragOrbitAndTheWheelZooms) {
    ASSERT_TRUE(View("models/Shotgun.glb"));
    const engine::Vector3 centre = viewer->bounds().center;
    const engine::Vector3 start = viewer->camera().transform().position();
    const float distance = viewer->distance();
    // Pressed again every frame: should another test's window take the focus meanwhile (which lets every key
    // go), the next frame holds it again.
    const double end = world.time().time + 0.3;
    while (world.time().time < end) {
        PushKey(SDLK_LEFT);
        ASSERT_TRUE(window->RunFrame());
    }
    PushKey(SDLK_LEFT, KMOD_NONE, SDL_KEYUP);
    Frames(1);
    const engine::Vector3 turned = viewer->camera().transform().position();
    EXPECT_GT((turned - start).magnitude(), distance * 0.2f);
    EXPECT_NEAR((turned - centre).magnitude(), distance, distance * 1e-3f) << "it goes round the model";
    EXPECT_GT(engine::Vector3::Dot(viewer->camera().transform().forward(), (centre - turned).normalized()), 0.999f)
        << "still looking at it";

    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = window->windowID();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window->windowID();
    motion.motion.state = SDL_BUTTON_LMASK;
    motion.motion.yrel = 40;
    SDL_PushEvent(&motion);
    Frames(1);
    EXPECT_GT(viewer->camera().transform().position().y, turned.y + distance * 0.1f) << "a drag down looks from above";

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window->windowID();
    wheel.wheel.y = 3;
    SDL_PushEvent(&wheel);
    Frames(1);
    EXPECT_LT(viewer->distance(), distance * 0.8f);
}

// A file whose animation no controller names: the viewer lists and plays it all the same (no window needed).
class ModelViewerClips : public tarrow_test::AssetStoreTest {};

TEST_F(ModelViewerClips, AClipNoControllerNamesIsListedAndPlays) {
    // One triangle on a node "Tri" under "Root", and a clip "Move" taking it from (0, 0, 0) to (1, 2, 3) in glTF's
    // frame over one second.
    assets.Write("models/Tri.gltf", R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Root", "children": [1]}, {"name": "Tri", "mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
        {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 8},
                      {"buffer": 0, "byteOffset": 44, "byteLength": 8}, {"buffer": 0, "byteOffset": 52, "byteLength": 24}],
      "buffers": [{"byteLength": 76, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAABAAABAQA=="}],
      "animations": [{"name": "Move", "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}],
                      "samplers": [{"input": 2, "output": 3}]}]
    })");
    std::string error;
    std::unique_ptr<engine::ModelViewer> viewer = engine::ModelViewer::Open(world, "models/Tri.gltf", error);
    ASSERT_TRUE(viewer) << error;
    ASSERT_EQ(viewer->clips().size(), 1u);
    EXPECT_EQ(viewer->clips()[0].name, "Move");
    EXPECT_FLOAT_EQ(viewer->clips()[0].length, 1.0f);
    engine::Transform* tri = viewer->model().transform().Find("Root/Tri");
    ASSERT_NE(tri, nullptr);
    world.Step(0.5f);
    EXPECT_EQ(tri->localPosition(), engine::Vector3(0, 0, 0)) << "at rest until a clip is chosen";
    viewer->PlayClip(0);
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_LT((tri->localPosition() - engine::Vector3(-0.5f, 1, 1.5f)).magnitude(), 1e-4f);
    std::vector<std::string> lines;
    viewer->DescribeIn(lines);
    bool listed = false;
    for (const std::string& line : lines) listed = listed || line.find("1. Move  1.00 s  (playing)") != std::string::npos;
    EXPECT_TRUE(listed);
}

// ---- the executable ------------------------------------------------------------------------------------------

using CommandRun = testing_support::CommandOutcome;

CommandRun Tarrow(const std::string& arguments) { return testing_support::RunTarrowCommandLine(arguments); }

TEST(ModelViewerCommand, AMissingOrBrokenModelIsNamedAndExitsWithOne) {
    tarrow_test::TempDir dir;
    std::filesystem::create_directories(dir / "models");
    std::ofstream(dir / "models/Broken.glb", std::ios::binary) << "glTF\x02 not really a model";
    std::ofstream(dir / "models/Empty.gltf") << "";
    const std::string common = "--headless --prefs '" + (dir / "prefs.sqlite3").string() + "' --assets '" +
                               dir.path().string() + "' --view ";
    for (const char* model : {"models/Missing.glb", "models/Broken.glb", "models/Empty.gltf"}) {
        const CommandRun run = Tarrow(common + model);
        EXPECT_EQ(run.status, 1) << model << ":\n" << run.output;
        EXPECT_NE(run.output.find(std::string("the model ") + model + " could not be loaded"), std::string::npos)
            << run.output;
    }
}

TEST(ModelViewerCommand, HeadlessItListsTheModelsClips) {
    tarrow_test::TempDir dir;
    const CommandRun run = Tarrow("--headless --frames 3 --prefs '" + (dir / "prefs.sqlite3").string() +
                           "' --view models/Arms.glb");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("tarrow --view: models/Arms.glb, 7 clips"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Left Punch"), std::string::npos) << run.output;
}

TEST_F(ModelViewerWindow, TheCommandOpensTheViewerInAWindow) {
    const CommandRun run = Tarrow("--frames 5 --size 320x180 --prefs '" + (dir / "viewer.sqlite3").string() +
                           "' --view models/Grenade.glb");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("tarrow --view: models/Grenade.glb"), std::string::npos) << run.output;
}

TEST_F(ModelViewerWindow, TheCommandPlaysAClipFromATimeAndSavesThePicture) {
    const std::string common = "--frames 2 --size 160x200 --prefs '" + (dir / "viewer.sqlite3").string() + "' --view models/Walker.glb ";
    const std::string standing = (dir / "standing.png").string(), lying = (dir / "lying.png").string();
    CommandRun run = Tarrow(common + "--screenshot '" + standing + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    run = Tarrow(common + "--clip d1 --clip-time 1.5 --orbit 90 --screenshot '" + lying + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& file : {standing, lying}) {
        const testing_support::PngSize size = testing_support::ReadPngSize(file);
        EXPECT_EQ(size.width, 160) << file;
        EXPECT_EQ(size.height, 200) << file;
    }
    std::ifstream a(standing, std::ios::binary), b(lying, std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(a)), {}), second((std::istreambuf_iterator<char>(b)), {});
    EXPECT_NE(first, second) << "the death and the turn change the picture";
    // A clip the model does not have is named, and nothing opens.
    run = Tarrow(common + "--clip Moonwalk");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("models/Walker.glb has no clip \"Moonwalk\""), std::string::npos) << run.output;
}

}  // namespace
