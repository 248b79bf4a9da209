// Every scene of the build loaded in the background, after another scene had loaded what it shares, is the scene
// a load at once makes: the same objects, fields and references, written out alike.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Core.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/Scene.h"
#include "engine/core/World.h"

namespace {

// The active scene's objects written out, as the scene format writes them (references to assets and templates by
// their paths in the store, so a reference to a copy the store does not know is written as null).
engine::Json ActiveScene(engine::World& world) {
    const int handle = engine::SceneManager::GetActiveScene().handle;
    std::vector<const engine::GameObject*> roots;
    for (engine::GameObject* root : world.RootObjects())
        if (root->sceneHandle == handle) roots.push_back(root);
    return engine::SaveObjects(roots, &world.GetSubsystem<engine::AssetStore>());
}

engine::Json LoadedAtOnce(const std::string& scene) {
    engine::World world;
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    EXPECT_TRUE(scenes.Load(scene));
    scenes.FinishPendingLoad();
    return ActiveScene(world);
}

engine::Json LoadedInTheBackgroundAfter(const std::string& first, const std::string& scene) {
    engine::World world;
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    EXPECT_TRUE(scenes.Load(first));
    scenes.FinishPendingLoad();
    world.Step(1.0f / 60.0f);
    auto operation = scenes.LoadAsync(scene);
    for (int frame = 0; frame < 5000 && !operation->isDone(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.Step(0.0f);  // no time passes: the scene is compared as it woke
    }
    EXPECT_TRUE(operation->isDone() && !operation->failed()) << scene;
    return ActiveScene(world);
}

TEST(BackgroundSceneLoad, EveryShippedSceneIsTheSceneALoadAtOnceMakes) {
    engine::DataErrors errors;
    const auto list = engine::BuildList::Read(engine::AssetStore::Folder(), errors);
    ASSERT_TRUE(list);
    const std::vector<std::string> names = list->scenes;
    ASSERT_GE(names.size(), 2u);
    for (const std::string& scene : names) {
        SCOPED_TRACE(scene);
        // First a scene that shares much with this one (the player, the guns, the surfaces).
        const std::string first = scene == "Armory" ? "TestRange" : "Armory";
        const engine::Json atOnce = LoadedAtOnce(scene);
        const engine::Json inTheBackground = LoadedInTheBackgroundAfter(first, scene);
        ASSERT_FALSE(atOnce.empty());
        EXPECT_TRUE(atOnce == inTheBackground) << engine::Json::diff(atOnce, inTheBackground).dump(1).substr(0, 4000);
    }
}

}  // namespace
