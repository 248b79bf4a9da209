// Every test process uses a preferences store of its own, never the player's.
#include <gtest/gtest.h>

#include <memory>

#include "engine/prefs/Prefs.h"
#include "data/TempDir.h"

namespace {

class IsolatedPrefs : public ::testing::Environment {
public:
    void SetUp() override {
        m_Dir = std::make_unique<tarrow_test::TempDir>();
        setenv("TARROW_PREFS_PATH", (*m_Dir / "preferences.sqlite3").c_str(), 1);
        engine::Prefs::SetPath({});
    }
    void TearDown() override {
        engine::Prefs::SetPath({});
        m_Dir.reset();
    }

private:
    std::unique_ptr<tarrow_test::TempDir> m_Dir;
};

[[maybe_unused]] ::testing::Environment* const kIsolatedPrefs =
    ::testing::AddGlobalTestEnvironment(new IsolatedPrefs);

} // namespace
