// The Tarrow FPS executable: runs the game, or a headless session for tools, tests and CI.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/UserCache.h"
#include "engine/nav/NavSceneFiles.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Scene.h"
#include "game/core/input/InputManager.h"
#include "game/core/player/CameraControllerReplay.h"
#include "game/core/player/CharacterControllerReplay.h"
#include "game/core/player/PlayerStatus.h"
#include "game/core/weapons/WeaponStatus.h"

namespace {

// Exit statuses: what scripts and CI read to tell a good run from a failed one. A failure is a run or check
// that did not do its job: missing or broken assets, a scene that does not load, errors found by --validate.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadCommandLine = 2;

// --frames: a whole number, 0 or more. (CLI11's range checks let "nan" through and print their bounds in
// hundreds of digits; these say what is wanted.)
std::string CheckFrameCount(const std::string& text) {
    int count = -1;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, count);
    if (error != std::errc() || stop != end || count < 0)
        return "the number of frames is a whole number from 0 to " + std::to_string(std::numeric_limits<int>::max()) +
               ", not \"" + text + "\"";
    return {};
}

// --frame-time: the seconds each frame advances the game, which must move it forward (NaN would make
// the world treat every frame as taking no time).
std::string CheckFrameTime(const std::string& text) {
    double seconds = std::nan("");
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, seconds);
    const float asFloat = static_cast<float>(seconds);
    if (error != std::errc() || stop != end || !std::isfinite(asFloat) || !(asFloat > 0.0f))
        return "the frame time must be a positive finite number of seconds, not \"" + text + "\"";
    return {};
}

// Where the asset folder came from, for the message when it is missing.
const char* FolderOrigin(bool givenOnCommandLine) {
    if (givenOnCommandLine) return "given by --assets";
    if (const char* fromEnvironment = std::getenv("TARROW_ASSETS"); fromEnvironment && *fromEnvironment)
        return "given by $TARROW_ASSETS";
    return "the source tree's assets/, the default";
}

// --size: WIDTHxHEIGHT in pixels, each side within what a window may be.
std::string CheckWindowSize(const std::string& text) {
    using engine::WindowSettings;
    int width = 0, height = 0;
    char extra = 0;
    const bool parsed = std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2;
    if (!parsed || std::min(width, height) < WindowSettings::kMinSide ||
        std::max(width, height) > WindowSettings::kMaxSide)
        return "the window size is WIDTHxHEIGHT, each from " + std::to_string(engine::WindowSettings::kMinSide) +
               " to " + std::to_string(engine::WindowSettings::kMaxSide) + " pixels, not \"" + text + "\"";
    return {};
}

constexpr const char* kGamepadBindings = "data/InputBindingsGamepad.json";

}  // namespace

int main(int argc, char** argv) {
    // Every world refuses such a build; saying so first spares a half-started run.
    try {
        engine::Registry::RequireDistinctNames();
    } catch (const engine::RegistryError& error) {
        std::fprintf(stderr, "tarrow: %s\n", error.what());
        return kExitFailure;
    }
    CLI::App app{"Tarrow FPS - a level-based first-person shooter"};
    app.footer("Playing: the game opens in a window (its size and mode are remembered). W A S D walk, the mouse "
               "looks, Shift runs, Ctrl crouches, Space jumps; a gamepad's sticks walk and look with --gamepad. "
               "Esc frees the mouse and a click takes it again; F3 shows the debug overlay; F11 or Alt+Enter "
               "toggles fullscreen. Without a display, run --headless.\n\n"
               "Exit status: 0 on success; 1 when the run or the check fails (missing asset folder or build list, "
               "a scene that does not load, errors found by --validate); 2 for a bad command line.");
    bool headless = false;
    int frames = 600;
    float frameTime = 1.0f / 60.0f;
    app.add_flag("--headless", headless, "run without a window or sound device, stepping frames as fast as possible");
    app.add_option("--frames", frames, "number of frames to run (headless: default 600; windowed: until closed)")
        ->check(CLI::Validator(CheckFrameCount, "FRAMES >= 0"));
    app.add_option("--frame-time", frameTime, "seconds of each frame (headless)")
        ->check(CLI::Validator(CheckFrameTime, "SECONDS > 0"));
    std::string sceneName, assetFolder, prefsPath;
    bool validate = false;
    app.add_option("--scene", sceneName, "scene of the build list to start with (default: build index 0)");
    app.add_flag("--validate", validate, "load every scene and data file of the build, report every error, exit 1 on any");
    app.add_option("--assets", assetFolder, "asset folder (default: the source tree's assets/, or $TARROW_ASSETS)");
    app.add_option("--prefs", prefsPath, "preferences store (default: $XDG_DATA_HOME/tarrow/preferences.sqlite3)");
    std::string cacheFolder;
    app.add_option("--cache", cacheFolder,
                   "folder for what the game makes as it runs, such as navigation meshes baked as a scene loads "
                   "(default: $TARROW_CACHE, else $XDG_CACHE_HOME/tarrow, else ~/.cache/tarrow)");
    std::string windowSize;
    bool fullscreen = false, noVSync = false, gamepad = false, gles = false;
    int targetFrameRate = -1;
    app.add_option("--size", windowSize, "window size, WIDTHxHEIGHT (default: the last size, else 1280x720)")
        ->check(CLI::Validator(CheckWindowSize, "WIDTHxHEIGHT"));
    app.add_flag("--fullscreen", fullscreen, "start fullscreen at the desktop's resolution (F11 toggles)");
    app.add_flag("--no-vsync", noVSync, "do not wait for the display's refresh");
    app.add_flag("--gles", gles, "draw with OpenGL ES 3.0, as on phones and tablets, instead of OpenGL 3.3 core");
    app.add_option("--fps", targetFrameRate, "frame rate to aim for; -1 runs as fast as it can (default)")
        ->check(CLI::Range(-1, 1000));
    std::string screenshotFile;
    app.add_option("--screenshot", screenshotFile,
                   "in a window: after the last frame (see --frames), save the picture as this PNG file");
    std::string quality;
    app.add_option("--quality", quality, "rendering quality for this run, a level of data/QualityLevels.json: Low, "
                                         "Medium or High as shipped (default: the last one chosen, else its start level)");
    app.add_flag("--gamepad", gamepad, "play with the gamepad bindings (" + std::string(kGamepadBindings) + ")");
    std::string replay;
    app.add_option("--replay", replay,
                   "input script (docs/input.md) to play headless: with --scene it drives the scene's player and "
                   "prints his state, position and events; without, it drives the first-person look alone")
        ->check(CLI::ExistingFile);
    std::string spotName;
    app.add_option("--spot", spotName, "with --replay and --scene: the scene object the player starts at (its position "
                                       "and facing)");
    std::string viewModel;
    app.add_option("--view", viewModel,
                   "open a model of the asset folder (models/Pistol.glb) in the model viewer: it orbits the model "
                   "and lists its clips, which number keys or up/down and Enter play (headless: lists them)")
        ->type_name("MODEL");
    engine::ModelViewerStart viewStart;
    app.add_option("--clip", viewStart.clip, "with --view: play this clip of the model from the start (or --clip-time)")
        ->type_name("NAME");
    app.add_option("--clip-time", viewStart.clipTime, "with --view and --clip: seconds into the clip to start from")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--orbit", viewStart.orbit, "with --view: degrees to turn the camera about the model");
    std::string bakeScene;
    app.add_option("--bake", bakeScene,
                   "bake the navigation mesh of a scene of the build list and save it beside the scene's file");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Prints the help, or the error with a pointer to --help.
        return app.exit(error) == 0 ? kExitSuccess : kExitBadCommandLine;
    }
    // Headless runs and replays are silent and deterministic whatever sound card the machine has.
    if (headless || !replay.empty() || validate) engine::AudioDevice::Open(engine::AudioOutput::Loopback);
    if (!assetFolder.empty()) engine::AssetStore::SetFolder(assetFolder);
    if (!prefsPath.empty()) engine::Prefs::SetPath(prefsPath);
    if (!cacheFolder.empty()) engine::UserCache::SetFolder(cacheFolder);
    const std::filesystem::path folder = engine::AssetStore::Folder();
    if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "tarrow: the asset folder %s (%s) does not exist or is not a folder\n", folder.c_str(),
                     FolderOrigin(!assetFolder.empty()));
        return kExitFailure;
    }
    if (!viewModel.empty()) {
        engine::WindowSettings settings = headless ? engine::WindowSettings() : engine::WindowSettings::FromPrefs();
        if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &settings.width, &settings.height);
        viewStart.screenshot = screenshotFile;
        settings.gles = gles;
        return engine::RunModelViewer(viewModel, headless ? nullptr : &settings, app.count("--frames") ? frames : -1, viewStart);
    }
    if (!bakeScene.empty()) return engine::BakeSceneNavMesh(bakeScene) ? kExitSuccess : kExitFailure;
    if (validate) {
        engine::DataErrors warnings;
        engine::DataErrors errors = engine::SceneManager::ValidateBuild(&warnings);
        for (const engine::DataError& error : errors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
        for (const engine::DataError& warning : warnings)
            std::fprintf(stderr, "warning: %s\n", warning.ToString().c_str());
        std::printf("tarrow --validate: %zu errors, %zu warnings in %s\n", errors.size(), warnings.size(),
                    folder.c_str());
        return errors.empty() ? kExitSuccess : kExitFailure;
    }

    if (!replay.empty() && !sceneName.empty()) {
        Tarrow::Core::Player::PlayerReplayOptions options;
        options.m_SceneName = sceneName;
        options.m_ScriptPath = replay;
        options.m_SpotName = spotName;
        if (app.count("--frames")) options.m_Frames = frames;
        if (app.count("--frame-time")) options.m_FrameSeconds = frameTime;
        return Tarrow::Core::Player::RunPlayerReplay(options).m_Ok ? 0 : 1;
    }
    if (!replay.empty()) {
        Tarrow::Core::Player::LookReplayOptions options;
        options.m_ScriptPath = replay;
        if (app.count("--frames")) options.m_Frames = frames;
        if (app.count("--frame-time")) options.m_FrameSeconds = frameTime;
        return Tarrow::Core::Player::RunLookReplay(options).m_Ok ? 0 : 1;
    }

    // The scene manager would log an unreadable build list and go on with none: that is no game to run.
    engine::DataErrors buildListErrors;
    std::optional<engine::BuildList> buildList = engine::BuildList::Read(folder, buildListErrors);
    if (!buildList) {
        for (const engine::DataError& error : buildListErrors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
        std::fprintf(stderr, "tarrow: the build list %s cannot be read; no scene to run\n",
                     (folder / "build.json").c_str());
        return kExitFailure;
    }
    if (buildList->scenes.empty()) {
        std::fprintf(stderr, "tarrow: the build list %s lists no scenes; no scene to run\n",
                     (folder / "build.json").c_str());
        return kExitFailure;
    }

    if (!headless || !quality.empty()) {
        engine::QualitySettings::LoadFromAssets();  // a broken file is logged; the engine's levels stand in
        if (!quality.empty() && !engine::QualitySettings::SetQualityLevel(quality)) {
            std::string known;
            for (const std::string& name : engine::QualitySettings::names()) known += (known.empty() ? "" : ", ") + name;
            std::fprintf(stderr, "tarrow: --quality: no quality level \"%s\" (the levels are %s)\n", quality.c_str(),
                         known.c_str());
            return kExitBadCommandLine;
        }
    }

    engine::World world;
    // The window comes before the scene, so that a machine without a display says so at once.
    std::unique_ptr<engine::GameWindow> window;
    if (!headless) {
        engine::WindowSettings settings = engine::WindowSettings::FromPrefs();
        if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &settings.width, &settings.height);
        if (fullscreen) settings.fullscreen = true;
        if (noVSync) settings.vsync = false;
        settings.gles = gles;
        if (app.count("--fps")) settings.targetFrameRate = targetFrameRate;
        if (!quality.empty()) settings.qualityLevel = engine::QualitySettings::GetQualityLevel();
        std::string error;
        window = engine::GameWindow::Open(world, settings, error);
        if (!window) {
            std::fprintf(stderr, "tarrow: %s\n", error.c_str());
            return kExitFailure;
        }
        window->overlay().AddSection("Player", Tarrow::Core::Player::DescribePlayerStatus);
        window->overlay().AddSection("Weapons", Tarrow::Core::Weapons::DescribeWeaponStatus);
    }
    if (gamepad) {
        // Looked up before the scene wakes, so the player's controls take these instead of the scene's.
        engine::DataErrors errors;
        auto* bindings = dynamic_cast<Tarrow::Core::Input::InputBindings*>(
            world.GetSubsystem<engine::AssetStore>().LoadAsset(kGamepadBindings, errors));
        if (!bindings) {
            for (const engine::DataError& error : errors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
            std::fprintf(stderr, "tarrow: the gamepad bindings %s could not be loaded\n", kGamepadBindings);
            return kExitFailure;
        }
        Tarrow::Core::Input::InputManager::UseBindings(bindings);
    }
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    bool started = sceneName.empty() ? scenes.Load(0) : scenes.Load(sceneName);
    if (!started) {
        std::fprintf(stderr, "tarrow: scene \"%s\" did not load (errors above)\n",
                     sceneName.empty() ? buildList->scenes.front().c_str() : sceneName.c_str());
        return kExitFailure;
    }
    scenes.FinishPendingLoad();
    if (window) {
        window->Run(app.count("--frames") ? frames : -1);
        std::printf("tarrow: ran %lld frames in a window in %.3f s of game time\n",
                    static_cast<long long>(window->lastFrame().frame), world.time().time);
        if (!screenshotFile.empty() && !engine::ScreenCapture::CaptureScreenshot(screenshotFile)) {
            std::fprintf(stderr, "tarrow: the screenshot %s could not be saved (reason above)\n", screenshotFile.c_str());
            return kExitFailure;
        }
        return kExitSuccess;
    }
    for (int frame = 0; frame < frames && !world.quitRequested(); ++frame) world.Step(frameTime);
    world.Quit();
    std::printf("tarrow: ran %d frames headless in %.3f s of game time; %zu objects\n", world.time().frameCount,
                world.time().time, world.objectCount());
    return kExitSuccess;
}
