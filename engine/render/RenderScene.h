// What a world has to draw: its enabled cameras, lights, renderers and render settings, and who draws on the
// screen layer over them, kept up as components are enabled and disabled so that a frame costs what is drawn,
// not a search of the world. The frame renderer (RenderSystem) reads it; nothing here touches OpenGL, so
// headless worlds keep one too.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Camera;
class Light;
class Renderer;
class RendererGrid;
class RenderSettings;
class ScreenLayerSource;

class RenderScene : public Subsystem {
public:
    static constexpr SubsystemOrder kFrameOrder = SubsystemOrder::Render;
    RenderScene();
    ~RenderScene() override;

    const std::vector<Camera*>& cameras() const { return m_Cameras; }
    const std::vector<Light*>& lights() const { return m_Lights; }
    const std::vector<Renderer*>& renderers() const { return m_Renderers; }
    // The renderers that are not mesh renderers (skinned meshes, particles, lines); mesh renderers are found
    // by place through grid().
    const std::vector<Renderer*>& otherRenderers() const { return m_Others; }
    // Mesh renderers by place (engine/render's own: the frame renderer culls with it).
    RendererGrid& grid() { return *m_Grid; }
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

    // Who draws on the screen layer over the cameras' picture (the user interface), in the order added.
    const std::vector<ScreenLayerSource*>& screenLayers() const { return m_ScreenLayers; }
    void Add(ScreenLayerSource& source);
    void Remove(ScreenLayerSource& source);

private:
    std::vector<Camera*> m_Cameras;
    std::vector<Light*> m_Lights;
    std::vector<Renderer*> m_Renderers;  // unordered: removal swaps the last into the gap
    std::vector<Renderer*> m_Others;     // unordered too
    TransformWatchList m_Moves;          // mesh renderers' transforms that moved
    std::unique_ptr<RendererGrid> m_Grid;
    std::vector<RenderSettings*> m_Settings;
    std::vector<ScreenLayerSource*> m_ScreenLayers;
};

}  // namespace engine
