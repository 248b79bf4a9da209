// tarrow --screenshot in every run that has a window: the game, the model viewer and a replay each save the last
// frame at the window's size, with the debug overlay on it when asked; and the window's log says what the
// driver gave (quality level, anti-aliasing, vsync) as it is.
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/WindowFixture.h"
#include "support/PngSize.h"
#include "support/RunTarrow.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CommandOutcome;

const std::string kWalkScript =
    (fs::path(__FILE__).parent_path().parent_path() / "game/player/replays/TestRangeWalk.json").string();

class ScreenshotCommand : public app_test::WindowTest {
protected:
    CommandOutcome Run(std::vector<std::string> arguments) {
        for (std::string extra : {"--prefs", "@/prefs.sqlite3", "--cache", "@/cache", "--size", "320x180"})
            arguments.push_back(extra);
        for (std::string& argument : arguments)
            if (argument.starts_with("@")) argument = dir.path().string() + argument.substr(1);
        return testing_support::RunTarrow(arguments);
    }

    // The mean brightness (0..1) of a rectangle of a PNG file, from its top left.
    static float Brightness(const fs::path& file, int x0, int y0, int x1, int y1) {
        int width = 0, height = 0, channels = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(file.c_str(), &width, &height, &channels, 3),
                                                               stbi_image_free);
        if (!pixels) return -1;
        double sum = 0;
        int count = 0;
        for (int y = y0; y < std::min(y1, height); ++y)
            for (int x = x0; x < std::min(x1, width); ++x, ++count)
                for (int c = 0; c < 3; ++c) sum += pixels.get()[(y * width + x) * 3 + c] / 255.0;
        return count ? static_cast<float>(sum / (3 * count)) : -1;
    }
};

struct ShotCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

class EveryWindowedRun : public ScreenshotCommand, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(EveryWindowedRun, SavesItsLastFrame) {
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.end(), {"--screenshot", "@/shot.png"});
    const CommandOutcome run = Run(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    const testing_support::PngSize size = testing_support::ReadPngSize(dir / "shot.png");
    EXPECT_EQ(size.width, 320) << run.output;
    EXPECT_EQ(size.height, 180);
}

INSTANTIATE_TEST_SUITE_P(
    App, EveryWindowedRun,
    ::testing::Values(ShotCase{"the_game", {"--scene", "TestRange", "--frames", "5"}},
                      ShotCase{"the_model_viewer", {"--view", "models/Grenade.glb", "--frames", "3"}},
                      ShotCase{"a_replay", {"--scene", "TestRange", "--replay", kWalkScript, "--frames", "20"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The overlay (a dark panel at the top left) is on the picture only when asked for.
TEST_F(ScreenshotCommand, IncludesTheOverlayWhenAsked) {
    const CommandOutcome without = Run({"--scene", "TestRange", "--frames", "5", "--overlay", "--screenshot", "@/a.png"});
    const CommandOutcome with = Run({"--scene", "TestRange", "--frames", "5", "--overlay", "--screenshot-overlay",
                                     "--screenshot", "@/b.png"});
    ASSERT_EQ(without.status, 0) << without.output;
    ASSERT_EQ(with.status, 0) << with.output;
    const float plain = Brightness(dir / "a.png", 4, 4, 120, 40);
    const float overlaid = Brightness(dir / "b.png", 4, 4, 120, 40);
    EXPECT_GT(plain, 0.3f) << "the sky of the test range";
    EXPECT_LT(overlaid, plain - 0.1f) << "the overlay's panel darkens the top left";
}

// --touch puts the on-screen controls over the game on a desktop: the stick's knob, resting bright in the lower
// left, is on the picture only then; a run without a window to show them in refuses the option.
TEST_F(ScreenshotCommand, ShowsTheTouchControlsWhenAsked) {
    const CommandOutcome without = Run({"--scene", "Armory", "--frames", "5", "--screenshot", "@/a.png"});
    const CommandOutcome with = Run({"--scene", "Armory", "--frames", "5", "--touch", "--screenshot", "@/b.png"});
    ASSERT_EQ(without.status, 0) << without.output;
    ASSERT_EQ(with.status, 0) << with.output;
    // The knob rests at (470, 320) of the layout's 1920 x 1080, 150 across: a sixth of that in 320 x 180.
    const float plain = Brightness(dir / "a.png", 72, 121, 84, 133);
    const float touch = Brightness(dir / "b.png", 72, 121, 84, 133);
    EXPECT_GT(touch, plain + 0.15f) << "the knob brightens its spot (" << plain << " -> " << touch << ")";
    EXPECT_GT(touch, 0.6f);

    const CommandOutcome headless = Run({"--scene", "Armory", "--frames", "1", "--headless", "--touch"});
    EXPECT_EQ(headless.status, 2) << headless.output;
    EXPECT_NE(headless.output.find("--touch: only the game in a window"), std::string::npos) << headless.output;
}

// The log says what the context and the driver actually gave, once, without contradicting itself.
TEST_F(ScreenshotCommand, TheLogSaysWhatTheDriverGave) {
    const CommandOutcome run = Run({"--scene", "TestRange", "--frames", "2", "--quality", "Medium"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Window: quality level \"Medium\", "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" anti-aliasing"), std::string::npos) << run.output;
    const bool refused = run.output.find("the graphics driver keeps it off") != std::string::npos;
    const bool claimedOn = run.output.find(", vsync on,") != std::string::npos;
    EXPECT_FALSE(refused && claimedOn) << run.output;
    EXPECT_EQ(run.output.find("does not let the game turn vsync"), std::string::npos) << run.output;
}

}  // namespace
