#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

namespace engine {

std::unique_ptr<RenderSystem> RenderSystem::Create(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 or later is needed; the current context offers " + std::to_string(epoxy_gl_version());
        return nullptr;
    }
    return std::unique_ptr<RenderSystem>(new RenderSystem());
}

RenderSystem::~RenderSystem() = default;

// Until cameras draw, a frame is cleared to a neutral grey so a window shows it is alive.
void RenderSystem::Render(World&, int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0.19f, 0.3f, 0.47f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_Stats = {};
}

}  // namespace engine
