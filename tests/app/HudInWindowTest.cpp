// The heads-up display drawn in a real window over the Armory, at 16:9 and 4:3: the prompt, the crosshair and the
// counters where their anchors put them and visibly drawn there, then the pause menu and the death screen.
#include <stb_image.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/WindowFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Ui.h"
#include "game/core/player/DamageHandler.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/ui/HudParts.h"
#include "game/ui/MenuController.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // The pixel `x` from the left and `y` from the bottom, as the interface counts.
    const unsigned char* At(int x, int y) const { return &rgb[((height - 1 - y) * width + x) * 3]; }
};

class HudInWindow : public app_test::WindowTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    std::shared_ptr<engine::ScriptedInput> keys = std::make_shared<engine::ScriptedInput>();
    Tarrow::UI::MenuController* menu = nullptr;
    float scale = 1;  // interface units to pixels: the reference 1920x1080 matched half by width, half by height

    bool Start() {
        engine::WindowSettings settings = Small();
        settings.width = GetParam().first;
        settings.height = GetParam().second;
        settings.captureMouse = true;  // as the game plays: a click in the window takes the mouse back
        if (!Open(settings)) return false;
        world.GetSubsystem<engine::InputSubsystem>().AddSource(keys);
        auto& scenes = world.GetSubsystem<engine::SceneManager>();
        EXPECT_TRUE(scenes.Load("Armory"));
        scenes.FinishPendingLoad();
        engine::GameObject* spot = world.Find("Spot Assault Rifle");
        engine::GameObject* player = world.Find("Player");
        if (!spot || !player || !world.Find("HUD")) return false;
        player->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
        menu = world.Find("HUD")->GetComponent<Tarrow::UI::MenuController>();
        scale = std::sqrt(settings.width / 1920.0f * (settings.height / 1080.0f));
        Frames(40);
        return menu != nullptr;
    }
    engine::GameObject* Part(const std::string& name) {
        return testing_support::FindBelow(world.Find("HUD")->transform(), name);
    }
    engine::Rect Bounds(const std::string& name) {
        engine::GameObject* object = Part(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? engine::RectTransform::Of(*object).screenBounds() : engine::Rect{};
    }
    Picture Shot(const std::string& name) {
        const std::string file = (dir / (name + ".png")).string();
        EXPECT_TRUE(window->SaveScreenshot(file, false));
        Picture picture;
        int channels = 0;
        stbi_set_flip_vertically_on_load(0);  // rows from the top, as the file has them (the engine sets its own)
        std::unique_ptr<unsigned char, void (*)(void*)> pixels(
            stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3), stbi_image_free);
        if (pixels) picture.rgb.assign(pixels.get(), pixels.get() + picture.width * picture.height * 3);
        return picture;
    }
    // The share of the pixels of `area` that differ between the two pictures by more than a little.
    static float Changed(const Picture& a, const Picture& b, const engine::Rect& area) {
        int changed = 0, all = 0;
        for (int y = std::max(0, int(area.yMin())); y < std::min(a.height, int(std::ceil(area.yMax()))); ++y)
            for (int x = std::max(0, int(area.xMin())); x < std::min(a.width, int(std::ceil(area.xMax()))); ++x) {
                ++all;
                int most = 0;
                for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a.At(x, y)[c] - b.At(x, y)[c]));
                changed += most > 40;
            }
        return all ? float(changed) / float(all) : 0.0f;
    }
    // A press and release of the left button at a point counted from the bottom left.
    void ClickAt(engine::Vector2 point) {
        const int x = static_cast<int>(point.x), y = GetParam().second - 1 - static_cast<int>(point.y);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = window->windowID();
        motion.motion.x = x;
        motion.motion.y = y;
        SDL_PushEvent(&motion);
        Frames(1);
        PushClick(x, y);
        Frames(2);
    }
    // Where an element's corner should be: `anchor` of the screen plus `offset` interface units.
    engine::Vector2 Expected(engine::Vector2 anchor, engine::Vector2 offset) const {
        return {anchor.x * GetParam().first + offset.x * scale, anchor.y * GetParam().second + offset.y * scale};
    }
};

TEST_P(HudInWindow, PromptCrosshairAndCountersWhereTheirAnchorsPutThem) {
    ASSERT_TRUE(Start());
    const auto [width, height] = GetParam();
    ASSERT_TRUE(Part("Pickup")->activeInHierarchy()) << "looking at the rifle on the rack";

    // Frozen, the same frame with and without the display shows what the display draws.
    engine::Time::SetTimeScale(0);
    Frames(2);
    const Picture prompt = Shot("prompt");
    Part("HUD Canvas")->SetActive(false);
    Frames(2);
    const Picture bare = Shot("bare");
    Part("HUD Canvas")->SetActive(true);
    ASSERT_EQ(prompt.width, width);

    // The prompt: centred, 230 units below the middle.
    const engine::Rect pickup = Bounds("Pickup");
    EXPECT_NEAR(pickup.center().x, width / 2.0f, 1.0f);
    EXPECT_NEAR(pickup.center().y, Expected({0.5f, 0.5f}, {0, -230}).y, 1.0f);
    EXPECT_GT(Changed(prompt, bare, pickup), 0.03f) << "the prompt's letters are drawn there";
    // The use key above it.
    EXPECT_GT(Changed(prompt, bare, Bounds("Key Button")), 0.3f);

    // The counters: the grenades' group's bottom-right corner 600 units from the right, 44 up.
    const engine::Rect grenades = Bounds("Grenades");
    const engine::Vector2 corner = Expected({1, 0}, {-600, 44});
    EXPECT_NEAR(grenades.xMax(), corner.x, 1.0f);
    EXPECT_NEAR(grenades.yMin(), corner.y, 1.0f);
    EXPECT_GT(Changed(prompt, bare, grenades), 0.05f);
    const engine::Rect shots = Bounds("Adrenaline Shots");
    EXPECT_NEAR(shots.xMax(), Expected({1, 0}, {-760, 44}).x, 1.0f);
    EXPECT_GT(Changed(prompt, bare, shots), 0.05f);

    // The rifle picked up and drawn: its crosshair, and its rounds in the bottom-right corner.
    engine::Time::SetTimeScale(1);
    keys->Tap(engine::KeyCode::F);
    for (int i = 0; i < 150; ++i) Frames(1);
    auto* manager = world.Find("Player")->GetComponent<Tarrow::Core::Weapons::WeaponManager>();
    ASSERT_EQ(manager->GunName(), "Assault Rifle");
    engine::Time::SetTimeScale(0);
    Frames(2);
    const Picture armed = Shot("armed");
    Part("HUD Canvas")->SetActive(false);
    Frames(2);
    const Picture armedBare = Shot("armed-bare");
    Part("HUD Canvas")->SetActive(true);

    const float gap = 192 * (1 - manager->Accuracy());
    // Each arm starts `gap` units from the centre.
    const engine::Rect up = Bounds("Up");
    EXPECT_NEAR(up.center().x, width / 2.0f, 1.0f);
    EXPECT_NEAR(up.yMin(), Expected({0.5f, 0.5f}, {0, gap}).y, 1.0f);
    const engine::Rect left = Bounds("Left");
    EXPECT_NEAR(left.xMax(), Expected({0.5f, 0.5f}, {-gap, 0}).x, 1.0f);
    EXPECT_NEAR(left.center().y, height / 2.0f, 1.0f);
    EXPECT_GT(Changed(armed, armedBare, up), 0.3f) << "the crosshair's upper arm";
    EXPECT_GT(Changed(armed, armedBare, left), 0.3f);
    const engine::Rect rounds = Bounds("Current Ammo");
    EXPECT_NEAR(rounds.xMax(), Expected({1, 0}, {-48 - 130, 40}).x, 1.0f);
    EXPECT_NEAR(rounds.yMin(), Expected({1, 0}, {-48 - 130, 40}).y, 1.0f);
    EXPECT_GT(Changed(armed, armedBare, rounds), 0.03f) << "the rounds' digits";

    // The pause menu over the level, from the Escape key: its buttons in the middle, the display gone.
    engine::Time::SetTimeScale(1);
    PushKey(SDLK_ESCAPE);
    Frames(1);
    PushKey(SDLK_ESCAPE, KMOD_NONE, SDL_KEYUP);
    Frames(2);
    ASSERT_TRUE(Part("Pause Canvas")->activeInHierarchy());
    const Picture paused = Shot("paused");
    EXPECT_FALSE(Part("HUD Canvas")->activeInHierarchy());
    const engine::Rect resume = Bounds("Resume");
    EXPECT_NEAR(resume.center().x, width / 2.0f, 1.0f);
    EXPECT_NEAR(resume.center().y, Expected({0.5f, 0.5f}, {0, 110}).y, 1.0f);
    EXPECT_GT(Changed(paused, armedBare, resume), 0.5f) << "the Resume button";

    // A click on Resume, as the mouse makes it: the free cursor stays with the menu, which resumes the game.
    ClickAt(resume.center());
    Frames(3);
    EXPECT_TRUE(Part("HUD Canvas")->activeInHierarchy()) << "resumed by the click";
    EXPECT_FALSE(Part("Pause Canvas")->activeInHierarchy());
    EXPECT_EQ(engine::Input::cursorLockState(), engine::CursorLockMode::Locked);

    // The death screen: red title, quotation, darkened level.
    world.Find("Head")->GetComponent<Tarrow::Core::Player::DamageHandler>()->Damage(1000);
    Frames(3);
    const Picture dead = Shot("dead");
    ASSERT_TRUE(Part("Death Canvas")->activeInHierarchy());
    const engine::Rect title = Bounds("Death Title");
    EXPECT_NEAR(title.center().y, Expected({0.5f, 0.5f}, {0, 250}).y, 1.0f);
    int red = 0;
    for (int y = int(title.yMin()); y < int(title.yMax()); ++y)
        for (int x = int(title.xMin()); x < int(title.xMax()); ++x) {
            const unsigned char* p = dead.At(x, y);
            red += p[0] > 120 && p[1] < 60;
        }
    EXPECT_GT(red, 20) << "the red title";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudInWindow, testing::Values(std::pair{640, 360}, std::pair{600, 450}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
