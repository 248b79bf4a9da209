// Every test process keeps what it bakes in a cache folder of its own, never the user's.
#include <gtest/gtest.h>

#include <memory>

#include "data/TempDir.h"
#include "engine/data/UserCache.h"

namespace {

class IsolatedCache : public ::testing::Environment {
public:
    void SetUp() override {
        m_Dir = std::make_unique<tarrow_test::TempDir>();
        setenv("TARROW_CACHE", m_Dir->path().c_str(), 1);  // the executables the tests run see it too
        engine::UserCache::SetFolder({});
    }
    void TearDown() override { m_Dir.reset(); }

private:
    std::unique_ptr<tarrow_test::TempDir> m_Dir;
};

[[maybe_unused]] ::testing::Environment* const kIsolatedCache =
    ::testing::AddGlobalTestEnvironment(new IsolatedCache);

}  // namespace
