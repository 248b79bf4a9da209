// Screen capture: the current frame-buffer image written as a PNG file, at a multiple of the screen resolution.
// Headless, or before anything has been rendered, the image is black.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGBA pixels, rows from the top of the screen down.
struct FrameImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class ScreenCapture {
public:
    // Writes `filename` (relative to captureFolder() unless absolute) at `superSize` times the screen resolution
    // (1 to kMaxSuperSize; other values are brought into that range with a warning). Missing folders are created.
    // The file appears whole or not at all: on failure the reason and path are logged, false is returned and an
    // existing file of that name is left as it was.
    static bool CaptureScreenshot(const std::string& filename, int superSize = 1);
    static constexpr int kMaxSuperSize = 4;
    // Writes a picture already read (a window's frame) as a PNG file, as CaptureScreenshot writes its own.
    static bool SaveImage(const FrameImage& image, const std::string& filename);

    // Where relative capture paths start; the working directory unless set.
    static std::string captureFolder();
    static void SetCaptureFolder(std::string folder);

    // The renderer installs how to read its frame buffer at a multiple of the screen size; without one the
    // capture is black. An empty function removes the reader.
    using FrameReader = std::function<FrameImage(int superSize)>;
    static void SetFrameReader(FrameReader reader);

    // The screen resolution (the window's, once there is one; 1280×720 headless).
    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);
};

}  // namespace engine
