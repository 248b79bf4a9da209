// Image effects: a camera with effects draws into a scratch picture, which full-screen passes carry through
// each effect's material (two scratch pictures in turn) to the destination.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/internal/RenderSystemImpl.h"

namespace engine {

// Gathers a camera's effects, gives the camera a scratch picture to draw into and runs the effects
// over it. ImageEffects pairs programs with materials, the camera's own materials before those of
// its effect components, in a shared list that the next call refills. ImageEffectCanvas returns
// the framebuffer of scratch 0, where ApplyImageEffects starts reading, so the camera must draw
// between the two and both must be given the same size.
const std::vector<render::ImageEffectPass>& RenderSystem::Impl::ImageEffects(Camera& camera) {
    std::vector<render::ImageEffectPass>& effects = imageEffects;
    effects.clear();
    // The quality level keeps only the effects it names (Mobile: the blood and the lens).
    const QualityLevel& quality = QualitySettings::current();
    for (const auto& material : camera.imageEffects)
        if (material && quality.DrawsImageEffect(material->shader))
            effects.emplace_back(&ProgramFor(material.get(), kVariantNone), material.get());
    for (const auto& component : camera.gameObject().components())
        if (auto* effect = dynamic_cast<ImageEffect*>(component.get());
            effect && effect->isActiveAndEnabled() && (quality.decorativeEffects || !effect->decorative()))
            if (Material* material = effect->PrepareImageEffect(); material && quality.DrawsImageEffect(material->shader))
                effects.emplace_back(&ProgramFor(material, kVariantNone), material);
    return effects;
}

GLuint RenderSystem::Impl::ImageEffectCanvas(const Camera& camera, GLuint destination, int x0, int y0, int x1, int y1) {
    const int width = x1 - x0, height = y1 - y0;
    GpuRenderTarget& scratch = gpu.Scratch(0, width, height, true);
    const GLuint target = scratch.framebuffer;
    // Such a camera draws over what is already there, so the destination's colour is copied in
    // first: x from 100 to 500 lands at 0 to 400. The scissor test would clip the copy, so it goes
    // off.
    if (camera.clearFlags == CameraClearFlags::Depth || camera.clearFlags == CameraClearFlags::Nothing) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(x0, y0, x1, y1, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    return target;
}

void RenderSystem::Impl::ApplyImageEffects(const std::vector<render::ImageEffectPass>& effects, GLuint destination, int x0,
                                           int y0, int width, int height) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        // The pictures swap roles because OpenGL leaves reading the picture being drawn into
        // undefined: with three effects, 0 goes to 1, 1 to 0, and 0 to the destination. An empty
        // list copies nothing.
        const GLuint source = gpu.Scratch(static_cast<int>(i % 2), width, height, i % 2 == 0).color;
        if (last) {
            glBindFramebuffer(GL_FRAMEBUFFER, destination);
            glViewport(x0, y0, width, height);
            glScissor(x0, y0, width, height);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, gpu.Scratch(static_cast<int>((i + 1) % 2), width, height, (i + 1) % 2 == 0).framebuffer);
            glViewport(0, 0, width, height);
            glScissor(0, 0, width, height);
        }
        FullScreenPass(*effects[i].first, effects[i].second, source);
    }
}

void RenderSystem::Impl::FullScreenPass(ShaderProgram& program, const Material* material, GLuint source) {
    if (!program.id) return;
    glUseProgram(program.id);
    ++passStamp;
    PassUniforms(program, false);
    ApplyMaterial(program, material, source);
    // Nothing here puts this state back: DrawItems calls state.Forget() before setting its own,
    // and a depth clear has no effect while the depth mask is off.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    render::SetBlend(program.description ? program.description->blend : BlendMode::Off);
    glDisable(GL_CULL_FACE);
    // A core profile needs a vertex array bound for a draw, even one that reads no attributes.
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats->drawCalls;
    ++stats->triangles;
}

}  // namespace engine
