// The user's cache folder: where it is found, and that what is made from different assets, or from different
// asset folders, never shares a file there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "data/TempDir.h"
#include "engine/data/UserCache.h"

namespace {

namespace fs = std::filesystem;
using engine::UserCache;

// Sets environment variables for a scope, putting back what was there.
class Environment {
public:
    void Set(const char* name, const char* value) {
        if (!m_Saved.count(name)) {
            const char* before = std::getenv(name);
            m_Saved[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : m_Saved)
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> m_Saved;
};

TEST(UserCache, FolderComesFromTheOptionTheEnvironmentOrHome) {
    struct Case {
        const char* set;  // by the command line's --cache
        const char* tarrowCache;
        const char* xdgCacheHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/given", "/env", "/xdg", "/home/u", "/given"},
        {nullptr, "/env", "/xdg", "/home/u", "/env"},
        {nullptr, "", "/xdg", "/home/u", "/xdg/tarrow"},
        {nullptr, nullptr, "relative/xdg", "/home/u", "/home/u/.cache/tarrow"},
        {nullptr, nullptr, nullptr, "/home/u", "/home/u/.cache/tarrow"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Environment environment;
        environment.Set("TARROW_CACHE", c.tarrowCache);
        environment.Set("XDG_CACHE_HOME", c.xdgCacheHome);
        environment.Set("HOME", c.home);
        UserCache::SetFolder(c.set ? c.set : "");
        EXPECT_EQ(UserCache::Folder(), fs::path(c.expected));
        UserCache::SetFolder({});
    }
}

TEST(UserCache, EachAssetOfEachFolderHasAFileOfItsOwn) {
    tarrow_test::TempDir dir, cache;
    fs::create_directories(dir / "game/assets");
    fs::create_directories(dir / "mod/assets");
    UserCache::SetFolder(cache.path());
    const fs::path level = UserCache::FileFor("navmesh", dir / "game/assets", "scenes/Level.json");
    EXPECT_EQ(level.parent_path().parent_path().parent_path(), cache.path() / "navmesh");
    EXPECT_EQ(level.filename(), "Level.json");
    EXPECT_TRUE(level.parent_path().parent_path().filename().string().starts_with("assets-"));

    // The same folder however it is named.
    EXPECT_EQ(UserCache::FileFor("navmesh", dir / "game/assets/", "scenes/Level.json"), level);
    EXPECT_EQ(UserCache::FileFor("navmesh", dir / "game/../game/assets", "scenes/./Level.json"), level);
    // Another folder of the same name, another scene, another kind: another file.
    EXPECT_NE(UserCache::FileFor("navmesh", dir / "mod/assets", "scenes/Level.json"), level);
    EXPECT_NE(UserCache::FileFor("navmesh", dir / "game/assets", "scenes/Yard.json"), level);
    EXPECT_NE(UserCache::FileFor("shaders", dir / "game/assets", "scenes/Level.json"), level);
    // Paths out of the asset folder still land in the cache.
    for (const char* outside : {"../Level.json", "/elsewhere/Level.json"}) {
        const fs::path file = UserCache::FileFor("navmesh", dir / "game/assets", outside);
        EXPECT_EQ(file.lexically_relative(cache.path()).begin()->string(), "navmesh") << file;
        EXPECT_EQ(file.lexically_normal(), file) << file;
    }
    UserCache::SetFolder({});
}

}  // namespace
