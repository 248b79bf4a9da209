// A named asset file a test expects the store to refuse: written into the test's asset folder and loaded, with
// what the log said about it, for the test to find the file's name and the reason there.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/DataTestTypes.h"
#include "engine/core/Core.h"
#include "engine/data/Data.h"

namespace testing_support {

template <class T>
std::string LogOfRefusedLoad(const tarrow_test::AssetFolder& assets, const std::string& path, const std::string& text) {
    assets.Write(path, text);
    engine::LogCapture log;
    EXPECT_FALSE(engine::Assets::Load<T>(path)) << path << " was not refused";
    std::string all;
    for (const auto& message : log.messages()) all += message.text + "\n";
    return all;
}

}  // namespace testing_support
