#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/particles/Particles.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

constexpr int kShadowUnit = 8;
constexpr int kBoneUnit = 9;
constexpr int kMaxLights = 8;

struct Plane {
    Vector3 normal;
    float distance;
};

// The six planes of a view-projection matrix (clip z in [-w, w]); inside is where every plane is >= 0.
void FrustumPlanes(const Matrix4x4& m, Plane planes[6]) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        Vector3 n{rows[i].x, rows[i].y, rows[i].z};
        float length = n.magnitude();
        if (length <= 0) length = 1;
        planes[i] = {n / length, rows[i].w / length};
    }
}

bool Visible(const Plane planes[6], const Bounds& box) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        const float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                            std::fabs(p.normal.z) * box.extents.z;
        if (Vector3::Dot(p.normal, box.center) + p.distance < -reach) return false;
    }
    return true;
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    Bounds world;
    world.center = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    world.extents = {std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                     std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                     std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
    return world;
}

void SetBlend(BlendMode mode) {
    if (mode == BlendMode::Off) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    switch (mode) {
        case BlendMode::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Multiply: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
        case BlendMode::Off: break;
    }
}

void SetRenderState(const ShaderDescription& d) {
    SetBlend(d.blend);
    if (d.offsetFactor != 0 || d.offsetUnits != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(d.offsetFactor, d.offsetUnits);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
    if (d.zTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (d.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

const Matrix4x4& Matrix4x4Identity() {
    static const Matrix4x4 identity;
    return identity;
}

void Store(float out[16], const Matrix4x4& m) { std::copy(m.m, m.m + 16, out); }

// One thing to draw: a submesh of a renderer with one material.
struct DrawItem {
    ShaderProgram* program;
    Material* material;
    GpuMesh* mesh;
    int submesh;
    int layer;
    bool receiveShadows;
    bool skinned;
    Renderer* renderer;
    const Matrix4x4* model;
    float distance;  // from the camera, for transparent sorting
};

bool BatchOrder(const DrawItem& a, const DrawItem& b) {
    // Queue first: what draws over the surfaces (marks at AlphaTest, no depth written) must come after them.
    if (a.program->description->queue != b.program->description->queue)
        return a.program->description->queue < b.program->description->queue;
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.submesh != b.submesh) return a.submesh < b.submesh;
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.receiveShadows < b.receiveShadows;
}
bool SameBatch(const DrawItem& a, const DrawItem& b) {
    return a.program == b.program && a.material == b.material && a.mesh == b.mesh && a.submesh == b.submesh &&
           a.layer == b.layer && a.receiveShadows == b.receiveShadows && !a.skinned == !b.skinned;
}

}  // namespace

struct RenderSystem::Impl {
    ShaderLibrary shaders;
    GpuResources gpu;
    GLuint emptyVertexArray = 0;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    int shadowSize = 0;
    RenderStats* stats = nullptr;
    Ref<Material> errorMaterial;

    // Per frame caches.
    std::unordered_map<const Material*, std::pair<ShaderProgram*, ShaderProgram*>> programOf;  // plain, skinned
    std::unordered_map<const Renderer*, int> boneOffsetOf;
    std::unordered_map<int, std::unique_ptr<Mesh>> dynamicMeshes;  // particles and lines, by renderer id
    std::vector<DrawItem> opaque, transparent, casters;
    std::unordered_set<int> warnedNoMaterial;
    std::vector<InstanceData> instances;
    unsigned passStamp = 0;
    unsigned frames = 0;
    std::unordered_map<GLuint, unsigned> programStamp;
    std::unordered_map<GLuint, std::uint64_t> programLights;

    // The current camera pass.
    struct Pass {
        Matrix4x4 view, projection, viewProjection;
        Vector3 cameraPosition, cameraRight, cameraUp, cameraForward;
        int width = 1, height = 1;
        std::vector<const Light*> lights;
        bool shadows = false;
        int shadowLight = -1;
        Matrix4x4 shadowMatrix, shadowViewProjection;
        float shadowTexel = 0;
        bool softShadows = false;
        float shadowStrength = 1;
        const RenderSettings* settings = nullptr;
        int cullingMask = -1;
    } pass;

    ~Impl() {
        if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
        if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    }

    // The material's shader in the variant its properties and the mesh ask for.
    ShaderProgram& ProgramFor(Material* material, bool skinned) {
        if (!material) return shaders.ErrorProgram(skinned ? kVariantSkinned : kVariantNone);
        auto& cached = programOf[material];
        ShaderProgram*& slot = skinned ? cached.second : cached.first;
        if (!slot) {
            unsigned variant = skinned ? kVariantSkinned : kVariantNone;
            if (auto bump = material->textures().find("_BumpMap"); bump != material->textures().end() && !bump->second.empty())
                variant |= kVariantNormalMap;
            slot = &shaders.Get(material->shader, variant);
        }
        return *slot;
    }

    void EnsureShadowMap(int size) {
        if (shadowTexture && shadowSize == size) return;
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        if (!shadowFramebuffer) glGenFramebuffers(1, &shadowFramebuffer);
        shadowSize = size;
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }

    // Camera-wide uniforms, once per program per pass.
    void PassUniforms(ShaderProgram& program, bool shadowPass) {
        unsigned& stamp = programStamp[program.id];
        if (stamp == passStamp) return;
        stamp = passStamp;
        programLights.erase(program.id);
        const Matrix4x4& viewProjection = shadowPass ? pass.shadowViewProjection : pass.viewProjection;
        glUniformMatrix4fv(program.Uniform("_ViewProjection"), 1, GL_FALSE, viewProjection.m);
        glUniformMatrix4fv(program.Uniform("_View"), 1, GL_FALSE, pass.view.m);
        glUniform3f(program.Uniform("_CameraPosition"), pass.cameraPosition.x, pass.cameraPosition.y,
                    pass.cameraPosition.z);
        const float t = Time::time();
        glUniform4f(program.Uniform("_Time"), t / 20, t, t * 2, t * 3);
        glUniform4f(program.Uniform("_ScreenParams"), static_cast<float>(pass.width), static_cast<float>(pass.height),
                    1.0f + 1.0f / static_cast<float>(pass.width), 1.0f + 1.0f / static_cast<float>(pass.height));
        glUniform1i(program.Uniform("_Bones"), kBoneUnit);
        glUniform1i(program.Uniform("_ShadowMap"), kShadowUnit);
        if (shadowPass) return;
        const RenderSettings defaults;
        const RenderSettings& s = pass.settings ? *pass.settings : defaults;
        const float ambient = s.ambientIntensity;
        glUniform4f(program.Uniform("_AmbientLight"), s.ambientLight.r * ambient, s.ambientLight.g * ambient,
                    s.ambientLight.b * ambient, 1);
        const bool additive = program.description && program.description->blend == BlendMode::Additive;
        const int fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
        glUniform1i(program.Uniform("_FogMode"), fogMode);
        const Color fog = additive ? Color::black() : s.fogColor;
        glUniform4f(program.Uniform("_FogColor"), fog.r, fog.g, fog.b, 1);
        glUniform4f(program.Uniform("_FogParams"), s.fogDensity, s.fogStartDistance, s.fogEndDistance, 0);
        glUniformMatrix4fv(program.Uniform("_ShadowMatrix"), 1, GL_FALSE, pass.shadowMatrix.m);
    }

    // The camera's lights that light this layer, as the program's light uniforms.
    void LightUniforms(ShaderProgram& program, int layer, bool receiveShadows) {
        std::uint64_t key = receiveShadows ? 1ull << 63 : 0;
        for (std::size_t i = 0; i < pass.lights.size(); ++i)
            if (pass.lights[i]->cullingMask & (1 << layer)) key |= 1ull << i;
        auto found = programLights.find(program.id);
        if (found != programLights.end() && found->second == key) return;
        programLights[program.id] = key;
        float positions[kMaxLights * 4] = {}, colors[kMaxLights * 4] = {}, spots[kMaxLights * 4] = {},
              ranges[kMaxLights * 4] = {};
        int count = 0;
        for (std::size_t i = 0; i < pass.lights.size() && count < kMaxLights; ++i) {
            if (!(key & (1ull << i))) continue;
            const Light& light = *pass.lights[i];
            const Transform& t = light.transform();
            float* p = positions + count * 4;
            float* c = colors + count * 4;
            float* s = spots + count * 4;
            float* r = ranges + count * 4;
            if (light.type == LightType::Directional) {
                const Vector3 towards = -t.forward();
                p[0] = towards.x, p[1] = towards.y, p[2] = towards.z, p[3] = 0;
            } else {
                const Vector3 at = t.position();
                p[0] = at.x, p[1] = at.y, p[2] = at.z, p[3] = 1;
            }
            c[0] = light.color.r * light.intensity, c[1] = light.color.g * light.intensity;
            c[2] = light.color.b * light.intensity, c[3] = 1;
            if (light.type == LightType::Spot) {
                const Vector3 forward = t.forward();
                s[0] = forward.x, s[1] = forward.y, s[2] = forward.z;
                s[3] = std::cos(std::clamp(light.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
            } else {
                s[3] = -2;
            }
            r[0] = light.range;
            r[1] = pass.shadows && static_cast<int>(i) == pass.shadowLight && receiveShadows ? 1.0f : 0.0f;
            ++count;
        }
        glUniform1i(program.Uniform("_LightCount"), count);
        glUniform4fv(program.Uniform("_LightPosition[0]"), kMaxLights, positions);
        glUniform4fv(program.Uniform("_LightColor[0]"), kMaxLights, colors);
        glUniform4fv(program.Uniform("_LightSpot[0]"), kMaxLights, spots);
        glUniform4fv(program.Uniform("_LightRange[0]"), kMaxLights, ranges);
        glUniform4f(program.Uniform("_ShadowParams"), pass.shadowStrength, receiveShadows && pass.shadows ? 1.0f : 0.0f,
                    pass.shadowTexel, pass.softShadows ? 1.0f : 0.0f);
    }

    // The material's properties, or the shader's defaults for those it leaves out. `mainTexture` replaces
    // "_MainTex" (an image effect's source picture).
    void ApplyMaterial(ShaderProgram& program, const Material* material, GLuint mainTexture = 0) {
        if (!program.description) return;
        const auto& properties = program.description->properties;
        std::pair<int, GLuint> bindings[32];
        std::size_t bound = 0;
        for (std::size_t i = 0; i < properties.size(); ++i) {
            const ShaderProperty& property = properties[i];
            const GLint location = program.propertyLocations[i];
            switch (property.type) {
                case ShaderPropertyType::Float: {
                    if (location < 0) break;
                    float value = property.floatValue;
                    if (material)
                        if (auto found = material->floats().find(property.name); found != material->floats().end())
                            value = found->second;
                    glUniform1f(location, value);
                    break;
                }
                case ShaderPropertyType::Color: {
                    if (location < 0) break;
                    Color value = property.colorValue;
                    if (material)
                        if (auto found = material->colors().find(property.name); found != material->colors().end())
                            value = found->second;
                    glUniform4f(location, value.r, value.g, value.b, value.a);
                    break;
                }
                case ShaderPropertyType::Texture: {
                    if (location < 0) break;
                    GLuint texture = 0;
                    if (mainTexture && property.name == "_MainTex") {
                        texture = mainTexture;
                    } else {
                        std::string name = property.textureValue;
                        if (material)
                            if (auto found = material->textures().find(property.name);
                                found != material->textures().end() && !found->second.empty())
                                name = found->second;
                        texture = gpu.Texture(name, property.name == "_BumpMap" ? "bump" : "white");
                    }
                    // Bound after the loop: making a texture binds it to whatever unit is active.
                    if (bound < std::size(bindings)) bindings[bound++] = {program.textureUnits[i], texture};
                    break;
                }
            }
        }
        for (std::size_t b = 0; b < bound; ++b) {
            const auto [unit, texture] = bindings[b];
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    static void ConstantAttributes(const GpuMesh& mesh) {
        if (!mesh.hasNormals) glVertexAttrib3f(1, 0, 0, -1);
        if (!mesh.hasTangents) glVertexAttrib4f(2, 0, 0, 0, 1);
        if (!mesh.hasUV) glVertexAttrib2f(3, 0, 0);
        if (!mesh.hasColors) glVertexAttrib4f(4, 1, 1, 1, 1);
        if (!mesh.hasBones) {
            glVertexAttribI4i(5, 0, 0, 0, 0);
            glVertexAttrib4f(6, 1, 0, 0, 0);
        }
        if (!mesh.hasUV2) glVertexAttrib2f(7, 0, 0);
    }

    // The bone matrices of a skinned renderer in this frame's bone buffer; its offset in matrices.
    int BonesOf(SkinnedMeshRenderer& renderer, Mesh& mesh) {
        auto found = boneOffsetOf.find(&renderer);
        if (found != boneOffsetOf.end()) return found->second;
        std::vector<float>& bones = gpu.bones();
        const int offset = static_cast<int>(bones.size() / 16);
        const std::size_t count = renderer.bones.size();
        bones.resize(bones.size() + std::max<std::size_t>(count, 1) * 16);
        float* out = bones.data() + static_cast<std::size_t>(offset) * 16;
        const Matrix4x4& fallback = renderer.transform().localToWorldMatrix();
        for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
            Matrix4x4 matrix = fallback;
            if (i < count && renderer.bones[i]) {
                matrix = renderer.bones[i]->localToWorldMatrix();
                if (i < mesh.bindposes.size()) matrix = matrix * mesh.bindposes[i];
            }
            Store(out + i * 16, matrix);
        }
        boneOffsetOf.emplace(&renderer, offset);
        return offset;
    }

    // World bounds of a skinned renderer: the mesh's rest bounds around its root bone (or its own transform),
    // doubled, since a skeleton moves its vertices about. Reading every bone would cost more than the draw.
    static Bounds SkinnedBounds(SkinnedMeshRenderer& renderer, const Mesh& mesh) {
        const Transform& root = renderer.rootBone ? *renderer.rootBone : renderer.transform();
        Bounds box = TransformBounds(root.localToWorldMatrix(), mesh.bounds());
        box.extents = box.extents * 2.0f;
        return box;
    }

    Mesh& DynamicMesh(const Renderer& renderer) {
        auto& mesh = dynamicMeshes[renderer.GetInstanceID()];
        if (!mesh) mesh = std::make_unique<Mesh>(renderer.gameObject().name + " (drawn)");
        return *mesh;
    }

    // Camera-facing quads of a particle system's live particles, in world space; false when there are none.
    bool BuildParticles(ParticleSystemRenderer& renderer, Mesh& mesh, Bounds& bounds) {
        ParticleSystem* system = renderer.system();
        if (!system || system->particles().empty()) return false;
        const auto& particles = system->particles();
        mesh.vertices.resize(particles.size() * 4);
        mesh.uv.resize(particles.size() * 4);
        mesh.colors.resize(particles.size() * 4);
        mesh.normals.assign(particles.size() * 4, -pass.cameraForward);
        std::vector<int> triangles(particles.size() * 6);
        bounds = Bounds(particles.front().position, Vector3::zero());
        for (std::size_t i = 0; i < particles.size(); ++i) {
            const Particle& p = particles[i];
            const float half = p.size * 0.5f;
            const Vector3 right = pass.cameraRight * half, up = pass.cameraUp * half;
            Vector3* v = &mesh.vertices[i * 4];
            v[0] = p.position - right - up;
            v[1] = p.position - right + up;
            v[2] = p.position + right + up;
            v[3] = p.position + right - up;
            Vector2* uv = &mesh.uv[i * 4];
            uv[0] = {0, 0}, uv[1] = {0, 1}, uv[2] = {1, 1}, uv[3] = {1, 0};
            for (int k = 0; k < 4; ++k) mesh.colors[i * 4 + k] = p.color;
            const int base = static_cast<int>(i * 4);
            int* t = &triangles[i * 6];
            t[0] = base, t[1] = base + 1, t[2] = base + 2, t[3] = base, t[4] = base + 2, t[5] = base + 3;
            bounds.Encapsulate(p.position + Vector3{half, half, half});
            bounds.Encapsulate(p.position - Vector3{half, half, half});
        }
        mesh.SetTriangles(std::move(triangles));
        mesh.MarkModified();
        return true;
    }

    // A ribbon through the line's points, turned to face the camera.
    bool BuildLine(LineRenderer& line, Mesh& mesh, Bounds& bounds) {
        const std::size_t count = line.positions.size();
        if (count < 2) return false;
        std::vector<Vector3> points(count);
        const Matrix4x4& model = line.transform().localToWorldMatrix();
        for (std::size_t i = 0; i < count; ++i)
            points[i] = line.useWorldSpace ? line.positions[i] : model.MultiplyPoint3x4(line.positions[i]);
        mesh.vertices.resize(count * 2);
        mesh.uv.resize(count * 2);
        mesh.colors.resize(count * 2);
        mesh.normals.assign(count * 2, Vector3::up());
        std::vector<int> triangles;
        triangles.reserve((count - 1) * 6);
        bounds = Bounds(points[0], Vector3::zero());
        for (std::size_t i = 0; i < count; ++i) {
            const float along = static_cast<float>(i) / static_cast<float>(count - 1);
            Vector3 tangent = points[std::min(i + 1, count - 1)] - points[i == 0 ? 0 : i - 1];
            Vector3 towardsCamera = pass.cameraPosition - points[i];
            Vector3 side = Vector3::Cross(tangent, towardsCamera);
            if (side.sqrMagnitude() < 1e-12f) side = pass.cameraUp;
            const float width = line.startWidth + (line.endWidth - line.startWidth) * along;
            side = side.normalized() * (width * 0.5f);
            mesh.vertices[i * 2] = points[i] - side;
            mesh.vertices[i * 2 + 1] = points[i] + side;
            mesh.uv[i * 2] = {along, 0};
            mesh.uv[i * 2 + 1] = {along, 1};
            Color c{line.startColor.r + (line.endColor.r - line.startColor.r) * along,
                    line.startColor.g + (line.endColor.g - line.startColor.g) * along,
                    line.startColor.b + (line.endColor.b - line.startColor.b) * along,
                    line.startColor.a + (line.endColor.a - line.startColor.a) * along};
            mesh.colors[i * 2] = mesh.colors[i * 2 + 1] = c;
            bounds.Encapsulate(points[i] + side);
            bounds.Encapsulate(points[i] - side);
            if (i + 1 < count) {
                const int a = static_cast<int>(i * 2);
                triangles.insert(triangles.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
            }
        }
        mesh.SetTriangles(std::move(triangles));
        mesh.MarkModified();
        return true;
    }

    void Collect(World& world, Camera& camera, RenderScene& scene, const Plane planes[6], const Plane* shadowPlanes);
    void DrawItems(std::vector<DrawItem>& items, bool sortedSingles, bool shadowPass);
    void ShadowPass();
    void DrawSky(const Camera& camera);
    void RenderCamera(World& world, Camera& camera, RenderScene& scene, GLuint destination, int targetWidth,
                      int targetHeight);
    void FullScreenPass(ShaderProgram& program, const Material* material, GLuint source);
};

void RenderSystem::Impl::Collect(World&, Camera& camera, RenderScene& scene, const Plane planes[6],
                                 const Plane* shadowPlanes) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    const int mask = camera.cullingMask;
    for (Renderer* renderer : scene.renderers()) {
        const int layer = renderer->gameObject().layer();
        if (!(mask & (1 << layer))) continue;
        Mesh* mesh = nullptr;
        Bounds bounds;
        const Matrix4x4* model = &renderer->transform().localToWorldMatrix();
        bool skinned = false;
        switch (renderer->kind()) {
            case Renderer::Kind::Mesh: {
                mesh = static_cast<MeshRenderer*>(renderer)->mesh();
                if (!mesh) continue;
                bounds = TransformBounds(*model, mesh->bounds());
                break;
            }
            case Renderer::Kind::SkinnedMesh: {
                auto* skin = static_cast<SkinnedMeshRenderer*>(renderer);
                mesh = skin->sharedMesh.get();
                if (!mesh) continue;
                skinned = !mesh->boneWeights.empty() && !skin->bones.empty();
                bounds = skinned ? SkinnedBounds(*skin, *mesh) : TransformBounds(*model, mesh->bounds());
                break;
            }
            case Renderer::Kind::Particles: {
                mesh = &DynamicMesh(*renderer);
                if (!BuildParticles(*static_cast<ParticleSystemRenderer*>(renderer), *mesh, bounds)) continue;
                model = &Matrix4x4Identity();
                break;
            }
            case Renderer::Kind::Line: {
                mesh = &DynamicMesh(*renderer);
                if (!BuildLine(*static_cast<LineRenderer*>(renderer), *mesh, bounds)) continue;
                model = &Matrix4x4Identity();
                break;
            }
        }
        const bool inView = Visible(planes, bounds);
        const bool caster = shadowPlanes && renderer->castShadows && renderer->kind() <= Renderer::Kind::SkinnedMesh &&
                            Visible(shadowPlanes, bounds);
        if (!inView && !caster) continue;
        GpuMesh* gpuMesh = gpu.Mesh(*mesh);
        if (!gpuMesh) continue;
        if (inView) ++stats->visibleRenderers;
        if (caster) ++stats->shadowCasters;
        const float distance = (bounds.center - pass.cameraPosition).magnitude();
        const int submeshes = static_cast<int>(gpuMesh->submeshes.size());
        const auto& materials = renderer->sharedMaterials;
        // A submesh beyond the materials draws with the last one; a renderer without any, with the error shader.
        const int draws = std::max(submeshes, 1);
        for (int submesh = 0; submesh < draws && submesh < submeshes; ++submesh) {
            Material* material = materials.empty() ? nullptr
                                                   : materials[std::min<std::size_t>(submesh, materials.size() - 1)].get();
            if (!material && warnedNoMaterial.insert(renderer->GetInstanceID()).second)
                Log::Warning("The renderer of \"{}\" has no material for submesh {}; drawing it with the magenta "
                             "error shader", renderer->gameObject().name, submesh);
            ShaderProgram& program = ProgramFor(material, skinned);
            DrawItem item{&program, material, gpuMesh, submesh, layer, renderer->receiveShadows, skinned, renderer,
                          model, distance};
            if (inView) (program.description && program.description->transparent() ? transparent : opaque).push_back(item);
            if (caster && !(program.description && program.description->transparent())) casters.push_back(item);
        }
        if (skinned) BonesOf(*static_cast<SkinnedMeshRenderer*>(renderer), *mesh);
    }
}

void RenderSystem::Impl::DrawItems(std::vector<DrawItem>& items, bool sortedSingles, bool shadowPass) {
    if (items.empty()) return;
    if (sortedSingles)
        std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.program->description->queue != b.program->description->queue)
                return a.program->description->queue < b.program->description->queue;
            return a.distance > b.distance;
        });
    else
        std::sort(items.begin(), items.end(), BatchOrder);

    instances.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        Store(instances[i].model, item.skinned ? Matrix4x4Identity() : *item.model);
        instances[i].boneOffset = item.skinned ? boneOffsetOf[item.renderer] : 0;
    }
    gpu.BeginInstances();
    gpu.AddInstances(instances.data(), instances.size());
    gpu.UploadInstances();

    GLuint currentProgram = 0;
    const Material* currentMaterial = nullptr;
    bool materialSet = false;
    for (std::size_t first = 0; first < items.size();) {
        std::size_t end = first + 1;
        if (!sortedSingles)
            while (end < items.size() && SameBatch(items[first], items[end])) ++end;
        const DrawItem& item = items[first];
        ShaderProgram& program =
            shadowPass ? shaders.ShadowCaster(item.skinned ? kVariantSkinned : kVariantNone) : *item.program;
        if (!program.id) {
            first = end;
            continue;
        }
        if (program.id != currentProgram) {
            glUseProgram(program.id);
            currentProgram = program.id;
            materialSet = false;
            if (!shadowPass) SetRenderState(*program.description);
        }
        PassUniforms(program, shadowPass);
        if (!shadowPass) {
            if (!materialSet || currentMaterial != item.material) {
                ApplyMaterial(program, item.material);
                currentMaterial = item.material;
                materialSet = true;
            }
            LightUniforms(program, item.layer, item.receiveShadows);
        }
        const auto [firstIndex, indexCount] = item.mesh->submeshes[static_cast<std::size_t>(item.submesh)];
        if (indexCount > 0) {
            glBindVertexArray(item.mesh->vertexArray);
            gpu.BindInstanceAttributes(first * sizeof(InstanceData));
            ConstantAttributes(*item.mesh);
            const auto count = static_cast<GLsizei>(end - first);
            glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(static_cast<std::size_t>(firstIndex) * sizeof(std::uint32_t)),
                                    count);
            ++stats->drawCalls;
            stats->triangles += static_cast<std::int64_t>(indexCount / 3) * count;
        }
        first = end;
    }
    glBindVertexArray(0);
}

void RenderSystem::Impl::ShadowPass() {
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowSize, shadowSize);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    ++passStamp;  // the shadow pass's view-projection differs from the camera's
    DrawItems(casters, false, true);
    ++passStamp;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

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
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats->drawCalls;
}

void RenderSystem::Impl::FullScreenPass(ShaderProgram& program, const Material* material, GLuint source) {
    if (!program.id) return;
    glUseProgram(program.id);
    ++passStamp;
    PassUniforms(program, false);
    ApplyMaterial(program, material, source);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    SetBlend(program.description ? program.description->blend : BlendMode::Off);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats->drawCalls;
    ++stats->triangles;
}

void RenderSystem::Impl::RenderCamera(World& world, Camera& camera, RenderScene& scene, GLuint destination,
                                      int targetWidth, int targetHeight) {
    const Vector4 r = camera.rect;
    const int x0 = std::clamp(static_cast<int>(std::lround(r.x * targetWidth)), 0, targetWidth);
    const int y0 = std::clamp(static_cast<int>(std::lround(r.y * targetHeight)), 0, targetHeight);
    const int x1 = std::clamp(static_cast<int>(std::lround((r.x + r.z) * targetWidth)), 0, targetWidth);
    const int y1 = std::clamp(static_cast<int>(std::lround((r.y + r.w) * targetHeight)), 0, targetHeight);
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return;
    ++stats->cameras;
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
    auto rank = [&](const Light* light) {
        if (light->type == LightType::Directional) return light->shadows != LightShadows::None ? -2.0f : -1.0f;
        return std::max(0.0f, (light->transform().position() - pass.cameraPosition).magnitude() - light->range);
    };
    std::stable_sort(pass.lights.begin(), pass.lights.end(),
                     [&](const Light* a, const Light* b) { return rank(a) < rank(b); });
    if (pass.lights.size() > 32) pass.lights.resize(32);

    // The directional shadow map, fitted around the near part of the view.
    const QualityLevel& quality = QualitySettings::current();
    pass.shadows = false;
    pass.shadowLight = -1;
    Plane shadowPlanes[6];
    if (!pass.lights.empty() && pass.lights.front()->type == LightType::Directional &&
        pass.lights.front()->shadows != LightShadows::None && quality.shadowResolution > 0) {
        const Light& sun = *pass.lights.front();
        const float distance = std::min(quality.shadowDistance, camera.farClipPlane);
        const float tangent = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const float radius = std::sqrt(std::pow(distance * tangent * aspect, 2.0f) + std::pow(distance * tangent, 2.0f) +
                                       std::pow(distance * 0.5f, 2.0f));
        Vector3 center = pass.cameraPosition + pass.cameraForward * (distance * 0.5f);
        const Vector3 direction = sun.transform().forward();
        const Vector3 up = std::fabs(direction.y) > 0.99f ? Vector3::forward() : Vector3::up();
        const float behind = radius + 100.0f;  // casters between the sun and the fitted sphere still cast
        Matrix4x4 lightView = Matrix4x4::LookAt(Vector3::zero(), direction, up);
        // Snap the centre to whole texels so the shadows do not crawl as the camera moves.
        const float texel = 2.0f * radius / static_cast<float>(quality.shadowResolution);
        Vector3 snapped = lightView.MultiplyPoint3x4(center);
        snapped.x = std::floor(snapped.x / texel) * texel;
        snapped.y = std::floor(snapped.y / texel) * texel;
        center = lightView.inverse().MultiplyPoint3x4(snapped);
        lightView = Matrix4x4::LookAt(center - direction * behind, center, up);
        const Matrix4x4 lightProjection = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, behind + radius);
        pass.shadowViewProjection = lightProjection * lightView;
        Matrix4x4 bias = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
        pass.shadowMatrix = bias * pass.shadowViewProjection;
        pass.shadowTexel = 1.0f / static_cast<float>(quality.shadowResolution);
        pass.softShadows = sun.shadows == LightShadows::Soft;
        pass.shadowStrength = std::clamp(sun.shadowStrength, 0.0f, 1.0f);
        pass.shadows = true;
        pass.shadowLight = 0;
        FrustumPlanes(pass.shadowViewProjection, shadowPlanes);
        EnsureShadowMap(quality.shadowResolution);
    }

    Plane planes[6];
    FrustumPlanes(pass.viewProjection, planes);
    gpu.bones().clear();
    boneOffsetOf.clear();
    Collect(world, camera, scene, planes, pass.shadows ? shadowPlanes : nullptr);
    gpu.UploadBones();
    glActiveTexture(GL_TEXTURE0 + kBoneUnit);
    glBindTexture(GL_TEXTURE_BUFFER, gpu.boneTexture());
    glActiveTexture(GL_TEXTURE0);

    if (pass.shadows) {
        ShadowPass();
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glActiveTexture(GL_TEXTURE0);
    }

    // Image effects: the camera draws into a scratch picture that the passes carry to the destination.
    std::vector<std::pair<ShaderProgram*, Material*>> effects;
    for (const auto& material : camera.imageEffects)
        if (material) effects.emplace_back(&ProgramFor(material.get(), false), material.get());
    for (ImageEffect* effect : camera.gameObject().GetComponents<ImageEffect>())
        if (effect->isActiveAndEnabled())
            if (Material* material = effect->PrepareImageEffect())
                effects.emplace_back(&ProgramFor(material, false), material);

    GLuint target = destination;
    int viewportX = x0, viewportY = y0;
    if (!effects.empty()) {
        GpuRenderTarget& scratch = gpu.Scratch(0, width, height, true);
        target = scratch.framebuffer;
        viewportX = viewportY = 0;
        if (camera.clearFlags == CameraClearFlags::Depth || camera.clearFlags == CameraClearFlags::Nothing) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, destination);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(x0, y0, x1, y1, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(viewportX, viewportY, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewportX, viewportY, width, height);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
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
    DrawItems(opaque, false, false);
    DrawItems(transparent, true, false);

    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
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
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

RenderSystem::RenderSystem() : m_Impl(std::make_unique<Impl>()) {}

std::unique_ptr<RenderSystem> RenderSystem::Create(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 or later is needed; the current context offers " + std::to_string(epoxy_gl_version());
        return nullptr;
    }
    std::unique_ptr<RenderSystem> system(new RenderSystem());
    system->m_Impl->stats = &system->m_Stats;
    glGenVertexArrays(1, &system->m_Impl->emptyVertexArray);
    RenderSystem* raw = system.get();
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
    stats = {};
    impl.stats = &stats;
    impl.programOf.clear();
    GLint destination = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &destination);
    glFrontFace(GL_CW);  // meshes wind their front faces clockwise as seen
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    RenderScene* scene = world.FindSubsystem<RenderScene>();
    std::vector<Camera*> cameras;
    if (scene)
        for (Camera* camera : scene->cameras())
            if (camera->isActiveAndEnabled()) cameras.push_back(camera);
    // Cameras drawing into textures first (the screen's may show them), then by depth.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        const bool aTexture = static_cast<bool>(a->targetTexture), bTexture = static_cast<bool>(b->targetTexture);
        if (aTexture != bTexture) return aTexture;
        return a->depth < b->depth;
    });
    const bool screenCamera = std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) { return !c->targetTexture; });
    if (!screenCamera) {
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras) {
        if (RenderTexture* texture = camera->targetTexture.get()) {
            GpuRenderTarget& target = impl.gpu.Target(*texture);
            impl.RenderCamera(world, *camera, *scene, target.framebuffer, target.width, target.height);
        } else {
            impl.RenderCamera(world, *camera, *scene, static_cast<GLuint>(destination), width, height);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(destination));
    glViewport(0, 0, width, height);
    glUseProgram(0);
    if (++impl.frames % 120 == 0) {
        impl.gpu.Collect();
        std::erase_if(impl.dynamicMeshes, [&](const auto& entry) {
            // A renderer that is gone leaves its mesh; ids of live renderers are in the scene.
            if (!scene) return true;
            for (Renderer* renderer : scene->renderers())
                if (renderer->GetInstanceID() == entry.first) return false;
            return true;
        });
    }
}

FrameImage ReadFramebuffer(GLuint framebuffer, int width, int height) {
    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> rows(image.rgba.size());
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                    image.rgba.data() + static_cast<std::size_t>(y) * stride);
    return image;
}
}  // namespace

void RenderSystem::Render(World& world, int width, int height) {
    if (width <= 0 || height <= 0) return;
    ScreenCapture::SetScreenSize(width, height);
    RenderFrame(*m_Impl, m_Stats, world, width, height);
}

FrameImage RenderSystem::RenderToImage(World& world, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GpuRenderTarget& target = m_Impl->gpu.Scratch(2, width, height, true);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    RenderStats stats;
    RenderFrame(*m_Impl, stats, world, width, height);
    m_Impl->stats = &m_Stats;
    FrameImage image = ReadFramebuffer(target.framebuffer, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

FrameImage RenderSystem::ReadPixels(RenderTexture& texture) {
    GpuRenderTarget& target = m_Impl->gpu.Target(texture);
    return ReadFramebuffer(target.framebuffer, target.width, target.height);
}

bool RenderSystem::HasShader(const std::string& name) { return m_Impl->shaders.Has(name); }
std::string RenderSystem::ShaderError(const std::string& name) { return m_Impl->shaders.ErrorOf(name); }

}  // namespace engine
