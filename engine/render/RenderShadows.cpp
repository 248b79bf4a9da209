// Shadows: the directional shadow map fitted around the near part of the view, snapped to whole texels, and
// the pass that draws the sun's casters into it.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/internal/RenderSystemImpl.h"

namespace engine {

// Decides whether this camera has shadows and, if so, builds the light's matrices around the near
// part of its view. It relies on RenderCamera having sorted the lights, which puts a
// shadow-casting sun first. shadowPlanes is filled only when pass.shadows ends up true.
void RenderSystem::Impl::FitShadowMap(const Camera& camera, int width, int height, Plane shadowPlanes[6]) {
    const QualityLevel& quality = QualitySettings::current();
    // The pass is reused from camera to camera, so the previous camera's result is cleared first.
    pass.shadows = false;
    pass.shadowLight = -1;
    if (!pass.lights.empty() && pass.lights.front()->type == LightType::Directional &&
        pass.lights.front()->shadows != LightShadows::None && quality.shadowResolution > 0) {
        const Light& sun = *pass.lights.front();
        const float distance = std::min(quality.shadowDistance, camera.farClipPlane);
        const float tangent = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        // Radius of a sphere around the view's midpoint that reaches the far corners: half width,
        // half height and half depth. A 90 degree view, square, over distance 100 gives sqrt(100²
        // + 100² + 50²) = 150. It does not depend on where the camera looks, so the map's scale
        // holds steady as it turns.
        const float radius = std::sqrt(std::pow(distance * tangent * aspect, 2.0f) + std::pow(distance * tangent, 2.0f) +
                                       std::pow(distance * 0.5f, 2.0f));
        Vector3 center = pass.cameraPosition + pass.cameraForward * (distance * 0.5f);
        const Vector3 direction = sun.transform().forward();
        // LookAt needs an up vector that is not parallel to the view, so a sun shining almost
        // straight down or up uses forward instead.
        const Vector3 up = std::fabs(direction.y) > 0.99f ? Vector3::forward() : Vector3::up();
        const float behind = radius + 100.0f;  // casters between the sun and the fitted sphere still cast
        // Seen from the origin this is a pure rotation, so the texel grid used for snapping stays
        // fixed in the world and does not travel with the camera.
        Matrix4x4 lightView = Matrix4x4::LookAt(Vector3::zero(), direction, up);
        // Snap the centre to whole texels so the shadows do not crawl as the camera moves.
        const float texel = 2.0f * radius / static_cast<float>(quality.shadowResolution);
        Vector3 snapped = lightView.MultiplyPoint3x4(center);
        // With a texel of 0.3, x = 12.34 becomes floor(41.13) * 0.3 = 12.3.
        snapped.x = std::floor(snapped.x / texel) * texel;
        snapped.y = std::floor(snapped.y / texel) * texel;
        center = lightView.inverse().MultiplyPoint3x4(snapped);
        lightView = Matrix4x4::LookAt(center - direction * behind, center, up);
        // The eye stands `behind` from the centre, so the far plane just reaches the sphere's far
        // side: radius 150 puts the sphere between 100 and 400, and the far plane at 400.
        const Matrix4x4 lightProjection = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, behind + radius);
        pass.shadowViewProjection = lightProjection * lightView;
        // Maps clip space, -1 to 1, to texture space, 0 to 1: half the value plus 0.5, so -1 gives
        // 0 and 1 gives 1. Elements 12 to 14 are the translation.
        Matrix4x4 bias = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
        pass.shadowMatrix = bias * pass.shadowViewProjection;
        pass.shadowTexel = 1.0f / static_cast<float>(quality.shadowResolution);
        pass.softShadows = sun.shadows == LightShadows::Soft && quality.softShadows;
        pass.shadowStrength = std::clamp(sun.shadowStrength, 0.0f, 1.0f);
        pass.shadows = true;
        // The sun is the first light of the pass; LightUniforms compares its light index with
        // this.
        pass.shadowLight = 0;
        render::FrustumPlanes(pass.shadowViewProjection, shadowPlanes);
        EnsureShadowMap(quality.shadowResolution);
    }
}

// Makes the depth texture at first use and again when the quality setting changes its size. The
// framebuffer is kept and gets the new texture attached.
void RenderSystem::Impl::EnsureShadowMap(int size) {
    if (shadowTexture && shadowSize == size) return;
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (!shadowFramebuffer) glGenFramebuffers(1, &shadowFramebuffer);
    shadowSize = size;
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // 24-bit depth from unsigned integers: the one pairing OpenGL ES 3.0 accepts as well as desktop GL.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of a depth comparison, not the depth: 1 where the compared depth
    // is no greater than the stored one, which means lit. With linear filtering the results of
    // neighbouring texels can be blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has no colour attachment, so drawing and reading of colour are turned off;
    // desktop GL may otherwise treat it as incomplete.
    glDrawBuffers(1, &none);  // ES 3.0 has no glDrawBuffer
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Draws the casters' depth as seen from the sun. FitShadowMap and Collect must have run for this
// camera and the bones must be uploaded. The framebuffer is put back at the end; the viewport is
// left for RenderCamera to set.
void RenderSystem::Impl::ShadowPass() {
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    // A scissor rectangle would limit both the clear and the casters to a part of the map.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both sides of a surface cast, so open or one-sided meshes throw shadows too.
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, more on steep slopes, so that lit surfaces do not
    // shadow themselves.
    glPolygonOffset(2.0f, 4.0f);
    ++passStamp;  // the shadow pass's view-projection differs from the camera's
    DrawItems(casters, false, true);
    // A program may serve both passes; without a new stamp it would keep the sun's matrix for the
    // camera's draws.
    ++passStamp;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace engine
