// Writes capture images through stb_image_write, via a temporary file so a failed write leaves nothing half-done.
#include "engine/render/Screenshot.h"

#include <algorithm>
#include <filesystem>

#include "engine/files/Files.h"
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC  // our own copy, so another module's stb cannot clash with it
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// Process-wide capture settings; the mutex guards every other field, so read or write them only
// while holding it.
struct CaptureState {
    std::mutex mutex;
    std::string folder;
    ScreenCapture::FrameReader reader;
    int width = 1280, height = 720;
};

CaptureState& State() {
    static CaptureState state;
    return state;
}

}  // namespace

// Returns a copy made under the lock, so a later SetCaptureFolder cannot change the string while
// the caller reads it.
std::string ScreenCapture::captureFolder() {
    std::lock_guard lock(State().mutex);
    return State().folder;
}

void ScreenCapture::SetCaptureFolder(std::string folder) {
    std::lock_guard lock(State().mutex);
    State().folder = std::move(folder);
}

// An empty reader is accepted and brings back the black picture CaptureScreenshot makes without
// one.
void ScreenCapture::SetFrameReader(FrameReader reader) {
    std::lock_guard lock(State().mutex);
    State().reader = std::move(reader);
}

int ScreenCapture::screenWidth() {
    std::lock_guard lock(State().mutex);
    return State().width;
}

int ScreenCapture::screenHeight() {
    std::lock_guard lock(State().mutex);
    return State().height;
}

// A size with a side of zero or less is logged and dropped, and the earlier size stays in force.
void ScreenCapture::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("ScreenCapture: screen size {}x{} ignored; both sides must be positive", width, height);
        return;
    }
    std::lock_guard lock(State().mutex);
    State().width = width;
    State().height = height;
}

// Gets a picture from the reader, or makes a black one, and hands it to SaveImage. A multiplier
// out of range is clamped and the capture goes on; an empty name or a failed save returns false.
bool ScreenCapture::CaptureScreenshot(const std::string& filename, int superSize) {
    if (filename.empty()) {
        Log::Error("ScreenCapture: no file name given");
        return false;
    }
    if (superSize < 1 || superSize > kMaxSuperSize) {
        int clamped = std::clamp(superSize, 1, kMaxSuperSize);
        Log::Warning("ScreenCapture: resolution multiplier {} is out of 1..{}; using {}", superSize, kMaxSuperSize,
                     clamped);
        superSize = clamped;
    }

    FrameReader reader;
    int width, height;
    {
        // The settings are copied and the lock released before the reader runs. The mutex is not
        // recursive, so a reader asking for screenWidth, or the SaveImage call below, would
        // otherwise deadlock.
        std::lock_guard lock(State().mutex);
        reader = State().reader;
        // Used only for the black picture: 1280x720 at multiplier 2 gives 2560x1440. A reader
        // receives the multiplier and decides its own size.
        width = State().width * superSize;
        height = State().height * superSize;
    }
    FrameImage image;
    if (reader) {
        image = reader(superSize);
    } else {
        image.width = width;
        image.height = height;
        // The cast comes first so that the whole product is computed in size_t rather than int.
        image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // opaque black
    }
    return SaveImage(image, filename);
}

bool ScreenCapture::SaveImage(const FrameImage& image, const std::string& filename) {
    namespace fs = std::filesystem;
    if (filename.empty()) {
        Log::Error("ScreenCapture: no file name given");
        return false;
    }
    fs::path path(filename);
    {
        std::lock_guard lock(State().mutex);
        // Only relative names go under the capture folder; an absolute path, or any path while no
        // folder is set, is used as given.
        if (path.is_relative() && !State().folder.empty()) path = fs::path(State().folder) / path;
    }
    // The encoder gets a pointer and a row stride but no buffer length, so a buffer shorter than
    // width * height * 4 would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("ScreenCapture: the frame buffer gave a {}x{} image with {} bytes; {} not written", image.width,
                   image.height, image.rgba.size(), path.string());
        return false;
    }

    // Encoded in memory and written whole through the file layer (beside the old file, then renamed over it).
    std::string png;
    // Captures nothing, so it converts to the plain function pointer stb expects; the string
    // arrives through context. Output may come in several pieces, hence the append.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::Error("ScreenCapture: cannot encode {}", path.string());
        return false;
    }
    // A bare file name has no parent path, so there is no folder to make.
    if (std::string why; path.has_parent_path() && !Files::MakeFolders(path.parent_path(), why)) {
        Log::Error("ScreenCapture: {}", why);
        return false;
    }
    if (std::string why; !Files::Write(path, png, why)) {
        Log::Error("ScreenCapture: cannot write {}: {}", path.string(), why);
        return false;
    }
    Log::Info("ScreenCapture: saved {} ({}x{})", path.string(), image.width, image.height);
    return true;
}

}  // namespace engine
