#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"

namespace {

TEST(AudioMixer, ShippedGameMixerLoads) {
    std::string error;
    auto mixer = engine::AudioMixer::Load("data/audio/GameMixer.json", error);
    ASSERT_TRUE(mixer) << error;
    ASSERT_TRUE(mixer->FindGroup("SFx"));
    ASSERT_TRUE(mixer->FindGroup("Music"));
    engine::AudioMixerSnapshot* stunned = mixer->FindSnapshot("Stunned");
    ASSERT_TRUE(stunned);
    stunned->TransitionTo(0);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().volume, 0.35f);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().lowPass, 0.05f);
}

TEST(AudioMixer, BrokenFilesNameTheProblem) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"groups": [{"parent": "Master"}]})", "groups[0]: needs a \"name\""},
        {R"({"groups": [{"name": "A", "parent": "B"}]})", "groups[0]: unknown parent group \"B\""},
        {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "groups[1]: group \"A\" defined twice"},
        {R"({"snapshots": [{"name": "S", "groups": {"Nope": {}}}]})", "snapshots[0]: unknown group \"Nope\""},
        {R"({"snapshots": [{"name": "S", "groups": {"Master": {"gain": 1}}}]})", "unknown setting \"gain\""},
        {R"({"snapshots": [{"name": "S", "groups": {"Master": {"volume": "loud"}}}]})", "Master.volume: must be a number"},
        {R"({"startSnapshot": "Missing"})", "\"startSnapshot\" names no snapshot"},
    };
    auto path = std::filesystem::temp_directory_path() / "tarrow_mixer_test.json";
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        std::ofstream(path) << text;
        std::string error;
        EXPECT_FALSE(engine::AudioMixer::Load(path.string(), error));
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    std::filesystem::remove(path);
    std::string error;
    EXPECT_FALSE(engine::AudioMixer::Load("data/audio/none.json", error));
    EXPECT_EQ(error, "data/audio/none.json: cannot be opened");
}

}  // namespace
