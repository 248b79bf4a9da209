// The frame renderer's frame: every enabled camera in order, each pass lit, shadowed, cleared, drawn and carried
// through its image effects; and pictures read back for screenshots. The other parts live beside it and share
// internal/RenderSystemImpl.h.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/internal/RenderSystemImpl.h"

namespace engine {

// Draws the gradient as one triangle of three vertices without buffers. The inverse matrix lets
// the shader turn a screen position back into a direction of view.
void RenderSystem::Impl::DrawSky(const Camera&) {
    if (!shaders.Has("Hidden/Sky")) return;
    ShaderProgram& program = shaders.Get("Hidden/Sky");
    glUseProgram(program.id);
    const RenderSettings defaults;
    const RenderSettings& s = pass.settings ? *pass.settings : defaults;
    const Matrix4x4 inverse = pass.viewProjection.inverse();
    glUniformMatrix4fv(program.Uniform("_InverseViewProjection"), 1, GL_FALSE, inverse.m);
    glUniform4f(program.Uniform("_SkyTop"), s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b, 1);
    glUniform4f(program.Uniform("_SkyHorizon"), s.skyHorizonColor.r, s.skyHorizonColor.g, s.skyHorizonColor.b, 1);
    glUniform4f(program.Uniform("_SkyBottom"), s.skyBottomColor.r, s.skyBottomColor.g, s.skyBottomColor.b, 1);
    glDisable(GL_DEPTH_TEST);
    // Depth stays as cleared, so whatever is drawn later lands in front of the sky.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // A core profile refuses to draw without a vertex array bound, even when no attribute is read.
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats->drawCalls;
}

// Draws one camera into its part of the target. The steps build on one another: the pass values
// feed the light ranking, that feeds the shadow fit, the fit gives the planes for collecting, and
// the shadow map must be drawn before the items that read it.
void RenderSystem::Impl::RenderCamera(World& world, Camera& camera, RenderScene& scene, GLuint destination,
                                      int targetWidth, int targetHeight) {
    const Vector4 r = camera.rect;
    // Rounds the edges, not the size, so cameras side by side share an edge: on a target 101 wide,
    // halves become 0 to 51 and 51 to 101, with no gap or overlap.
    const int x0 = std::clamp(static_cast<int>(std::lround(r.x * targetWidth)), 0, targetWidth);
    const int y0 = std::clamp(static_cast<int>(std::lround(r.y * targetHeight)), 0, targetHeight);
    const int x1 = std::clamp(static_cast<int>(std::lround((r.x + r.z) * targetWidth)), 0, targetWidth);
    const int y1 = std::clamp(static_cast<int>(std::lround((r.y + r.w) * targetHeight)), 0, targetHeight);
    const int width = x1 - x0, height = y1 - y0;
    // An empty rectangle has nothing to draw, and its aspect ratio could divide by zero.
    if (width <= 0 || height <= 0) return;
    ++stats->cameras;
    // Makes the programs' pass uniforms out of date, so they are sent anew for this camera.
    ++passStamp;

    const Transform& t = camera.transform();
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    pass.viewProjection = pass.projection * pass.view;
    pass.cameraPosition = t.position();
    pass.cameraRight = t.right();
    pass.cameraUp = t.up();
    pass.cameraForward = t.forward();
    pass.width = width;
    pass.height = height;
    pass.settings = scene.settings();

    // Lights: the shadow-casting sun first, then other directional lights, then the nearest others.
    pass.lights.clear();
    for (const Light* light : scene.lights())
        if (light->intensity > 0) pass.lights.push_back(light);
    // Lower ranks come first. A light that reaches the camera ranks 0, others by how far the
    // camera is outside their range: 12 away with a range of 10 ranks 2. The negative ranks keep
    // directional lights ahead of these.
    auto rank = [&](const Light* light) {
        if (light->type == LightType::Directional) return light->shadows != LightShadows::None ? -2.0f : -1.0f;
        return std::max(0.0f, (light->transform().position() - pass.cameraPosition).magnitude() - light->range);
    };
    render::InsertionSort(pass.lights, [&](const Light* a, const Light* b) { return rank(a) < rank(b); });
    // The limit also keeps the lights within the low bits of the key that LightUniforms builds.
    if (pass.lights.size() > 32) pass.lights.resize(32);

    // The directional shadow map, fitted around the near part of the view.
    Plane shadowPlanes[6];
    FitShadowMap(camera, width, height, shadowPlanes);

    Plane planes[6];
    render::FrustumPlanes(pass.viewProjection, planes);
    // The bones are emptied before collecting and uploaded once after it, ahead of both the shadow
    // pass and the camera's own draws.
    gpu.bones().clear();
    const auto cullStart = std::chrono::steady_clock::now();
    // Without shadows the planes were not filled in, so null is passed instead.
    Collect(world, camera, scene, planes, pass.shadows ? shadowPlanes : nullptr);
    stats->cullMilliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cullStart).count();
    gpu.UploadBones(render::kBoneUnit);

    if (pass.shadows) {
        ShadowPass();
        // Puts the finished map on the unit that PassUniforms gives to _ShadowMap.
        glActiveTexture(GL_TEXTURE0 + render::kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glActiveTexture(GL_TEXTURE0);
    }

    // Image effects: the camera draws into a scratch picture that the passes carry to the destination.
    const std::vector<render::ImageEffectPass>& effects = ImageEffects(camera);
    GLuint target = destination;
    int viewportX = x0, viewportY = y0;
    if (!effects.empty()) {
        target = ImageEffectCanvas(camera, destination, x0, y0, x1, y1);
        // The scratch picture is drawn from its own corner; the place in the destination is given
        // to ApplyImageEffects afterwards.
        viewportX = viewportY = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(viewportX, viewportY, width, height);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor, so this keeps a camera that covers part
    // of the target from wiping its neighbours.
    glScissor(viewportX, viewportY, width, height);
    // A depth clear does nothing while the depth mask is off.
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            // Colour is not cleared here because the sky covers the whole viewport.
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(camera);
            break;
        case CameraClearFlags::SolidColor: {
            const Color& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glDepthMask(GL_TRUE);
    // Opaque items go first, since blending needs the finished picture behind a transparent
    // surface.
    DrawItems(opaque, false, false);
    DrawItems(transparent, true, false);

    ApplyImageEffects(effects, destination, x0, y0, width, height);
    // Restores the state that a later camera's clears and full-screen draws would otherwise
    // inherit.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

RenderSystem::RenderSystem(const RenderCapabilities& capabilities)
    : m_Impl(std::make_unique<Impl>(capabilities.api == GraphicsApi::OpenGLES30 ? GlslDialect::Es300
                                                                                : GlslDialect::Core330)),
      m_Capabilities(capabilities) {}

// Checks the current context, which must exist before the call, and builds the renderer for it. A
// version that is too old gives null and a message in error.
std::unique_ptr<RenderSystem> RenderSystem::Create(std::string& error) {
    RenderCapabilities capabilities;
    // The version comes as major times 10 plus minor: 33 is 3.3. The messages below split it again
    // with / and %.
    const int version = epoxy_gl_version();
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString can return null on failure, and a std::string can't be made from null.
    capabilities.version = versionText ? versionText : "";
    if (epoxy_is_desktop_gl()) {
        if (version < 33) {
            error = "OpenGL 3.3 core or OpenGL ES 3.0 is needed; the current context offers OpenGL " +
                    std::to_string(version / 10) + "." + std::to_string(version % 10);
            return nullptr;
        }
        capabilities.api = GraphicsApi::OpenGL33Core;
        capabilities.floatColorTargets = true;
    } else {
        if (version < 30) {
            error = "OpenGL 3.3 core or OpenGL ES 3.0 is needed; the current context offers OpenGL ES " +
                    std::to_string(version / 10) + "." + std::to_string(version % 10);
            return nullptr;
        }
        // Whatever a later ES offers, the renderer keeps to 3.0 (and its shaders to GLSL ES 3.00).
        capabilities.api = GraphicsApi::OpenGLES30;
        // OpenGL ES 3.0 does not promise drawing to floating-point colour, so it takes this
        // extension; desktop GL 3.3 has it built in.
        capabilities.floatColorTargets = epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &capabilities.maxTextureSize);
    std::unique_ptr<RenderSystem> system(new RenderSystem(capabilities));
    // The counters live in the system and Impl just points at them; RenderToImage swaps the
    // pointer for a while.
    system->m_Impl->stats = &system->m_Stats;
    glGenVertexArrays(1, &system->m_Impl->emptyVertexArray);
    RenderSystem* raw = system.get();
    // The reader holds a plain pointer to this system, so the destructor has to take it away
    // again. With no current world it returns an empty image.
    ScreenCapture::SetFrameReader([raw](int superSize) {
        World* world = World::CurrentOrNull();
        if (!world) return FrameImage{};
        return raw->RenderToImage(*world, ScreenCapture::screenWidth() * superSize,
                                  ScreenCapture::screenHeight() * superSize);
    });
    return system;
}

RenderSystem::~RenderSystem() { ScreenCapture::SetFrameReader({}); }

namespace {
// Renders every camera of the world into the framebuffer bound now, of this size.
void RenderFrame(RenderSystem::Impl& impl, RenderStats& stats, World& world, int width, int height) {
    // Counters start from zero for each frame, and the drawing code below adds to them through
    // impl.stats.
    stats = {};
    impl.stats = &stats;
    impl.gpu.ApplyTextureQuality();
    GLint destination = 0;
    // The caller's framebuffer is remembered, because the cameras bind others and the screen layer
    // must end up in this one.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
    glFrontFace(GL_CW);  // meshes wind their front faces clockwise as seen
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    RenderScene* scene = world.FindSubsystem<RenderScene>();
    std::vector<Camera*>& cameras = impl.cameras;
    cameras.clear();
    if (scene)
        for (Camera* camera : scene->cameras())
            if (camera->isActiveAndEnabled()) cameras.push_back(camera);
    // Cameras drawing into textures first (the screen's may show them), then by depth.
    render::InsertionSort(cameras, [](const Camera* a, const Camera* b) {
        // A camera with a target texture goes before one without; within each group the lower
        // depth goes first, so a higher depth draws over it.
        const bool aTexture = static_cast<bool>(a->targetTexture), bTexture = static_cast<bool>(b->targetTexture);
        if (aTexture != bTexture) return aTexture;
        return a->depth < b->depth;
    });
    const bool screenCamera = std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) { return !c->targetTexture; });
    // With no camera to draw the screen, it is cleared to black, so the interface does not land on
    // an old picture.
    if (!screenCamera) {
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Below a render scale of 1 the screen's cameras draw into a smaller picture, stretched over the screen
    // before the interface, which keeps the screen's own size.
    const float scale = QualitySettings::renderScale();
    GLuint screen = static_cast<GLuint>(destination);
    int screenWidth = width, screenHeight = height;
    GpuRenderTarget* scaled = nullptr;
    if (screenCamera && scale < 1.0f && impl.shaders.Has("Hidden/Upscale")) {
        // At scale 0.5 a screen of 1920 by 1080 is drawn at 960 by 540. The lower bound of 1 keeps
        // a tiny window from giving an empty picture.
        screenWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
        screenHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
        scaled = &impl.gpu.Scratch(render::kScaledFrameSlot, screenWidth, screenHeight, true);
        screen = scaled->framebuffer;
    }
    // The list is empty when there is no scene, so using *scene inside the loop is sound.
    for (Camera* camera : cameras) {
        if (RenderTexture* texture = camera->targetTexture.get()) {
            GpuRenderTarget& target = impl.gpu.Target(*texture);
            impl.RenderCamera(world, *camera, *scene, target.framebuffer, target.width, target.height);
        } else {
            impl.RenderCamera(world, *camera, *scene, screen, screenWidth, screenHeight);
        }
    }
    // The last camera may have left another framebuffer and viewport in place.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(destination));
    glViewport(0, 0, width, height);
    if (scaled) {
        glDisable(GL_SCISSOR_TEST);
        // Stretches the small picture over the destination; it has to precede the screen layers,
        // which would otherwise be covered by it.
        impl.FullScreenPass(impl.shaders.Get("Hidden/Upscale"), nullptr, scaled->color);
    }
    if (scene) impl.DrawScreenLayers(*scene, width, height);
    glUseProgram(0);
    // Counting the frame also makes ProgramFor refresh its tables. The clean-up runs once in 120
    // frames, as it walks through whole caches.
    if (++impl.frames % 120 == 0) {
        impl.gpu.Collect();
        // Drops the program tables of materials that have not been drawn for more than 120 frames.
        std::erase_if(impl.programOf, [&](const auto& entry) { return impl.frames - entry.second.frame > 120; });
        std::erase_if(impl.bakedBounds, [](const auto& entry) { return !entry.second.mesh || !entry.second.baked; });
        std::erase_if(impl.dynamicMeshes, [&](const auto& entry) {
            // A renderer that is gone leaves its mesh; ids of live renderers are in the scene.
            if (!scene) return true;
            for (Renderer* renderer : scene->renderers())
                if (renderer->GetInstanceID() == entry.first) return false;
            return true;
        });
    }
}

// Copies a framebuffer's pixels to memory with the top row first, four bytes to a pixel, and puts
// the read binding back.
FrameImage ReadFramebuffer(GLuint framebuffer, int width, int height) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> rows(image.rgba.size());
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Asks for rows without padding, which the stride below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // GL delivers the bottom row first, so the rows are turned over: at height 3, image row 0
    // comes from row 2 of what was read.
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                    image.rgba.data() + static_cast<std::size_t>(y) * stride);
    return image;
}
}  // namespace

// Draws into the framebuffer the caller has bound. An empty size, as from a minimised window, is
// skipped.
void RenderSystem::Render(World& world, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The size is kept for the frame reader set in Create, which multiplies it by the wanted
    // enlargement.
    ScreenCapture::SetScreenSize(width, height);
    RenderFrame(*m_Impl, m_Stats, world, width, height);
}

// Draws a whole extra frame into a scratch target and reads it back, leaving the caller's draw
// framebuffer bound as before.
FrameImage RenderSystem::RenderToImage(World& world, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GpuRenderTarget& target = m_Impl->gpu.Scratch(2, width, height, true);
    // RenderFrame draws into whatever framebuffer is bound, so the scratch target has to be bound
    // first.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // Counters of its own keep the picture out of the figures for the last screen frame.
    RenderStats stats;
    RenderFrame(*m_Impl, stats, world, width, height);
    // RenderFrame has pointed Impl at the local counters, which end with this function, so the
    // pointer goes back to the system's.
    m_Impl->stats = &m_Stats;
    FrameImage image = ReadFramebuffer(target.framebuffer, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

FrameImage RenderSystem::ReadPixels(RenderTexture& texture) {
    GpuRenderTarget& target = m_Impl->gpu.Target(texture);
    return ReadFramebuffer(target.framebuffer, target.width, target.height);
}

FrameImage RenderSystem::ReadCurrentFramebuffer(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    GLint current = 0;
    // Takes the framebuffer bound for drawing, which may differ from the one bound for reading.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &current);
    return ReadFramebuffer(static_cast<GLuint>(current), width, height);
}

bool RenderSystem::HasShader(const std::string& name) { return m_Impl->shaders.Has(name); }
std::string RenderSystem::ShaderError(const std::string& name) { return m_Impl->shaders.ErrorOf(name); }

}  // namespace engine
