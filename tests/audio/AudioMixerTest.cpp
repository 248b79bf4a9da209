// Mixer files: the shipped mixer, and the faults a mixer file can have.
#include <gtest/gtest.h>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/audio/Audio.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/core/World.h"

namespace {

using engine::AudioMixer;

TEST(AudioMixer, ShippedGameMixerLoads) {
    engine::World world;
    // The pointer is asserted before use because the rest of the test dereferences it, and a null
    // mixer should end the test with a failure, not a crash.
    auto* mixer = engine::Assets::Load<AudioMixer>("data/audio/GameMixer.json");
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->name, "GameMixer");
    ASSERT_TRUE(mixer->FindGroup("SFx"));
    ASSERT_TRUE(mixer->FindGroup("Music"));
    // A group points back to the very mixer that holds it, so the check compares addresses and not
    // names.
    EXPECT_EQ(mixer->FindGroup("SFx")->audioMixer(), mixer);
    engine::AudioMixerSnapshot* stunned = mixer->FindSnapshot("Stunned");
    ASSERT_TRUE(stunned);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().volume, 1.0f);  // starts at "Normal"
    // A transition of zero seconds takes effect inside the call, so the values can be read on the
    // next line without AdvanceAll.
    stunned->TransitionTo(0);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().volume, 0.35f);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().lowPass, 0.05f);
    EXPECT_FLOAT_EQ(mixer->FindGroup("Music")->effective().volume, 0.5f);
    mixer->FindSnapshot("Normal")->TransitionTo(0);  // groups a snapshot leaves out sit at 1, open
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().volume, 1.0f);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFx")->effective().lowPass, 1.0f);
}

// A mixer file is refused whole, with its name, line and the fault; nothing of it stays loaded.
TEST(AudioMixer, BrokenFilesNameTheProblem) {
    // The text in fields is spliced into an otherwise valid mixer file, and error is searched for
    // as a substring of the first error reported.
    struct Case {
        const char* fields;
        const char* error;  // "line: pointer: message" fragment
    };
    // Master exists without being declared: declaring it once already counts as twice, and a
    // snapshot may set it in a file that lists no groups. Pointers count from zero, so the second
    // of two groups named A is at /fields/groups/1/name.
    const Case cases[] = {
        {R"("groups": [{"parent": "Master"}])", ":1: /fields/groups/0: a group needs a \"name\""},
        {R"("groups": [{"name": "A", "parent": "B"}])", ":1: /fields/groups/0/parent: unknown parent group \"B\""},
        {R"("groups": [{"name": "A"}, {"name": "A"}])", "/fields/groups/1/name: group \"A\" defined twice"},
        {R"("groups": [{"name": "Master"}])", "group \"Master\" defined twice"},
        {R"("snapshots": [{"name": "S", "groups": [{"group": "Nope"}]}])", "/fields/snapshots/0/groups/0/group: unknown group \"Nope\""},
        {R"("snapshots": [{"name": "S", "groups": [{"group": "Master", "gain": 1}]}])", "unknown field \"gain\""},
        {R"("snapshots": [{"name": "S", "groups": [{"group": "Master", "volume": "loud"}]}])", "volume"},
        {R"("snapshots": [{"name": "S", "groups": [{"group": "Master", "volume": 1.5}]}])", "/fields/snapshots/0/groups/0/volume: a volume is from 0 to 1"},
        {R"("snapshots": [{"name": "S"}, {"name": "S"}])", "snapshot \"S\" defined twice"},
        {R"("startSnapshot": "Missing")", "/fields/startSnapshot: \"startSnapshot\" names no snapshot of this mixer"},
        {R"("groups": {"SFx": {}})", "AudioMixer.groups:"},  // the old layout
    };
    // Locals are destroyed in reverse order, so the world goes before the asset folder, and the
    // folder object before the temporary directory it lies in.
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    engine::World world;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].fields);
        // Each case gets a file name of its own, audio/Mixer0.json onwards, so the outcome of one
        // case cannot stand in for the next.
        const std::string path = "audio/Mixer" + std::to_string(i) + ".json";
        assets.Write(path, std::string(R"({"type": "AudioMixer", "fields": {)") + cases[i].fields + "}}");
        engine::DataErrors errors;
        EXPECT_FALSE(world.GetSubsystem<engine::AssetStore>().LoadAsset(path, errors));
        ASSERT_FALSE(errors.empty());
        const std::string error = errors.front().ToString();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The colon is shared with the fragments that begin ":1:", as in
        // "audio/Mixer0.json:1: /fields/groups/0".
        EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
        EXPECT_NE(error.find(cases[i].error), std::string::npos) << error;
    }
    // Checked once after the loop, so a mixer left behind by any of the refused files is found.
    EXPECT_TRUE(world.FindObjectsOfTypeAll<AudioMixer>().empty());
}

// Files name a mixer's groups and snapshots after the mixer's file; a name it lacks is refused with the names it has.
TEST(AudioMixer, FilesNameItsGroupsAndSnapshots) {
    engine::World world;
    engine::AssetStore& store = world.GetSubsystem<engine::AssetStore>();
    engine::DataErrors errors;
    // The part after # gives the list and the name within it. The cast turns an object of another
    // type into null, so the one assertion below covers both a failed load and a wrong type.
    auto* stunned = dynamic_cast<engine::AudioMixerSnapshot*>(store.LoadAsset("data/audio/GameMixer.json#snapshots/Stunned", errors));
    auto* sfx = dynamic_cast<engine::AudioMixerGroup*>(store.LoadAsset("data/audio/GameMixer.json#groups/SFx", errors));
    ASSERT_TRUE(stunned && sfx) << (errors.empty() ? "" : errors.front().ToString());
    auto* mixer = engine::Assets::Load<AudioMixer>("data/audio/GameMixer.json");
    // Both routes must give the same object, not an equal copy; otherwise a transition started
    // through one would not be seen through the other.
    EXPECT_EQ(stunned, mixer->FindSnapshot("Stunned"));
    EXPECT_EQ(sfx, mixer->FindGroup("SFx"));
    EXPECT_EQ(store.PathOf(sfx), "data/audio/GameMixer.json#groups/SFx");

    // A timed transition moves on with the frames' audio step and ends at the snapshot.
    stunned->TransitionTo(1.0f);
    // Half of the one-second transition has passed, so the volume is midway between 1 and 0.35,
    // which is 0.675.
    AudioMixer::AdvanceAll(0.5f);
    EXPECT_NEAR(sfx->effective().volume, (1.0f + 0.35f) / 2, 1e-5f);
    // The steps now add up to 1.1 seconds. The volume must stop at 0.35; carrying on at the same
    // rate would take it to 0.285.
    AudioMixer::AdvanceAll(0.6f);
    EXPECT_FLOAT_EQ(sfx->effective().volume, 0.35f);

    struct Case {
        const char* path;
        const char* error;
    };
    // The first message lists the groups before the snapshots. The second case leaves out the list
    // name, which is not filled in for the caller, and the last two fail on the file before the #.
    const Case cases[] = {
        {"data/audio/GameMixer.json#snapshots/Loud", "has no object \"snapshots/Loud\" (it has groups/Master, groups/SFx, "
                                                     "groups/Music, snapshots/Normal, snapshots/Stunned)"},
        {"data/audio/GameMixer.json#SFx", "has no object \"SFx\""},
        {"data/GameplaySettings.json#x", "holds a GameplaySettings, which has no objects of its own"},
        {"data/audio/Nowhere.json#groups/SFx", "Nowhere.json"},
    };
    for (const Case& c : cases) {
        engine::DataErrors caseErrors;
        EXPECT_EQ(store.LoadAsset(c.path, caseErrors), nullptr) << c.path;
        ASSERT_FALSE(caseErrors.empty()) << c.path;
        EXPECT_NE(caseErrors.front().ToString().find(c.error), std::string::npos) << caseErrors.front().ToString();
    }
}

}  // namespace
