// Animator controller files: read as named assets, with clips inside model files, and refused with the place of
// each fault.
#include <gtest/gtest.h>

#include "data/AssetStoreTest.h"
#include "engine/anim/Anim.h"

using namespace engine;
using tarrow_test::AssetStoreTest;
using tarrow_test::Joined;

namespace {

// Checks that clip references of the form file#clip resolve, and that states named in the file
// become indices. The transition names "Swing" before that state is listed, so the order of states
// must not matter.
TEST_F(AssetStoreTest, AControllerFileNamesClipsInsideModels) {
    assets.Write("controllers/Door.json", R"({"type": "AnimatorController", "fields": {
        "parameters": [{"name": "Open", "type": "Bool"}],
        "layers": [{"defaultState": "Shut", "states": [
            {"name": "Shut", "clip": {"asset": "models/Grenade.glb#Idle"}, "loop": true,
             "transitions": [{"destination": "Swing", "conditions": [{"parameter": "Open", "mode": "If"}]}]},
            {"name": "Swing", "clip": {"asset": "models/Grenade.glb#Throw"}}]}]}})");
    DataErrors errors;
    auto* controller = dynamic_cast<AnimatorController*>(store.LoadAsset("controllers/Door.json", errors));
    ASSERT_NE(controller, nullptr) << Joined(errors);
    ASSERT_EQ(controller->animationClips().size(), 2u);
    // Clips follow the order of the states, so index 1 is the clip of "Swing".
    EXPECT_EQ(controller->animationClips()[1]->name, "Throw");
    EXPECT_EQ(controller->layers[0].defaultStateIndex, 0);
    EXPECT_EQ(controller->layers[0].states[0].transitions[0].destinationIndex, 1);
}

// Loads two faulty versions of one file: the first misspells a clip, the second has only the
// unknown destination.
TEST_F(AssetStoreTest, AControllerFileWithFaultsIsRefusedWithTheirPlaces) {
    assets.Write("controllers/Bad.json", R"({"type": "AnimatorController", "fields": {
        "parameters": [{"name": "Speed", "type": "Float"}],
        "layers": [{"states": [
            {"name": "Idle", "clip": {"asset": "models/Grenade.glb#Idel"},
             "transitions": [{"destination": "Fire", "hasExitTime": true}]}]}]}})");
    DataErrors errors;
    EXPECT_EQ(store.LoadAsset("controllers/Bad.json", errors), nullptr);
    const std::string all = Joined(errors);
    // Looks for the clip fault alone, since this version also names the missing state "Fire".
    EXPECT_NE(all.find("models/Grenade.glb: has no asset \"Idel\""), std::string::npos) << all;
    // Emptied so that the count below covers the second load only.
    errors.clear();
    assets.Write("controllers/Bad.json", R"({"type": "AnimatorController", "fields": {
        "layers": [{"states": [{"name": "Idle", "transitions": [{"destination": "Fire", "hasExitTime": true}]}]}]}})");
    EXPECT_EQ(store.LoadAsset("controllers/Bad.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << Joined(errors);
    EXPECT_EQ(errors[0].ToString(),
              "controllers/Bad.json:2: /fields/layers/0/states/0/transitions/0/destination: no state \"Fire\" in layer \"Base Layer\"");
}

}  // namespace
