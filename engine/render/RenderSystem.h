// The frame renderer: draws a world's enabled cameras into the current OpenGL 3.3 core or OpenGL ES 3.0 context
// (one shader source for both, docs/rendering.md). The window (engine/app) owns the context and calls Render
// once a frame, after the world has stepped.
//
// Per camera, in depth order (cameras with a render texture first): the directional shadow map, then the
// frustum-culled opaque renderers grouped by shader, material and mesh and drawn instanced, the sky, then
// particles, lines and transparent renderers from far to near, then the camera's image effects. Over the
// finished picture, the screen layer (engine/render/ScreenLayer.h: the user interface).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Screenshot.h"

namespace engine {

class World;
class RenderTexture;

// What the last frame cost the GPU front end: for the debug overlay and the benchmarks.
struct RenderStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int visibleRenderers = 0;
    int cameras = 0;
    int shadowCasters = 0;
    int programSwitches = 0;  // glUseProgram calls of the mesh draws
    int materialUploads = 0;  // materials' uniforms and textures set
    double cullMilliseconds = 0;  // finding the visible renderers and making their draws, every camera
    int screenDrawCalls = 0;  // of them, the screen layer's (the user interface)
    int screenTriangles = 0;
};

// The OpenGL a renderer draws with, as its context offers it.
enum class GraphicsApi { OpenGL33Core, OpenGLES30 };

// What the context can do beyond the least both APIs share, for features with a fallback.
struct RenderCapabilities {
    GraphicsApi api = GraphicsApi::OpenGL33Core;
    std::string version;   // GL_VERSION, for logs
    int maxTextureSize = 0;
    // Float colour targets (RGBA16F, RGBA32F) can be drawn into: always on 3.3 core; on ES 3.0 only with
    // EXT_color_buffer_float. Without it a pass meant for a float target draws into RGBA8.
    bool floatColorTargets = false;
};

class RenderSystem {
public:
    // Needs a current OpenGL 3.3 core or OpenGL ES 3.0 context. Returns null and says why in error when it
    // cannot start.
    // While it lives, screenshots (ScreenCapture) render the current world through it.
    static std::unique_ptr<RenderSystem> Create(std::string& error);
    ~RenderSystem();

    // Draws every enabled camera of the world, in depth order, into the current framebuffer of this size.
    void Render(World& world, int width, int height);
    const RenderStats& LastFrameStats() const { return m_Stats; }
    const RenderCapabilities& capabilities() const { return m_Capabilities; }

    // Renders the world offscreen at this size and reads the picture back (screenshots, tests).
    FrameImage RenderToImage(World& world, int width, int height);
    // The pixels a camera drew into a render texture.
    FrameImage ReadPixels(RenderTexture& texture);
    // The pixels of the framebuffer drawn into now, of this size (a window's back buffer before its swap, with
    // whatever was drawn over the world and its anti-aliasing resolved).
    FrameImage ReadCurrentFramebuffer(int width, int height);

    // Whether a shader name loads and builds; its error (naming the file) when it does not.
    bool HasShader(const std::string& name);
    std::string ShaderError(const std::string& name);

    struct Impl;

private:
    explicit RenderSystem(const RenderCapabilities& capabilities);
    std::unique_ptr<Impl> m_Impl;
    RenderStats m_Stats;
    RenderCapabilities m_Capabilities;
};

}  // namespace engine
