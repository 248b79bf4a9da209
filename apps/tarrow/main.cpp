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
#include "engine/scene/Scene.h"
#include "engine/ui/TouchControls.h"
#include "game/core/input/InputManager.h"
#include "game/core/player/CameraControllerReplay.h"
#include "game/core/player/CharacterControllerReplay.h"
#include "ReplayWindow.h"

namespace {

// Exit statuses: what scripts and CI read to tell a good run from a failed one. A failure is a run or check
// that did not do its job: missing or broken assets, a scene that does not load, errors found by --validate.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
// Also returned after parsing, when options clash or when --quality or --spot names something that
// does not exist. A --scene that is not in the build list gives kExitFailure instead.
constexpr int kExitBadCommandLine = 2;

// --frames: a whole number, 0 or more. (CLI11's range checks let "nan" through and print their bounds in
// hundreds of digits; these say what is wanted.)
std::string CheckFrameCount(const std::string& text) {
    // An empty result accepts the text, as CLI11 expects of a validator. from_chars takes no
    // leading space or plus sign and stops at the first character that does not fit, so "12x"
    // leaves stop short of end, and a number too large for an int sets error.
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
    // Parsed as a double but judged as the float the game will use: "1e-60" is a positive double
    // that becomes 0 as a float, so it is refused. from_chars accepts "nan" and "inf" as numbers,
    // which is why the finite test is needed as well.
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
    // Asked only to word the message. The command line is tested first, and a TARROW_ASSETS that
    // is set but empty counts as not set.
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
    // The trailing %c catches leftovers: "1280x720" fills two fields and passes, "1280x720p" fills
    // three and "1280" one, so both of those fail.
    const bool parsed = std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2;
    // Testing the shorter side against the minimum and the longer against the maximum bounds both
    // sides with two comparisons.
    if (!parsed || std::min(width, height) < WindowSettings::kMinSide ||
        std::max(width, height) > WindowSettings::kMaxSide)
        return "the window size is WIDTHxHEIGHT, each from " + std::to_string(engine::WindowSettings::kMinSide) +
               " to " + std::to_string(engine::WindowSettings::kMaxSide) + " pixels, not \"" + text + "\"";
    return {};
}

// Options whose value names something: an empty one names nothing and is refused rather than ignored.
CLI::Validator NotEmpty(std::string what) {
    // The lambda keeps its own copy of what, because the validator lives on in the option after
    // this function has returned.
    return CLI::Validator(
        [what](const std::string& text) {
            return text.empty() ? "the value is " + what + ", not empty" : std::string();
        },
        "NOT EMPTY");
}

// The windowed size given as WIDTHxHEIGHT (already checked).
void ApplyWindowSize(const std::string& text, engine::WindowSettings& settings) {
    // Empty text means --size was not given, and the width and height already in settings stay.
    // The result of sscanf is not needed, since CheckWindowSize has accepted the same text during
    // parsing.
    if (!text.empty()) std::sscanf(text.c_str(), "%dx%d", &settings.width, &settings.height);
}

// What the run asks for that its kind of run cannot do: a picture where nothing is drawn, a spot where no player
// stands. Empty when the options fit together.
struct RunKind {
    // main() fills these by position, so a reordered or inserted field would compile and silently
    // swap meanings. The two replay flags exclude each other, as they differ in whether a scene
    // was named; the others can be true together, such as headless with view.
    bool headless = false, validate = false, bake = false, view = false, lookReplay = false, sceneReplay = false;
};
// Gives the first clash found, so the order of the tests decides which message the user sees. It
// works on its arguments alone, which lets main() call it before anything is opened.
std::string Misfit(const RunKind& run, bool screenshot, bool screenshotOverlay, bool overlay, bool spot, bool touch) {
    if (screenshot) {
        // With both --headless and --validate, this test comes first and the message speaks of
        // --headless.
        if (run.headless)
            return "--screenshot: a headless run draws no picture; leave out --headless to take one in a window";
        if (run.validate) return "--screenshot: --validate draws no picture";
        if (run.bake) return "--screenshot: --bake draws no picture";
        if (run.lookReplay)
            return "--screenshot: a replay without --scene drives the look alone and draws no picture; give it a "
                   "--scene";
    }
    if (screenshotOverlay && !screenshot) return "--screenshot-overlay: there is no --screenshot to put the overlay on";
    // A replay with a scene is not listed because it does have a window unless --headless is
    // given, which the first term covers. The model viewer is allowed too.
    if (overlay && (run.headless || run.validate || run.bake || run.lookReplay))
        return "--overlay: this run opens no window to show the overlay in";
    // Stricter than the overlay's rule: the viewer and both kinds of replay are refused as well,
    // even where they open a window.
    if (touch && (run.headless || run.validate || run.bake || run.view || run.lookReplay || run.sceneReplay))
        return "--touch: only the game in a window shows the touch controls (a replay plays its own input)";
    // Headless is no obstacle here, since the headless game and a headless replay with a scene
    // still have a player to place.
    if (spot) {
        if (run.view || run.validate || run.bake) return "--spot: this run has no player to start at a spot";
        if (run.lookReplay)
            return "--spot: a replay without --scene has no player to start at a spot; give it a --scene";
    }
    return {};
}

// Relative to the asset folder, as the asset store loads it. The help text of --gamepad is built
// from the same constant, so the two cannot drift apart.
constexpr const char* kGamepadBindings = "data/InputBindingsGamepad.json";

}  // namespace

// Parses and cross-checks the options, applies the process-wide overrides, then takes the first
// kind of run that matches: model viewer, bake, validation, replay with a scene, replay of the
// look, and last the game. Each branch returns, so their order decides when several are asked for:
// --view together with --validate opens the viewer.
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
    // The 600 is used as it stands by the headless game alone. The windowed game, the viewer and
    // the replays ask app.count("--frames") instead, because the variable cannot tell a typed 600
    // from the default.
    int frames = 600;
    // Read directly by the headless game. Replays take it only when --frame-time was given, and
    // the windowed game does not use it.
    float frameTime = 1.0f / 60.0f;
    app.add_flag("--headless", headless, "run without a window or sound device, stepping frames as fast as possible");
    app.add_option("--frames", frames, "number of frames to run (headless: default 600; windowed: until closed)")
        ->check(CLI::Validator(CheckFrameCount, "FRAMES >= 0"));
    app.add_option("--frame-time", frameTime, "seconds of each frame (headless)")
        ->check(CLI::Validator(CheckFrameTime, "SECONDS > 0"));
    std::string sceneName, assetFolder, prefsPath;
    bool validate = false;
    app.add_option("--scene", sceneName,
                   "scene of the build list to start with (default: the build list's first scene, as ./scripts/play)")
        ->check(NotEmpty("a scene of the build list"));
    app.add_flag("--validate", validate, "load every scene and data file of the build, report every error, exit 1 on any");
    app.add_option("--assets", assetFolder, "asset folder (default: the source tree's assets/, or $TARROW_ASSETS)");
    app.add_option("--prefs", prefsPath, "preferences store (default: $XDG_DATA_HOME/tarrow/preferences.sqlite3)");
    std::string cacheFolder;
    app.add_option("--cache", cacheFolder,
                   "folder for what the game makes as it runs, such as navigation meshes baked as a scene loads "
                   "(default: $TARROW_CACHE, else $XDG_CACHE_HOME/tarrow, else ~/.cache/tarrow)");
    std::string windowSize;
    bool fullscreen = false, noVSync = false, gamepad = false, gles = false;
    // Here -1 is also a value the user may type, so windowSettings looks at app.count("--fps")
    // rather than at the number.
    int targetFrameRate = -1;
    app.add_option("--size", windowSize, "window size, WIDTHxHEIGHT (default: the last size, else 1280x720)")
        ->check(CLI::Validator(CheckWindowSize, "WIDTHxHEIGHT"));
    app.add_flag("--fullscreen", fullscreen, "start fullscreen at the desktop's resolution (F11 toggles)");
    app.add_flag("--no-vsync", noVSync, "do not wait for the display's refresh");
    app.add_flag("--gles", gles, "draw with OpenGL ES 3.0, as on phones and tablets, instead of OpenGL 3.3 core");
    app.add_option("--fps", targetFrameRate, "frame rate to aim for; -1 runs as fast as it can (default)")
        ->check(CLI::Range(-1, 1000));
    std::string screenshotFile;
    bool screenshotOverlay = false, overlay = false;
    app.add_option("--screenshot", screenshotFile,
                   "after the last frame (see --frames) of a run in a window (the game, a replay with --scene, the "
                   "model viewer), save the picture as this PNG file; not with --headless, where nothing is drawn")
        ->check(NotEmpty("a file name"));
    app.add_flag("--screenshot-overlay", screenshotOverlay,
                 "the screenshot includes the debug overlay when it is shown (F3, --overlay; the viewer shows it)");
    app.add_flag("--overlay", overlay, "open the window with the debug overlay shown (F3 toggles it)");
    std::string quality;
    app.add_option("--quality", quality, "rendering quality for this run, a level of data/QualityLevels.json: Low, "
                                         "Medium or High as shipped (default: the last one chosen, else its start level)")
        ->check(NotEmpty("a quality level's name"));
    float renderScale = -1.0f;
    app.add_option("--render-scale", renderScale,
                   "for this run, the share of the window's size the game draws at, stretched to the window: 0.25 to "
                   "1, or 0 for the quality level's (default: the last one chosen)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // The text must be consumed whole and be exactly 0 or lie in the range: "0.25"
                // passes, "0.2" and "0.5x" do not. NaN fails every comparison in the test and is
                // refused too.
                float value = -1;
                auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                const bool whole = error == std::errc() && stop == text.data() + text.size();
                if (!whole || !(value == 0.0f || (value >= 0.25f && value <= 1.0f)))
                    return std::string("a render scale is 0 or from 0.25 to 1, not \"") + text + "\"";
                return std::string();
            },
            "SCALE"));
    app.add_flag("--gamepad", gamepad, "play with the gamepad bindings (" + std::string(kGamepadBindings) + ")");
    bool touch = false;
    app.add_flag("--touch", touch,
                 "show the touch controls (" + std::string(engine::TouchControls::kLayout) +
                     ") on a desktop, the mouse's left button standing in for a finger (they show by themselves on a "
                     "touch screen)");
    std::string replay;
    app.add_option("--replay", replay,
                   "input script (docs/input.md) to play at its own frame time: with --scene it drives the scene's "
                   "player and prints his state, position and events, in a window (--headless: without); without "
                   "--scene it drives the first-person look alone, headless")
        ->check(CLI::ExistingFile);
    std::string spotName;
    app.add_option("--spot", spotName, "the object of the scene the player starts at (its position and facing), in "
                                       "the game and in replays")
        ->check(NotEmpty("an object of the scene"));
    std::string viewModel;
    // The returned pointer is kept so that --clip and --orbit can declare that they need --view.
    CLI::Option* viewOption = app.add_option("--view", viewModel,
                   "open a model of the asset folder (models/Pistol.glb) in the model viewer: it orbits the model "
                   "and lists its clips, which number keys or up/down and Enter play (headless: lists them)")
        ->type_name("MODEL")
        ->check(NotEmpty("a model of the asset folder"));
    // The viewer's options write straight into this struct; its screenshot is filled in just
    // before the viewer runs.
    engine::ModelViewerStart viewStart;
    CLI::Option* clipOption =
        app.add_option("--clip", viewStart.clip,
                       "with --view: play this clip of the model from the start (or --clip-time)")
            ->type_name("NAME")
            ->check(NotEmpty("a clip of the model"))
            ->needs(viewOption);
    // Needing --clip is enough to need --view as well, since --clip itself needs it.
    app.add_option("--clip-time", viewStart.clipTime, "with --view and --clip: seconds into the clip to start from")
        ->check(CLI::NonNegativeNumber)
        ->needs(clipOption);
    app.add_option("--orbit", viewStart.orbit, "with --view: degrees to turn the camera about the model")
        ->needs(viewOption);
    std::string bakeScene;
    app.add_option("--bake", bakeScene,
                   "bake the navigation mesh of a scene of the build list and save it beside the scene's file");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Prints the help, or the error with a pointer to --help.
        return app.exit(error) == 0 ? kExitSuccess : kExitBadCommandLine;
    }
    // A replay counts as one of the last two kinds, depending on whether --scene came with it.
    const RunKind kind{headless, validate, !bakeScene.empty(), !viewModel.empty(),
                       !replay.empty() && sceneName.empty(), !replay.empty() && !sceneName.empty()};
    // Checked before the sound device, preferences, cache or window are touched, so a refused
    // command line leaves no trace of a run.
    if (std::string misfit = Misfit(kind, !screenshotFile.empty(), screenshotOverlay, overlay, !spotName.empty(), touch);
        !misfit.empty()) {
        std::fprintf(stderr, "tarrow: %s\n", misfit.c_str());
        return kExitBadCommandLine;
    }
    // An empty file name stands for no screenshot; both the game's window and ReplayWindow test
    // for that before saving.
    const engine::ScreenshotRequest screenshot{screenshotFile, screenshotOverlay};
    // Headless runs and replays are silent and deterministic whatever sound card the machine has.
    if (headless || !replay.empty() || validate) engine::AudioDevice::Open(engine::AudioOutput::Loopback);
    // An empty string means the option was not given, and the engine's own choice stands. The
    // overrides must precede the first use of what they set: Folder() is read just below, and the
    // window settings later come from the preferences.
    if (!assetFolder.empty()) engine::AssetStore::SetFolder(assetFolder);
    if (!prefsPath.empty()) engine::Prefs::SetPath(prefsPath);
    if (!cacheFolder.empty()) engine::UserCache::SetFolder(cacheFolder);
    const std::filesystem::path folder = engine::AssetStore::Folder();
    // The overload with an error code does not throw, so a missing path, a plain file and a folder
    // that cannot be examined all end in the same message.
    if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "tarrow: the asset folder %s (%s) does not exist or is not a folder\n", folder.c_str(),
                     FolderOrigin(!assetFolder.empty()));
        return kExitFailure;
    }
    if (!viewModel.empty()) {
        // A headless viewer is handed nullptr instead of these settings, so the preferences are
        // not read for it.
        engine::WindowSettings settings = headless ? engine::WindowSettings() : engine::WindowSettings::FromPrefs();
        ApplyWindowSize(windowSize, settings);
        viewStart.screenshot = screenshot;
        settings.gles = gles;
        // Without --frames the viewer gets -1, not the default of 600. Its return value becomes
        // the exit status as it is.
        return engine::RunModelViewer(viewModel, headless ? nullptr : &settings, app.count("--frames") ? frames : -1,
                                      viewStart);
    }
    if (!bakeScene.empty()) return engine::BakeSceneNavMesh(bakeScene) ? kExitSuccess : kExitFailure;
    if (validate) {
        engine::DataErrors warnings;
        // Warnings are printed and counted but do not affect the status: 0 errors with 3 warnings
        // still exits 0. The findings go to stderr and the one-line summary to stdout, so a script
        // can read them apart.
        engine::DataErrors errors = engine::SceneManager::ValidateBuild(&warnings);
        for (const engine::DataError& error : errors) std::fprintf(stderr, "%s\n", error.ToString().c_str());
        for (const engine::DataError& warning : warnings)
            std::fprintf(stderr, "warning: %s\n", warning.ToString().c_str());
        std::printf("tarrow --validate: %zu errors, %zu warnings in %s\n", errors.size(), warnings.size(),
                    folder.c_str());
        return errors.empty() ? kExitSuccess : kExitFailure;
    }

    // A windowed run's settings: the stored ones, then what the command line asks for this run only.
    auto windowSettings = [&] {
        // The stored settings come first so that the lines after them can override. Call this
        // lambda after the quality block below, because it reads back the level chosen there.
        engine::WindowSettings settings = engine::WindowSettings::FromPrefs();
        ApplyWindowSize(windowSize, settings);
        // The flag works one way: it turns fullscreen on, while leaving it out keeps the stored
        // mode. The same goes for --no-vsync, which can only turn the wait off.
        if (fullscreen) settings.fullscreen = true;
        if (noVSync) settings.vsync = false;
        settings.gles = gles;
        if (app.count("--fps")) settings.targetFrameRate = targetFrameRate;
        if (!quality.empty()) settings.qualityLevel = engine::QualitySettings::GetQualityLevel();
        if (app.count("--render-scale")) settings.renderScale = renderScale;
        if (touch) settings.captureMouse = false;  // the mouse is a finger on the touch controls
        return settings;
    };
    const bool lookReplay = !replay.empty() && sceneName.empty();
    // Runs that draw nothing skip the quality file unless --quality was given; then it is loaded
    // even for them, so that a wrong name is refused in every run that gets this far.
    if ((!headless && !lookReplay) || !quality.empty()) {
        engine::QualitySettings::LoadFromAssets();  // a broken file is logged; the engine's levels stand in
        // The levels have to be loaded before a name can be looked up among them.
        if (!quality.empty() && !engine::QualitySettings::SetQualityLevel(quality)) {
            std::string known;
            // The separator goes before each name but the first, giving for example "Low, Medium,
            // High".
            for (const std::string& name : engine::QualitySettings::names()) known += (known.empty() ? "" : ", ") + name;
            std::fprintf(stderr, "tarrow: --quality: no quality level \"%s\" (the levels are %s)\n", quality.c_str(),
                         known.c_str());
            return kExitBadCommandLine;
        }
    }

    if (!replay.empty() && !sceneName.empty()) {
        Tarrow::Core::Player::PlayerReplayOptions options;
        options.m_SceneName = sceneName;
        options.m_ScriptPath = replay;
        options.m_SpotName = spotName;
        // Set only when given, so that otherwise the replay's own defaults apply and not the 600
        // frames and 1/60 s of the headless game.
        if (app.count("--frames")) options.m_Frames = frames;
        if (app.count("--frame-time")) options.m_FrameSeconds = frameTime;
        // Declared outside the if because options keeps a pointer to the view, which must outlive
        // the call to RunPlayerReplay. The optional stays empty for a headless replay, and no
        // window settings are read.
        std::optional<ReplayWindow> view;
        if (!headless) options.m_View = &view.emplace(windowSettings(), overlay, screenshot);
        const Tarrow::Core::Player::PlayerReplayResult result = Tarrow::Core::Player::RunPlayerReplay(options);
        // A spot that does not exist is a mistake in the command line and gives 2, just as in the
        // game below; other failures give 1.
        return result.m_Ok ? kExitSuccess : result.m_NoSuchSpot ? kExitBadCommandLine : kExitFailure;
    }
    if (lookReplay) {
        Tarrow::Core::Player::LookReplayOptions options;
        options.m_ScriptPath = replay;
        if (app.count("--frames")) options.m_Frames = frames;
        if (app.count("--frame-time")) options.m_FrameSeconds = frameTime;
        return Tarrow::Core::Player::RunLookReplay(options).m_Ok ? kExitSuccess : kExitFailure;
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
    // Tested before FirstScene() is asked for, so that it is called on a list with at least one
    // scene.
    if (buildList->scenes.empty()) {
        std::fprintf(stderr, "tarrow: the build list %s lists no scenes; no scene to run\n",
                     (folder / "build.json").c_str());
        return kExitFailure;
    }
    // Without --scene the game opens where ./scripts/play does: the build list's first scene.
    const std::string scene = sceneName.empty() ? buildList->FirstScene() : sceneName;
    // IndexOf gives a negative number for a name that is not listed. Checking here, before the
    // world and window exist, lets the message offer the names that would work.
    if (buildList->IndexOf(scene) < 0) {
        std::fprintf(stderr, "tarrow: scene \"%s\" is not in the build list %s; its scenes are %s\n", scene.c_str(),
                     (folder / "build.json").c_str(), buildList->SceneNames().c_str());
        return kExitFailure;
    }

    // Declared before the window on purpose: locals are destroyed in reverse order, so the window
    // goes first, while the world it was opened on still exists.
    engine::World world;
    // The window comes before the scene, so that a machine without a display says so at once.
    std::unique_ptr<engine::GameWindow> window;
    if (!headless) {
        std::string error;
        window = engine::GameWindow::Open(world, windowSettings(), error);
        if (!window) {
            std::fprintf(stderr, "tarrow: %s\n", error.c_str());
            return kExitFailure;
        }
        AddGameSections(window->overlay());
        window->overlay().SetVisible(overlay);
        // The touch controls live in every window and show on a touch screen (or with --touch). A broken layout
        // costs them only, unless they were asked for.
        engine::DataErrors errors;
        // A null layer means the layout could not be used. The errors are printed before that is
        // tested, so whatever was reported is seen in either case.
        engine::TouchControls* layer = engine::TouchControls::Create(world, engine::TouchControls::kLayout, errors);
        for (const engine::DataError& e : errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
        if (!layer) {
            std::fprintf(stderr, "tarrow: the touch controls %s could not be loaded%s\n", engine::TouchControls::kLayout,
                         touch ? "" : "; playing without them");
            // With --touch the missing controls end the run; without it the message is a notice
            // and the game goes on.
            if (touch) return kExitFailure;
        } else if (touch) {
            // Goes together with captureMouse = false in windowSettings: a captured mouse could
            // not point at the controls.
            layer->visibility = engine::TouchVisibility::Always;
            layer->mouseAsFinger = true;
        }
    }
    if (gamepad) {
        // Looked up before the scene wakes, so the player's controls take these instead of the scene's.
        engine::DataErrors errors;
        // The cast gives null both when nothing was loaded and when the file holds some other type
        // of asset, so one test covers the two cases.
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
    // A false result ends the run before anything is stepped; with a window, it has already been
    // opened by then and closes as main() returns.
    if (!scenes.Load(scene)) {
        std::fprintf(stderr, "tarrow: scene \"%s\" did not load (errors above)\n", scene.c_str());
        return kExitFailure;
    }
    // The load is completed here and not left to the first frame, because the spot is looked up
    // among the scene's objects right after.
    scenes.FinishPendingLoad();
    if (!spotName.empty()) {
        // An empty string means the player was placed; otherwise it holds the reason, and the run
        // ends before its first frame.
        if (std::string missing = Tarrow::Core::Player::StartPlayerAtSpot(world, scene, spotName); !missing.empty()) {
            std::fprintf(stderr, "tarrow: --spot: %s\n", missing.c_str());
            return kExitBadCommandLine;
        }
    }
    if (window) {
        // Without --frames, -1 lets the game run until the window is closed.
        window->Run(app.count("--frames") ? frames : -1);
        std::printf("tarrow: ran %lld frames in a window in %.3f s of game time; scene \"%s\"\n",
                    static_cast<long long>(window->lastFrame().frame), world.time().time, scene.c_str());
        // Run has returned but the window is still open, so the picture is that of the last frame.
        // The summary is printed first and appears even when the save fails.
        if (!screenshot.file.empty() && !window->SaveScreenshot(screenshot)) {
            std::fprintf(stderr, "tarrow: the screenshot %s could not be saved (reason above)\n",
                         screenshot.file.c_str());
            return kExitFailure;
        }
        return kExitSuccess;
    }
    // Each step advances the same frameTime however long it really took, which keeps runs
    // repeatable. The defaults ask for 600 steps of 1/60 s, about 10 s of game time. A quit
    // requested by the game ends the loop early, and --frames 0 takes no step at all.
    for (int frame = 0; frame < frames && !world.quitRequested(); ++frame) world.Step(frameTime);
    world.Quit();
    // The count comes from the world and not from the loop's limit, so a run that quit early does
    // not report the full number asked for.
    std::printf("tarrow: ran %d frames headless in %.3f s of game time; %zu objects; scene \"%s\"\n",
                world.time().frameCount, world.time().time, world.objectCount(), scene.c_str());
    return kExitSuccess;
}
