// The interface's cost per frame: a HUD of 200 elements on a 1920 × 1080 canvas drawn in a 1280 × 720 screen —
// 100 sprites of the HUD's sheet, 20 radial fills that change every frame, 40 fixed labels and 40 texts whose
// numbers change every frame (ammunition, scores, timers) — laid out, made into the screen layer's draws and
// submitted, with the world's frame (the interface's stage) around it. Main-thread CPU time; the software
// rasterizer's own threads are not counted. The figures also give the screen layer's draw calls and the
// allocations a frame makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GlContext.h"
#include "drivers/AllocationCount.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;

struct Hud {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::unique_ptr<RenderSystem> renderer;
    Canvas* canvas = nullptr;
    std::vector<Text*> changing;
    std::vector<Image*> fills;

    bool Start(benchmark::State& state) {
        std::string why;
        if (!bench_support::AcquireGlContext(why)) {
            state.SkipWithError(("no OpenGL 3.3 context: " + why).c_str());
            return false;
        }
        renderer = RenderSystem::Create(why);
        if (!renderer) {
            state.SkipWithError(why.c_str());
            return false;
        }
        ScreenCapture::SetScreenSize(kScreenWidth, kScreenHeight);
        return Build(state);
    }

    RectTransform* Rect(Vector2 anchor, Vector2 position, Vector2 size) {
        GameObject* object = world->CreateGameObject("Element");
        object->transform().SetParent(&canvas->transform(), false);
        RectTransform& rect = RectTransform::Of(*object);
        rect.anchorMin = rect.anchorMax = anchor;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return &rect;
    }

    bool Build(benchmark::State& state) {
        GameObject* root = world->CreateGameObject("HUD");
        RectTransform::Of(*root);
        root->AddComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
        canvas = root->AddComponent<Canvas>();
        const std::array<const char*, 8> names = {"Pistol", "Shotgun", "AssaultRifle", "SniperRifle",
                                                  "SubmachineGun", "Grenade", "Adrenaline", "RadarDot"};
        std::vector<Sprite*> sprites;
        for (const char* name : names) {
            DataErrors errors;
            auto* sprite = dynamic_cast<Sprite*>(
                world->GetSubsystem<AssetStore>().LoadAsset(std::string("sprites/hud/") + name + ".json", errors));
            if (!sprite) {
                state.SkipWithError((std::string("the HUD's sprite ") + name + " did not load (build the assets)").c_str());
                return false;
            }
            sprites.push_back(sprite);
        }
        // A grid of cells over the screen, 20 across: each element gets its own.
        auto cell = [](int i) { return Vector2(60.0f + 90.0f * static_cast<float>(i % 20), 80.0f + 95.0f * static_cast<float>(i / 20)); };
        int next = 0;
        for (int i = 0; i < 100; ++i, ++next) {
            auto* image = Rect({0, 0}, cell(next), {64, 64})->gameObject().AddComponent<Image>();
            image->sprite = sprites[static_cast<std::size_t>(i) % sprites.size()];
            image->raycastTarget = false;
        }
        for (int i = 0; i < 20; ++i, ++next) {
            auto* image = Rect({0, 0}, cell(next), {64, 64})->gameObject().AddComponent<Image>();
            image->sprite = sprites[7];
            image->type = ImageType::Filled;
            image->fillMethod = FillMethod::Radial360;
            image->raycastTarget = false;
            fills.push_back(image);
        }
        for (int i = 0; i < 80; ++i, ++next) {
            auto* text = Rect({0, 0}, cell(next), {88, 40})->gameObject().AddComponent<Text>();
            text->fontSize = 24;
            text->raycastTarget = false;
            text->text = i < 40 ? "000" : "AMMO";
            if (i < 40) changing.push_back(text);
        }
        return true;
    }

    void Frame(int frame) {
        // Numbers of up to three digits: short strings, as the HUD's counters are.
        char digits[8];
        for (std::size_t i = 0; i < changing.size(); ++i) {
            std::snprintf(digits, sizeof digits, "%d", (frame + static_cast<int>(i) * 7) % 1000);
            changing[i]->text = digits;
        }
        for (std::size_t i = 0; i < fills.size(); ++i)
            fills[i]->fillAmount = static_cast<float>((frame + static_cast<int>(i) * 13) % 100) / 100.0f;
        world->Step(1.0f / 60.0f);
        renderer->Render(*world, kScreenWidth, kScreenHeight);
    }
};

void BM_HudOf200ElementsWith40ChangingTexts(benchmark::State& state) {
    Hud hud;
    if (!hud.Start(state)) return;
    int frame = 0;
    for (int i = 0; i < 120; ++i) hud.Frame(frame++);  // every glyph of every size in the atlas
    const std::uint64_t before = bench::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        hud.Frame(frame++);
        ++frames;
    }
    // The driver's and the world's other stages count too: a figure above 0 is worth a look, not proof.
    state.counters["allocationsPerFrame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(frames, 1));
    const RenderStats& stats = hud.renderer->LastFrameStats();
    state.counters["screenDrawCalls"] = stats.screenDrawCalls;
    state.counters["screenTriangles"] = stats.screenTriangles;
    state.counters["elements"] = static_cast<double>(UiSystem::Of(*hud.world).drawnCount());
    ScreenCapture::SetScreenSize(1280, 720);
}
BENCHMARK(BM_HudOf200ElementsWith40ChangingTexts)->Unit(benchmark::kMillisecond);

}  // namespace
