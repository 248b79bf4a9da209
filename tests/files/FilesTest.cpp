// The file layer: the disk's rules (what is read, what is refused, whole writes), a folder mounted on SDL's RWops
// as the APK's assets are on Android, and the Armory loaded and drawn with every asset read through RWops.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "data/TempDir.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/files/Files.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::FileKind;
using engine::Files;

// Sets up test files through std streams rather than Files, so a fault in the layer under test
// cannot hide in its own input. The parent folders come first because std::ofstream does not
// create them.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, TheDiskReadsRegularFilesWholeAndRefusesTheRest) {
    tarrow_test::TempDir dir;
    WriteFile(dir / "a/b.txt", "twelve bytes");
    std::string why;
    EXPECT_EQ(Files::Read(dir / "a/b.txt", 100, why), "twelve bytes");
    EXPECT_EQ(Files::Stat(dir / "a/b.txt").size, 12u);
    EXPECT_EQ(Files::Stat(dir / "a").kind, FileKind::Folder);
    // One refused read: the path, the largest size the caller accepts, and the exact reason
    // expected in why.
    struct Case {
        std::filesystem::path path;
        std::size_t cap;
        const char* why;
    };
    // /dev/zero exists and can be opened but has no end, so it has to be refused by its kind and
    // not by counting bytes. The last case is the boundary of the cap: the file holds 12 bytes,
    // one more than the 11 allowed.
    for (const Case& refused : {Case{dir / "missing.txt", 100, "missing file"}, Case{dir / "a", 100, "not a regular file"},
                                Case{"/dev/zero", 100, "not a regular file"},
                                Case{dir / "a/b.txt", 11, "file larger than 11 bytes"}}) {
        // Without this, a reason left by the case before could pass for this one's.
        why.clear();
        EXPECT_FALSE(Files::Read(refused.path, refused.cap, why)) << refused.path;
        EXPECT_EQ(why, refused.why) << refused.path;
    }
}

TEST(Files, AWriteReplacesTheFileWhole) {
    tarrow_test::TempDir dir;
    std::string why;
    // A write does not make missing folders; the same call succeeds below once MakeFolders has
    // run.
    EXPECT_FALSE(Files::Write(dir / "new/folder/file.bin", "first", why)) << "its folder is not there";
    ASSERT_TRUE(Files::MakeFolders(dir / "new/folder", why)) << why;
    ASSERT_TRUE(Files::Write(dir / "new/folder/file.bin", "first", why)) << why;
    ASSERT_TRUE(Files::Write(dir / "new/folder/file.bin", "second", why)) << why;
    EXPECT_EQ(Files::Read(dir / "new/folder/file.bin", 100, why), "second");
    // Two writes have succeeded by now, so no side file with ".writing" added to the name may
    // remain.
    EXPECT_EQ(Files::Stat(dir / "new/folder/file.bin.writing").kind, FileKind::Missing) << "nothing left beside it";
    // A folder in the way: the write fails and says where.
    std::filesystem::create_directories(dir / "taken");
    EXPECT_FALSE(Files::Write(dir / "taken", "x", why));
    EXPECT_NE(why.find("taken"), std::string::npos) << why;
}

// A folder mounted on RWops, read as the APK's assets are, with every read counted.
class CountingFiles : public engine::FileBackend {
public:
    // Shares ownership of the wrapped backend. Name, Stat and Read pass through with their results
    // unchanged, so a test sees the same files and the same refusals as without the counter.
    explicit CountingFiles(std::shared_ptr<engine::FileBackend> inner) : m_Inner(std::move(inner)) {}
    std::string Name() const override { return m_Inner->Name(); }
    engine::FileInfo Stat(const std::filesystem::path& path) override { return m_Inner->Stat(path); }
    std::optional<std::string> Read(const std::filesystem::path& path, std::size_t maxBytes, std::string& why) override {
        // Counted before the call, so a refused or failed read counts as well.
        ++reads;
        return m_Inner->Read(path, maxBytes, why);
    }
    // Atomic, so that reads made from several threads at once are counted without a race.
    std::atomic<int> reads{0};

private:
    std::shared_ptr<engine::FileBackend> m_Inner;
};

// While alive, the asset folder and the build's generated one are served by RWops from mount roots of their
// own, as on Android.
struct AssetsOnRWops {
    // As plain text this root is a prefix of the generated one. The two stay apart because roots
    // are matched by whole path parts.
    static constexpr const char* kRoot = "/android_asset";
    static constexpr const char* kGeneratedRoot = "/android_asset_generated";
    // Members are initialized in the order they are declared, before the constructor's body runs.
    // Both folders are therefore saved before they are changed, and they have to stay above the
    // backends that are built from them.
    std::filesystem::path previousFolder = engine::AssetStore::Folder();
    std::filesystem::path previousGenerated = engine::GeneratedAssetFolder();
    std::shared_ptr<CountingFiles> assets = std::make_shared<CountingFiles>(engine::MakeRWopsFiles(kRoot, previousFolder));
    std::shared_ptr<CountingFiles> generated =
        std::make_shared<CountingFiles>(engine::MakeRWopsFiles(kGeneratedRoot, previousGenerated));

    // The roots are mounted before the two folders are pointed at them, so neither setting names a
    // root that has no backend yet.
    AssetsOnRWops() {
        Files::Mount(kRoot, assets);
        Files::Mount(kGeneratedRoot, generated);
        engine::AssetStore::SetFolder(kRoot);
        engine::SetGeneratedAssetFolder(kGeneratedRoot);
    }
    // Undone in the opposite order: the folders are put back first, and then the roots lose their
    // backends.
    ~AssetsOnRWops() {
        engine::AssetStore::SetFolder(previousFolder);
        engine::SetGeneratedAssetFolder(previousGenerated);
        Files::Mount(kRoot, nullptr);
        Files::Mount(kGeneratedRoot, nullptr);
    }
};

class MountedAssets : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the read counts start at zero and the
    // folders are restored when the test ends, even after a failed assertion.
    AssetsOnRWops mount;
};

TEST_F(MountedAssets, RWopsServesTheFolderReadOnlyAndCannotList) {
    EXPECT_EQ(Files::BackendOf("/android_asset/scenes/Armory.json")->Name(), "RWops");
    EXPECT_EQ(Files::BackendOf("/android_asset_other/x")->Name(), "disk") << "a root is matched part by part";
    std::string why;
    auto text = Files::Read("/android_asset/build.json", engine::kMaxDataFileBytes, why);
    ASSERT_TRUE(text) << why;
    EXPECT_NE(text->find("Armory"), std::string::npos);
    EXPECT_EQ(Files::Stat("/android_asset/build.json").kind, FileKind::Regular);
    EXPECT_EQ(Files::Stat("/android_asset/no such file.json").kind, FileKind::Missing);
    EXPECT_FALSE(Files::Read("/android_asset/no such file.json", 100, why));
    EXPECT_EQ(why, "missing file");
    // The caller's cap holds here as on the disk, and the refusal is worded the same way.
    EXPECT_FALSE(Files::Read("/android_asset/build.json", 10, why));
    EXPECT_EQ(why, "file larger than 10 bytes");
    EXPECT_FALSE(Files::Write("/android_asset/build.json", "{}", why));
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_FALSE(Files::List("/android_asset", why));
    EXPECT_FALSE(Files::MakeFolders("/android_asset/new", why));
    // A path written in a data file still may not leave the folder.
    EXPECT_FALSE(engine::ResolveAssetPath(AssetsOnRWops::kRoot, "../etc/passwd", why));
}

class MountedAssetsDrawn : public testing_support::RenderTest {
protected:
    // Built after the base fixture and destroyed before it, so the asset folders are back in place
    // before the base is torn down.
    AssetsOnRWops mount;
};

TEST_F(MountedAssetsDrawn, TheArmoryLoadsAndDrawsFromAssetsReadThroughRWops) {
    // Capturing starts before the load, so errors logged while loading are checked along with
    // those of drawing.
    engine::LogCapture log(true);
    auto& scenes = world.GetSubsystem<engine::SceneManager>();
    ASSERT_TRUE(scenes.Load("Armory"));
    // A successful Load may leave work pending. It is finished here, so that the frames, the
    // picture and the counts below see the whole scene.
    scenes.FinishPendingLoad();
    Frames(5);
    const engine::FrameImage image = Draw(160, 90);
    for (const auto& message : log.messages())
        EXPECT_NE(message.level, engine::LogLevel::Error) << message.text;
    EXPECT_GT(mount.assets->reads.load(), 20) << "scene, templates, shaders and textures of the asset folder";
    EXPECT_GT(mount.generated->reads.load(), 5) << "the models and clips the build made";
    EXPECT_GT(world.FindObjectsOfType<engine::MeshRenderer>().size(), 30u);
    // Four bytes make a pixel, so the loop looks at the red, green and blue of all 160 x 90 =
    // 14400 of them. A pixel of 255, 0, 255 counts as magenta; one of 255, 30, 255 does not,
    // because its green is not below 20.
    int magenta = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        if (image.rgba[i] > 240 && image.rgba[i + 1] < 20 && image.rgba[i + 2] > 240) ++magenta;
    EXPECT_EQ(magenta, 0) << "every shader and material was found";
}

}  // namespace
