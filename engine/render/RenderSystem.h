// The frame renderer: draws a world's enabled cameras into the current OpenGL 3.3 core context. The window
// (engine/app) owns the context and calls Render once a frame, after the world has stepped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class World;

// What the last frame cost the GPU front end: for the debug overlay and the benchmarks.
struct RenderStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int visibleRenderers = 0;
};

class RenderSystem {
public:
    // Needs a current OpenGL 3.3 core context. Returns null and says why in error when it cannot start.
    static std::unique_ptr<RenderSystem> Create(std::string& error);
    ~RenderSystem();

    // Draws every enabled camera of the world, in depth order, into the current framebuffer of this size.
    void Render(World& world, int width, int height);
    const RenderStats& LastFrameStats() const { return m_Stats; }

private:
    RenderSystem() = default;
    RenderStats m_Stats;
};

}  // namespace engine
