// What a world has to draw: its enabled cameras, lights, renderers and render settings, kept up as components
// are enabled and disabled so that a frame costs what is drawn, not a search of the world. The frame renderer
// (RenderSystem) reads it; nothing here touches OpenGL, so headless worlds keep one too.
#pragma once

#include <vector>

#include "engine/core/World.h"

namespace engine {

class Camera;
class Light;
class Renderer;
class RenderSettings;

class RenderScene : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Render;

    const std::vector<Camera*>& cameras() const { return m_Cameras; }
    const std::vector<Light*>& lights() const { return m_Lights; }
    const std::vector<Renderer*>& renderers() const { return m_Renderers; }
    // The first enabled settings, or null.
    RenderSettings* settings() const { return m_Settings.empty() ? nullptr : m_Settings.front(); }

    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    void Add(RenderSettings& settings);
    void Remove(RenderSettings& settings);

private:
    std::vector<Camera*> m_Cameras;
    std::vector<Light*> m_Lights;
    std::vector<Renderer*> m_Renderers;  // unordered: removal swaps the last into the gap
    std::vector<RenderSettings*> m_Settings;
};

}  // namespace engine
