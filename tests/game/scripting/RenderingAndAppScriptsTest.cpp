// The scene scripting helpers that change the look and the application: ambient and fog colours eased toward
// their ends, fog distances pushed out, camera views, grass wind, quality levels, frame-rate targets and the C
// key's numbered screenshots at twice the screen's size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Core.h"
#include "engine/core/Reflection.h"
#include "engine/geometry/Terrain.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "game/scripting/CaptureScreenshot.h"
#include "game/scripting/SetTargetFrameRate.h"
#include "game/scripting/SetTargetFrameRate2.h"
#include "game/scripting/anblight.h"
#include "game/scripting/fov.h"
#include "game/scripting/lertCloor.h"
#include "game/scripting/qualitySettinga.h"
#include "game/scripting/screenResu.h"
#include "game/scripting/windSpeed.h"
#include "support/PngSize.h"
#include "support/WorldFixture.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Runs scripts that change the scene's look or the application's settings, then reads the outcome
// from RenderSettings, cameras, lights, terrain data or engine-wide statics. Scripts are driven by
// flags that take effect over the following frames, by operations sent by name, or by a scripted
// key. RenderSettings and the components belong to a test's own world, but the frame rate, quality
// level and capture settings do not, so they are put back in the fixture's destructor or at the
// end of the test that changed them.
constexpr float kFrame = 1.0f / 60.0f;

class RenderingAndAppScriptsTest : public testing_support::WorldTest {
protected:
    // Shared with the input subsystem, which reads it as a key source, while the test keeps this
    // handle to tap keys.
    std::shared_ptr<ScriptedInput> keys = std::make_shared<ScriptedInput>();
    RenderingAndAppScriptsTest() { world.GetSubsystem<InputSubsystem>().AddSource(keys); }
    ~RenderingAndAppScriptsTest() override {
        // The target rate and the vsync request live outside the world, so without this a test's
        // values would reach the next one. Taking the request also clears it.
        Application::SetTargetFrameRate(-1);
        Application::TakeVSyncRequest();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step(kFrame);
    }
    // Sums the absolute differences of the four channels: from white to the dusk colour below it
    // is 0.7 + 0.9 + 0.6 + 0 = 2.2.
    static float Distance(Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
    }
};

// Two scripts can ease the ambient light, lertCloor and anblight, and both write the same
// RenderSettings, so only one of them has its flag set at a time.
TEST_F(RenderingAndAppScriptsTest, AmbientAndFogColoursConvergeOnTheirEndsWhileTheirFlagsAreSet) {
    auto* settings = Make("Look")->AddComponent<RenderSettings>();
    const Color dusk(0.3f, 0.1f, 0.4f, 1), night(0.02f, 0.02f, 0.08f, 1), mist(0.6f, 0.6f, 0.65f, 1);
    auto* ambient = Make("Ambient")->AddComponent<lertCloor>();
    ambient->startColor = Color::white();
    ambient->endColor = dusk;
    ambient->colorSpeed = 0.5f;
    auto* mood = Make("Mood")->AddComponent<anblight>();
    mood->fogClor = Color::white();
    mood->fogEndClor = mist;
    mood->fogColorSpeed = 0.5f;
    Frames(30);
    EXPECT_EQ(settings->ambientLight, RenderSettings{}.ambientLight) << "nothing until their flags are set";

    ambient->changeColors = true;
    Frames(2);
    // Looked at after two frames to tell easing from a jump: the colour must still be visibly
    // short of its end.
    const float early = Distance(settings->ambientLight, dusk);
    EXPECT_GT(early, 0.05f);
    // From a distance of 2.2 at the start, 62 frames must bring it under 0.01, which takes a
    // shrink of over 8 % a frame on average.
    Frames(60);
    EXPECT_LT(Distance(settings->ambientLight, dusk), 0.01f);
    EXPECT_LT(Distance(ambient->startColor, dusk), 0.01f) << "the stored colour itself moves";

    mood->fadeFogColor = true;
    mood->changeColors = true;  // anblight's own ambient ease toward its own end colour
    mood->ambColor = dusk;
    mood->ambendColor = night;
    mood->colorSpeed = 0.5f;
    // Switched off before the next frames, or it would keep pulling the ambient light to dusk
    // while anblight pulls it to night.
    ambient->changeColors = false;
    Frames(90);
    EXPECT_LT(Distance(settings->fogColor, mist), 0.01f);
    EXPECT_LT(Distance(settings->ambientLight, night), 0.01f);
}

TEST_F(RenderingAndAppScriptsTest, TheFogEndAndThenStartMoveOutUntilTheirMarks) {
    auto* settings = Make("Look")->AddComponent<RenderSettings>();
    // The start lies 4 behind the end and both move at the same speed, so the end reaches 50 while
    // the start is still near 46.
    settings->fogStartDistance = 40;
    settings->fogEndDistance = 44;
    auto* mood = Make("Mood")->AddComponent<anblight>();
    mood->fogSpeed = 6;  // units a second
    GameObject* wall = Make("Wall");
    mood->box = wall->AddComponent<BoxCollider>();
    Step(kFrame);
    // One call sets all four flags and disables the box, so the ambient and fog colours ease along
    // with the distances.
    mood->gameObject().SendMessage("turnOnBool");
    EXPECT_FALSE(mood->box->enabled());
    EXPECT_TRUE(mood->startFog && mood->endFog && mood->changeColors && mood->fadeFogColor);
    Frames(30);  // half a second: both move 3 units
    EXPECT_NEAR(settings->fogEndDistance, 47, 0.05f);
    EXPECT_NEAR(settings->fogStartDistance, 43, 0.05f);
    Frames(60);  // the end passes 50 and stops; the start stops with it
    EXPECT_FALSE(mood->endFog);
    // A frame moves the end by 6 / 60 = 0.1 and it stops only once past 50, so it may come to rest
    // a step beyond.
    EXPECT_NEAR(settings->fogEndDistance, 50.1f, 0.1f);
    const float start = settings->fogStartDistance;
    EXPECT_LT(start, 50.0f);
    EXPECT_TRUE(mood->startFog) << "the start never reached its mark";
    Frames(60);
    EXPECT_FLOAT_EQ(settings->fogStartDistance, start) << "it moves only while the end does";

    // Sets both distances outright, whatever the easing had reached.
    mood->gameObject().SendMessage("fogDist");
    EXPECT_EQ(settings->fogEndDistance, 45);
    EXPECT_EQ(settings->fogStartDistance, 5);
}

TEST_F(RenderingAndAppScriptsTest, AnblightsCallsCloseTheViewShowAndHideAndRaiseTheLight) {
    // The light's mask is built from layer names, so the test gives these names numbers of its own
    // and can work out the mask: 512 + 1024 + 2048.
    Layers::SetName(9, "ai");
    Layers::SetName(10, "pp");
    Layers::SetName(11, "grab");
    auto* settings = Make("Look")->AddComponent<RenderSettings>();
    auto* mood = Make("Mood")->AddComponent<anblight>();
    mood->camDis = Make("Camera")->AddComponent<Camera>();
    mood->solidClor = Color(0.1f, 0.1f, 0.1f, 1);
    mood->fogEndClor = Color(0.2f, 0.3f, 0.4f, 1);
    mood->camdist = 35;
    GameObject* shown = Make("Shown");
    shown->SetActive(false);
    GameObject* hidden = Make("Hidden");
    mood->enbObj = {shown};
    mood->disabObj = {hidden};
    mood->myLight = Make("Lamp")->AddComponent<Light>();
    Step(kFrame);
    GameObject& object = mood->gameObject();
    // Four separate operations, checked together below; they touch different things, so their
    // order does not show in the results.
    for (const char* operation : {"camDist", "turnOn", "turnOff", "lightIntenInstant"}) object.SendMessage(operation);
    EXPECT_EQ(mood->camDis->farClipPlane, 35);
    EXPECT_EQ(mood->camDis->backgroundColor, mood->solidClor);
    EXPECT_EQ(settings->fogColor, mood->fogEndClor);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(mood->myLight->intensity, 2);
    EXPECT_EQ(mood->myLight->cullingMask, (1 << 9) | (1 << 10) | (1 << 11));

    // lightInten, called each frame by the level, raises the light with game time until its maximum.
    mood->changeIntensity = true;
    mood->intensitySpeed = 0.5f;
    mood->maxIntensity = 1.0f;
    object.SendMessage("lightInten");
    // The intensity is worked out from total game time, not added to what was there: the 2 set
    // above drops to about 0.008 if one frame has passed.
    EXPECT_NEAR(mood->myLight->intensity, Time::time() * 0.5f, 1e-5f);
    // The maximum of 1 at 0.5 a second is reached at 2 s; running on to 3 s shows that it then
    // stays put.
    while (Time::time() < 3.0f) {
        Step(kFrame);
        object.SendMessage("lightInten");
    }
    EXPECT_FALSE(mood->changeIntensity);
    EXPECT_GE(mood->myLight->intensity, 1.0f);
    // The last raise may pass the maximum by one frame's share, 0.5 / 60 or about 0.008, hence the
    // margin of 0.01.
    EXPECT_LT(mood->myLight->intensity, 1.01f);
}

TEST_F(RenderingAndAppScriptsTest, AnblightOnASceneWithoutRenderSettingsMakesThemSoItsFogShows) {
    // Confirms the starting point: with settings already there, the test would prove nothing about
    // their being made.
    ASSERT_EQ(RenderSettings::Current(), nullptr);
    auto* mood = Make("Mood")->AddComponent<anblight>();
    mood->gameObject().SendMessage("fogDist");
    // Asserted, not just expected, because the next line reads through the pointer.
    ASSERT_NE(RenderSettings::Current(), nullptr);
    EXPECT_EQ(RenderSettings::Current()->fogEndDistance, 45);
}

TEST_F(RenderingAndAppScriptsTest, CamerasKeepTheirFieldOfViewAndTheCornerViewport) {
    auto* camera = Make("Camera")->AddComponent<Camera>();
    auto* zoom = camera->gameObject().AddComponent<fov>();
    zoom->mycam = camera;
    // A value the script has to overwrite within one frame.
    camera->fieldOfView = 90;
    Step(kFrame);
    EXPECT_EQ(camera->fieldOfView, 60) << "held at camfov every frame";
    // The slider's value travels as the message's argument and replaces the angle that is held, so
    // it survives the next step.
    zoom->gameObject().SendMessage("fovslider", Argument(35.0f));
    Step(kFrame);
    EXPECT_EQ(camera->fieldOfView, 35);

    // 206 × 189 pixels at the top right: on a 1030 × 945 screen, the last fifth each way.
    ScreenCapture::SetScreenSize(1030, 945);
    auto* inset = Make("Inset camera")->AddComponent<Camera>();
    inset->gameObject().AddComponent<screenResu>();
    Step(kFrame);
    // The corner is the screen less the inset: (1030 - 206) / 1030 = 0.8 across and (945 - 189) /
    // 945 = 0.8 up.
    EXPECT_NEAR(inset->rect.x, 0.8f, 1e-5f);
    EXPECT_NEAR(inset->rect.y, 0.8f, 1e-5f);
    EXPECT_EQ(inset->rect.z, 1.0f);
    EXPECT_EQ(inset->rect.w, 1.0f);
    // The screen size is kept by ScreenCapture and not by the world, so it is put back for later
    // tests.
    ScreenCapture::SetScreenSize(1280, 720);
}

// A stand-in for the vegetation set's wind settings, which registers the number the wind script writes.
class VegetationWindStandIn : public Behaviour {
public:
    // The wind script reaches this field by its registered name, so renaming it would break the
    // link. The 0.5 differs from the 2 and 1 that are written to it.
    float grassWindSpeed = 0.5f;
};

TEST_F(RenderingAndAppScriptsTest, WindCallsSetTheGrassWavingAndTheVegetationsWind) {
    auto data = std::make_shared<TerrainData>();
    // The asset is handed to the world before the terrain refers to it.
    world.AddAsset(data);
    auto* terrain = Make("Terrain")->AddComponent<Terrain>();
    terrain->terrainData = data.get();
    auto* weather = Make("Weather")->AddComponent<windSpeed>();
    weather->wind = terrain;
    auto* vegetation = Make("Vegetation")->AddComponent<VegetationWindStandIn>();
    weather->cWind = vegetation;
    weather->part = Make("Leaves");
    struct Case {
        const char* operation;
        float strength, speed, amount, vegetationSpeed;
    };
    // The rows share one terrain and one vegetation component, so their order matters: the two
    // tWind rows expect 0.5 because nothing has written the vegetation's speed yet.
    for (const Case& c : {Case{"tWindOn", 1, 1, 1, 0.5f}, Case{"tWindOff", 0.5f, 1, 0.7f, 0.5f},
                          Case{"aGwindOn", 1, 1, 1, 2}, Case{"aGwindOff", 0.5f, 1, 0.7f, 1}}) {
        SCOPED_TRACE(c.operation);
        weather->gameObject().SendMessage(c.operation);
        EXPECT_EQ(data->wavingGrassStrength, c.strength);
        EXPECT_EQ(data->wavingGrassSpeed, c.speed);
        EXPECT_EQ(data->wavingGrassAmount, c.amount);
        EXPECT_EQ(vegetation->grassWindSpeed, c.vegetationSpeed);
    }
    weather->gameObject().SendMessage("disabPart");
    EXPECT_FALSE(weather->part->activeSelf());
    weather->gameObject().SendMessage("enabPart");
    EXPECT_TRUE(weather->part->activeSelf());
}

TEST_F(RenderingAndAppScriptsTest, QualityAndFrameRateScriptsSetTheApplication) {
    // Remembered because the quality level is shared by the whole process; it is put back below.
    const int before = QualitySettings::GetQualityLevel();
    auto* quality = Make("Settings menu")->AddComponent<qualitySettinga>();
    quality->OnChangeQuality(0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    LogCapture log;
    quality->OnChangeQuality(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0) << "an unknown level is refused and said so";
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    QualitySettings::SetQualityLevel(before);

    // Throws away any request left over, so that the one read further down can only come from this
    // script.
    Application::TakeVSyncRequest();
    GameObject* holder = Make("Frame rate");
    // Held inactive until target is set, so waking applies 45 at once, before any step.
    holder->SetActive(false);
    holder->AddComponent<SetTargetFrameRate>()->target = 45;
    holder->SetActive(true);
    EXPECT_EQ(Application::targetFrameRate(), 45);
    Application::SetTargetFrameRate(120);  // someone else
    Step(kFrame);
    EXPECT_EQ(Application::targetFrameRate(), 45) << "set again every frame it differs";
    // The script also asks for vsync to be off; reading the request here empties it, which the
    // last check of this test depends on.
    EXPECT_EQ(Application::TakeVSyncRequest(), std::optional<bool>(false));

    // Removed first, as it would otherwise set 45 again in each frame and hide what the second
    // script does.
    Object::Destroy(holder);
    Step(kFrame);
    // Added to an active object, so it wakes at once with its default target, and 30 is in force
    // before the first step.
    auto* once = Make("Frame rate 2")->AddComponent<SetTargetFrameRate2>();
    EXPECT_EQ(Application::targetFrameRate(), 30);
    once->target = 50;  // what a level's data sets before the first frame
    Step(kFrame);
    EXPECT_EQ(Application::targetFrameRate(), 50);
    Application::SetTargetFrameRate(120);
    Step(kFrame);
    EXPECT_EQ(Application::targetFrameRate(), 120) << "set only twice";
    EXPECT_EQ(Application::TakeVSyncRequest(), std::nullopt) << "vsync is left alone";
}

TEST_F(RenderingAndAppScriptsTest, TheCKeyNumbersScreenshotsFromZeroAtTwiceTheScreenAndNeverOverwrites) {
    // The process id keeps runs going on at the same time out of each other's folder.
    const fs::path folder = fs::path(::testing::TempDir()) / ("tarrow_capture_key_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ScreenCapture::SetCaptureFolder(folder.string());
    ScreenCapture::SetScreenSize(40, 30);
    auto* capture = Make("Capture")->AddComponent<CaptureScreenshot>();
    Step(kFrame);
    for (int press = 0; press < 2; ++press) {
        // A tap is good for one press: the step after it takes one picture, and a step without a
        // tap takes none.
        keys->Tap(KeyCode::C);
        Step(kFrame);
    }
    for (const char* name : {"Screenshot0.png", "Screenshot1.png"}) {
        const testing_support::PngSize size = testing_support::ReadPngSize(folder / name);
        EXPECT_EQ(size.width, 80) << name;
        EXPECT_EQ(size.height, 60) << name;
    }
    // Holds the number to try next, not the last one used: after pictures 0 and 1 it is 2.
    EXPECT_EQ(capture->_shotIndex, 2);
    Step(kFrame);
    EXPECT_FALSE(fs::exists(folder / "Screenshot2.png")) << "one picture a press";

    // A picture of an earlier run is there already: the next press takes the next free number.
    { std::ofstream(folder / "Screenshot2.png") << "kept"; }
    keys->Tap(KeyCode::C);
    Step(kFrame);
    std::ifstream kept(folder / "Screenshot2.png");
    std::string text;
    kept >> text;
    // Proves the existing file was left as it was; the new picture went to number 3 instead.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(testing_support::ReadPngSize(folder / "Screenshot3.png").width, 80);
    // Moves past both the number skipped and the one just used: 2 was taken, 3 was written, so 4
    // is next.
    EXPECT_EQ(capture->_shotIndex, 4);

    // Capture folder and screen size outlast the test's world, so they are put back before the
    // folder is deleted.
    ScreenCapture::SetCaptureFolder("");
    ScreenCapture::SetScreenSize(1280, 720);
    fs::remove_all(folder);
}

}  // namespace

// Registers the field under its own name, which lets the wind script set it without knowing the
// component's type. It stands outside the unnamed namespace but can still name the class, as both
// are in the same file.
TARROW_REFLECT(VegetationWindStandIn, engine::Behaviour, [](auto& c) { TARROW_FIELD(grassWindSpeed); });
