// Gait files: the shipped ones and the defaults lie inside the limits, and a file out of range is refused with
// the file and the field, as a gun file is, leaving nothing loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "game/core/animation/MotionData.h"
#include "support/RefusedLoad.h"

namespace {

using engine::Assets;
using Tarrow::Core::Animation::MotionData;

// Walks the shipped folder instead of a fixed list of names, so a newly added gait file is
// range-checked without touching the loop.
TEST(MotionDataTest, TheDefaultsAndEveryShippedGaitFit) {
    EXPECT_FALSE(MotionData().FindRangeFault());
    engine::World world;
    int gaits = 0;
    for (const auto& entry : std::filesystem::directory_iterator(engine::AssetStore::Folder() / "data/motion")) {
        // The iterator yields full paths, so the path is rebuilt relative to the asset folder, the
        // form Load is given elsewhere in these tests.
        const std::string path = "data/motion/" + entry.path().filename().string();
        SCOPED_TRACE(path);
        MotionData* gait = Assets::Load<MotionData>(path);
        ASSERT_NE(gait, nullptr);
        // The message is only evaluated when the check fails, so the fault is dereferenced only
        // when there is one.
        EXPECT_FALSE(gait->FindRangeFault()) << gait->FindRangeFault()->m_Message;
        ++gaits;
    }
    // Without an exact count, an empty folder would pass the loop unnoticed. Adding or removing a
    // gait means changing this number.
    EXPECT_EQ(gaits, 6) << "walking, running and broken legs, for the camera and the weapon";
}

TEST(MotionDataTest, AGaitFileOutOfRangeIsRefusedWithTheFileAndField) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    engine::World world;
    // Each pair is one JSON field and the text its refusal must contain; the shorter texts leave
    // out the range. 1e38 and 3e38 still fit in a float, so it is the limits that refuse them. For
    // a vector or a curve the message gives the offending number, such as 5 from [0, 5, 0].
    const std::pair<const char*, const char*> cases[] = {
        {R"("m_Speed": 1e38)", "/fields/m_Speed: m_Speed is 1e+38; it must be between 0 and 10"},
        {R"("m_Speed": -0.5)", "/fields/m_Speed: m_Speed is -0.5; it must be between 0 and 10"},
        {R"("m_Smoothness": -1)", "/fields/m_Smoothness: m_Smoothness is -1; it must be between 0.01 and 10"},
        {R"("m_Smoothness": 0)", "/fields/m_Smoothness: m_Smoothness is 0"},
        {R"("m_VerticalAmplitude": 720)", "/fields/m_VerticalAmplitude: m_VerticalAmplitude is 720; it must be between -90 and 90"},
        {R"("m_RotationAmplitude": -91)", "/fields/m_RotationAmplitude: m_RotationAmplitude is -91"},
        {R"("m_VelocityInfluence": 1e30)", "/fields/m_VelocityInfluence: m_VelocityInfluence is 1e+30"},
        {R"("m_PositionOffset": [0, 5, 0])", "/fields/m_PositionOffset: m_PositionOffset is 5; it must be between -1 and 1"},
        {R"("m_RotationOffset": [0, 0, 180])", "/fields/m_RotationOffset: m_RotationOffset is 180"},
        {R"("m_VerticalAnimationCurve": [[0, 1, 0, 0], [1, 3e38, 0, 0]])",
         "/fields/m_VerticalAnimationCurve: a key of m_VerticalAnimationCurve is 3e+38; it must be between -10 and 10"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [field, reason] = cases[i];
        SCOPED_TRACE(field);
        // The index gives each case its own path, so finding the path in the log points to this
        // case's file.
        const std::string path = "data/motion/broken_" + std::to_string(i) + ".json";
        const std::string all = testing_support::LogOfRefusedLoad<MotionData>(
            assets, path, std::string(R"({"type": "MotionData", "fields": {)") + field + "}}");
        EXPECT_NE(all.find(path), std::string::npos) << all;
        EXPECT_NE(all.find(reason), std::string::npos) << all;
    }
    // Must run before edge.json is loaded, since that load succeeds and leaves a MotionData
    // behind.
    EXPECT_TRUE(world.FindObjectsOfTypeAll<MotionData>().empty());
    // The limits themselves are allowed.
    assets.Write("data/motion/edge.json", R"({"type": "MotionData", "fields": {"m_Speed": 10, "m_Smoothness": 0.01,
        "m_HorizontalAmplitude": -90, "m_VerticalAmplitude": 90, "m_PositionOffset": [-1, 1, 0],
        "m_VerticalAnimationCurve": [[0, -10, 0, 0], [1, 10, 0, 0]]}})");
    EXPECT_TRUE(Assets::Load<MotionData>("data/motion/edge.json"));
}

}  // namespace
