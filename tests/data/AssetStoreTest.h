// A fresh world whose asset store reads a temporary asset folder, for tests of scenes, templates and
// asset files; and the errors of a load as one text for failure messages.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"

namespace tarrow_test {

class AssetStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    AssetFolder assets{dir / "assets"};
    engine::World world;
    engine::AssetStore& store = world.GetSubsystem<engine::AssetStore>();
};

inline std::string Joined(const engine::DataErrors& errors) {
    std::string all;
    for (const auto& error : errors) all += error.ToString() + "\n";
    return all;
}

}  // namespace tarrow_test
