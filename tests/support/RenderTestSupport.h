// A fixture for rendering tests: a fresh world, a renderer on the shared test context, and helpers to build a
// scene of cubes, cameras and lights, draw it into a small image (128×72) and read regions of it back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/GlTestContext.h"
#include "support/WorldFixture.h"

namespace testing_support {

inline constexpr int kImageWidth = 128;
inline constexpr int kImageHeight = 72;

// The mean colour of a pixel rectangle (x from the left, y from the top, end exclusive), channels 0..1.
inline engine::Color RegionMean(const engine::FrameImage& image, int x0, int y0, int x1, int y1) {
    // Sums are kept per channel in double and divided only at the end, so bytes are not rounded
    // pixel by pixel.
    double sum[4] = {};
    int count = 0;
    // The rectangle is clipped to the image, so only pixels inside it are read and counted. For a
    // 128 wide image, x from 120 to 140 averages columns 120 to 127.
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            // Pixels are four bytes each, row after row from the top. In a 128 wide image, pixel
            // (2, 1) starts at byte (1 * 128 + 2) * 4 = 520.
            const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
            ++count;
        }
    // A rectangle that is empty or wholly outside the image gives a default Color instead of
    // dividing by zero.
    if (!count) return {};
    // Two pixels with red 255 and 0 sum to 255, and 255 / 2 / 255 gives 0.5.
    return {static_cast<float>(sum[0] / count / 255), static_cast<float>(sum[1] / count / 255),
            static_cast<float>(sum[2] / count / 255), static_cast<float>(sum[3] / count / 255)};
}

// A one-pixel region, so a position outside the image gives the default Color too.
inline engine::Color PixelAt(const engine::FrameImage& image, int x, int y) {
    return RegionMean(image, x, y, x + 1, y + 1);
}

// True when every channel (but alpha) is within `tolerance`.
inline ::testing::AssertionResult ColorNear(const engine::Color& actual, const engine::Color& expected,
                                            float tolerance = 0.06f) {
    // The default tolerance of 0.06 allows about 15 steps of a 0 to 255 channel. A NaN channel
    // fails, because its comparison is false.
    if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") is not within " << tolerance << " of (" << expected.r << ", "
                                         << expected.g << ", " << expected.b << ")";
}

class RenderTest : public WorldTest {
protected:
    std::unique_ptr<engine::RenderSystem> renderer;

    void SetUp() override {
        std::string why;
        if (!GlTestContext::Acquire(why))
            GTEST_SKIP() << "No " << (GlTestContext::RunIsGles() ? "OpenGL ES 3.0" : "OpenGL 3.3 core")
                         << " context to render with: " << why;
        std::string error;
        renderer = engine::RenderSystem::Create(error);
        if (!renderer) GTEST_SKIP() << "The renderer cannot start: " << error;
        // The "GLES." copies of the rendering tests must really draw with ES.
        ASSERT_EQ(renderer->capabilities().api, GlTestContext::RunIsGles() ? engine::GraphicsApi::OpenGLES30
                                                                          : engine::GraphicsApi::OpenGL33Core);
    }

    engine::FrameImage Draw(int width = kImageWidth, int height = kImageHeight) {
        return renderer->RenderToImage(world, width, height);
    }

    engine::Material* MakeMaterial(const std::string& shader, engine::Color color) {
        auto material = std::make_shared<engine::Material>("Test " + shader, shader);
        material->SetMainColor(color);
        // The raw pointer is taken before the move, after which the shared_ptr can no longer be
        // relied on to hold the material.
        engine::Material* raw = material.get();
        world.AddAsset(std::move(material));
        return raw;
    }

    engine::Mesh* MakeMesh(engine::PrimitiveType type) {
        std::shared_ptr<engine::Mesh> mesh = engine::CreatePrimitiveMesh(type);
        engine::Mesh* raw = mesh.get();
        world.AddAsset(std::move(mesh));
        return raw;
    }

    // A cube of the given size at `position`, drawn with `material`.
    engine::GameObject* MakeCube(engine::Vector3 position, engine::Material* material,
                                 engine::Vector3 scale = engine::Vector3::one(), const std::string& name = "Cube") {
        // The cube mesh is made on first use and then shared by the test's other cubes, so
        // changing it through one changes them all.
        if (!m_Cube) m_Cube = MakeMesh(engine::PrimitiveType::Cube);
        engine::GameObject* cube = Make(name);
        cube->transform().SetPosition(position);
        cube->transform().SetLocalScale(scale);
        cube->AddComponent<engine::MeshFilter>()->sharedMesh = m_Cube;
        cube->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        return cube;
    }

    // A camera at `position` looking along +z, clearing to `background`.
    engine::Camera* MakeCamera(engine::Vector3 position = {0, 0, -5}, engine::Color background = engine::Color::black()) {
        engine::GameObject* object = Make("Camera");
        object->transform().SetPosition(position);
        auto* camera = object->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
        return camera;
    }

    engine::Light* MakeLight(engine::LightType type, engine::Vector3 position, engine::Vector3 eulerAngles = {}) {
        engine::GameObject* object = Make("Light");
        object->transform().SetPosition(position);
        object->transform().SetEulerAngles(eulerAngles);
        auto* light = object->AddComponent<engine::Light>();
        light->type = type;
        return light;
    }

private:
    // Belongs to this test's world. GoogleTest builds a new fixture for each test, so the pointer
    // starts null again with each new world.
    engine::Mesh* m_Cube = nullptr;
};

}  // namespace testing_support
