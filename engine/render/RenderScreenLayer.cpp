// The screen layer: each source's draw list uploaded into buffers kept from frame to frame and drawn over the
// finished picture with the "Hidden/UI" shader, one call per run, alpha-blended, without depth.
#include <cstddef>

#include "engine/render/RenderScene.h"
#include "engine/render/internal/RenderSystemImpl.h"

namespace engine {
namespace {

constexpr const char* kScreenShader = "Hidden/UI";
constexpr int kTextureUnit = 0;
constexpr int kCoverageUnit = 1;

// Grows a buffer to hold `bytes` (doubling), then writes them.
void Upload(GLenum target, GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    // Grows to twice the old size or to what is needed, whichever is larger: from 1000 bytes, a
    // need of 1200 gives 2000 and a need of 5000 gives 5000. glBufferData with null just reserves
    // the room; the data follows below.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Needs the GL context to be current. Zeroing the names makes a second call do nothing.
void RenderSystem::Impl::FreeScreenLayer() {
    if (screenLayer.vertexArray) glDeleteVertexArrays(1, &screenLayer.vertexArray);
    if (screenLayer.vertexBuffer) glDeleteBuffers(1, &screenLayer.vertexBuffer);
    if (screenLayer.indexBuffer) glDeleteBuffers(1, &screenLayer.indexBuffer);
    screenLayer.vertexArray = screenLayer.vertexBuffer = screenLayer.indexBuffer = 0;
}

// Lets the sources fill one shared list in turn, in the order added, and draws it before the next
// source starts, so later sources lie over earlier ones.
void RenderSystem::Impl::DrawScreenLayers(RenderScene& scene, int width, int height) {
    for (ScreenLayerSource* source : scene.screenLayers()) {
        screenLayer.list.Begin(width, height);
        source->DrawScreenLayer(screenLayer.list);
        if (!screenLayer.list.indices().empty()) DrawScreenList(screenLayer.list);
    }
}

// Uploads the list once, then draws it run by run from the same buffers. The vertex array and
// buffers are made at the first list drawn.
void RenderSystem::Impl::DrawScreenList(const ScreenDrawList& list) {
    if (!shaders.Has(kScreenShader)) return;  // reported once by the library
    ShaderProgram& program = shaders.Get(kScreenShader);
    ScreenLayerState& state = screenLayer;
    if (!state.vertexArray) {
        glGenVertexArrays(1, &state.vertexArray);
        glGenBuffers(1, &state.vertexBuffer);
        glGenBuffers(1, &state.indexBuffer);
        glBindVertexArray(state.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer);
        const GLsizei stride = sizeof(ScreenVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ScreenVertex, position)));
        glEnableVertexAttribArray(1);
        // Not normalized, so the shader gets the byte's own value, 0 to 255. The colour below is
        // normalized: 255 arrives as 1.0.
        glVertexAttribPointer(1, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ScreenVertex, glyph)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ScreenVertex, uv)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(ScreenVertex, color)));
        // The index buffer binding belongs to the bound vertex array, so it is unbound before
        // other code can change that binding.
        glBindVertexArray(0);
    }
    // Must come before the uploads, or the index buffer would be bound into some other vertex
    // array.
    glBindVertexArray(state.vertexArray);
    Upload(GL_ARRAY_BUFFER, state.vertexBuffer, state.vertexCapacity, list.vertices().data(),
           list.vertices().size() * sizeof(ScreenVertex));
    Upload(GL_ELEMENT_ARRAY_BUFFER, state.indexBuffer, state.indexCapacity, list.indices().data(),
           list.indices().size() * sizeof(std::uint32_t));

    glUseProgram(program.id);
    glUniform2f(program.Uniform("_ScreenSize"), static_cast<float>(list.width()), static_cast<float>(list.height()));
    glUniform1i(program.Uniform("_MainTex"), kTextureUnit);
    glUniform1i(program.Uniform("_GlyphAtlas"), kCoverageUnit);
    glActiveTexture(GL_TEXTURE0 + kCoverageUnit);
    // The coverage texture serves the whole list, so it is bound once, with "black" standing in
    // when the list has none.
    glBindTexture(GL_TEXTURE_2D, list.coverage() ? gpu.Coverage(*list.coverage()) : gpu.Texture("black"));
    // Leaves the main texture's unit active, because the bind in the loop below acts on the active
    // unit.
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, list.width(), list.height());
    for (const ScreenDrawList::Run& run : list.runs()) {
        if (!run.indexCount) continue;
        if (run.clipped) {
            const ScreenClip& c = run.clip;
            // An empty clip shows nothing, and glScissor raises an error on a negative width or
            // height.
            if (c.x1 <= c.x0 || c.y1 <= c.y0) continue;
            glEnable(GL_SCISSOR_TEST);
            // From edges to origin and size: x 10 to 60 and y 20 to 50 become glScissor(10, 20,
            // 50, 30).
            glScissor(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Glyph runs take their shape from the coverage texture on the other unit, so plain white
        // is bound as their main texture.
        const ScreenTextureId texture = run.texture == kGlyphScreenTexture ? kWhiteScreenTexture : run.texture;
        glBindTexture(GL_TEXTURE_2D, gpu.Texture(ScreenTextureName(texture), "missing"));
        // With an index buffer bound the last argument is a byte offset: first index 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(run.firstIndex) * sizeof(std::uint32_t)));
        ++stats->drawCalls;
        ++stats->screenDrawCalls;
        stats->triangles += run.indexCount / 3;
        stats->screenTriangles += static_cast<int>(run.indexCount / 3);
    }
    // Scissor and depth mask also limit glClear, so leaving them as the runs set them would spoil
    // the next frame's clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine
