// Screen capture files: size, folder creation, the frame reader, and failures that leave nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Screenshot.h"
#include "support/PngSize.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using testing_support::PngSize;
using testing_support::ReadPngSize;

// Writes captures into a folder of its own and reads back the PNG sizes, with no window or GPU.
// The capture folder, screen size and frame reader are static, so the constructor sets what the
// tests need and the destructor puts other values in place and deletes the files. The process id
// in the folder's name keeps test processes running at the same time apart.
struct ScreenCaptureTest : ::testing::Test {
    fs::path folder = fs::path(::testing::TempDir()) / ("tarrow_capture_test_" + std::to_string(getpid()));
    ScreenCaptureTest() {
        fs::remove_all(folder);
        ScreenCapture::SetCaptureFolder(folder.string());
        ScreenCapture::SetScreenSize(64, 32);
    }
    ~ScreenCaptureTest() override {
        ScreenCapture::SetFrameReader(nullptr);
        ScreenCapture::SetCaptureFolder("");
        ScreenCapture::SetScreenSize(1280, 720);
        fs::remove_all(folder);
    }
};

}  // namespace

TEST_F(ScreenCaptureTest, HeadlessCaptureIsABlackImageAtTheMultipliedSizeInACreatedFolder) {
    struct Case {
        int superSize;
        PngSize expected;
    };
    // The multiplier is held between 1 and 4: 0 gives the plain 64 × 32, and 9 gives 64 × 4 = 256
    // by 32 × 4 = 128.
    for (Case c : {Case{1, {64, 32}}, Case{2, {128, 64}}, Case{0, {64, 32}}, Case{9, {256, 128}}}) {
        const fs::path file = fs::path("Screenshots") / ("shot" + std::to_string(c.superSize) + ".png");
        ASSERT_TRUE(ScreenCapture::CaptureScreenshot(file.string(), c.superSize));
        PngSize size = ReadPngSize(folder / file);
        EXPECT_EQ(size.width, c.expected.width) << c.superSize;
        EXPECT_EQ(size.height, c.expected.height) << c.superSize;
    }
    // The file is written under this temporary name first, and none may be left after success.
    EXPECT_FALSE(fs::exists(folder / "Screenshots" / "shot1.png.writing"));
}

TEST_F(ScreenCaptureTest, InstalledFrameReaderSuppliesTheImage) {
    int askedFor = 0;
    // Holds a reference to a local, so it must not be called once the test has returned; the
    // fixture's destructor removes it.
    ScreenCapture::SetFrameReader([&](int superSize) {
        askedFor = superSize;
        FrameImage image;
        image.width = 3 * superSize;
        image.height = 2 * superSize;
        // Four bytes a pixel: 6 × 4 × 4 = 96 for multiplier 2. The size written is the image's
        // own, not the screen size times two.
        image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 200);
        return image;
    });
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot("reader.png", 2));
    EXPECT_EQ(askedFor, 2);
    PngSize size = ReadPngSize(folder / "reader.png");
    EXPECT_EQ(size.width, 6);
    EXPECT_EQ(size.height, 4);
}

TEST_F(ScreenCaptureTest, FailuresReturnFalseAndKeepTheExistingFile) {
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot("keep.png"));
    const auto before = fs::file_size(folder / "keep.png");
    // A 4 × 4 image needs 64 bytes and gets none, so the capture is refused before the existing
    // file is touched.
    ScreenCapture::SetFrameReader([](int) { return FrameImage{4, 4, {}}; });  // wrong byte count
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot("keep.png"));
    EXPECT_EQ(fs::file_size(folder / "keep.png"), before);
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot(""));
    // Back to the built-in black image, so the last failure can only come from the path.
    ScreenCapture::SetFrameReader(nullptr);
    {
        // The inner scope closes the stream, leaving an empty file whose name the next capture
        // needs as a folder.
        std::ofstream blocker(folder / "file");
    }
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot("file/inside.png"));  // a file where a folder should be
}
