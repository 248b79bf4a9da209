// The Tarrow FPS executable: runs the game, or a headless session for tools, tests and CI.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/data/AssetStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Scene.h"
#include "game/core/player/CameraControllerReplay.h"
#include "game/core/player/CharacterControllerReplay.h"

int main(int argc, char** argv) {
    CLI::App app{"Tarrow FPS - a level-based first-person shooter"};
    bool headless = false;
    int frames = 600;
    float frameTime = 1.0f / 60.0f;
    app.add_flag("--headless", headless, "run without a window or sound device, stepping frames as fast as possible");
    app.add_option("--frames", frames, "number of frames to run (headless)")->check(CLI::NonNegativeNumber);
    app.add_option("--frame-time", frameTime, "seconds of each frame (headless)")->check(CLI::PositiveNumber);
    std::string sceneName, assetFolder, prefsPath;
    bool validate = false;
    app.add_option("--scene", sceneName, "scene of the build list to start with (default: build index 0)");
    app.add_flag("--validate", validate, "load every scene and data file of the build, report every error, exit 1 on any");
    app.add_option("--assets", assetFolder, "asset folder (default: the source tree's assets/, or $TARROW_ASSETS)");
    app.add_option("--prefs", prefsPath, "preferences store (default: $XDG_DATA_HOME/tarrow/preferences.sqlite3)");
    std::string replay;
    app.add_option("--replay", replay,
                   "input script (docs/input.md) to play headless: with --scene it drives the scene's player and "
                   "prints his state, position and events; without, it drives the first-person look alone")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);
    // Headless runs and replays are silent and deterministic whatever sound card the machine has.
    if (headless || !replay.empty() || validate) engine::AudioDevice::Open(engine::AudioOutput::Loopback);
    if (!assetFolder.empty()) engine::AssetStore::SetFolder(assetFolder);
    if (!prefsPath.empty()) engine::Prefs::SetPath(prefsPath);
    if (validate) {
        engine::DataErrors errors = engine::SceneManager::ValidateBuild();
        for (const engine::DataError& error : errors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
        std::printf("tarrow --validate: %zu errors in %s\n", errors.size(), engine::AssetStore::Folder().c_str());
        return errors.empty() ? 0 : 1;
    }

    if (!replay.empty() && !sceneName.empty()) {
        Tarrow::Core::Player::PlayerReplayOptions options;
        options.sceneName = sceneName;
        options.scriptPath = replay;
        if (app.count("--frames")) options.frames = frames;
        if (app.count("--frame-time")) options.frameSeconds = frameTime;
        return Tarrow::Core::Player::RunPlayerReplay(options).ok ? 0 : 1;
    }
    if (!replay.empty()) {
        Tarrow::Core::Player::LookReplayOptions options;
        options.scriptPath = replay;
        if (app.count("--frames")) options.frames = frames;
        if (app.count("--frame-time")) options.frameSeconds = frameTime;
        return Tarrow::Core::Player::RunLookReplay(options).ok ? 0 : 1;
    }

    if (!headless)
        engine::Log::Warning("The windowed game arrives with the rendering module; running headless for now");

    engine::World world;
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    bool started = sceneName.empty() ? scenes.buildList().scenes.empty() || scenes.Load(0) : scenes.Load(sceneName);
    if (!started) return 1;
    scenes.FinishPendingLoad();
    for (int frame = 0; frame < frames && !world.quitRequested(); ++frame) world.Step(frameTime);
    world.Quit();
    std::printf("tarrow: ran %d frames headless in %.3f s of game time; %zu objects\n", world.time().frameCount,
                world.time().time, world.objectCount());
    return 0;
}
