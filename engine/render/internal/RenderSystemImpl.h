// Private to engine/render: the frame renderer's state (RenderSystem::Impl) and what its source files share,
// the draw items, frustum planes and GL state helpers. Only the module's .cpp files include this.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/geometry/Mesh.h"
#include "engine/render/internal/GpuResources.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenLayer.h"
#include "engine/render/internal/ShaderLibrary.h"

namespace engine {

class Camera;
class Light;
class LineRenderer;
class ParticleSystemRenderer;
class RenderScene;
class Renderer;
class SkinnedMeshRenderer;
class BakedMeshRenderer;
class RenderSettings;

namespace render {

constexpr int kShadowUnit = 8;
constexpr int kBoneUnit = 9;
constexpr int kBakedUnit = 10;
constexpr int kScaledFrameSlot = 3;  // the scratch target of a frame drawn below the screen's size
constexpr int kMaxLights = 8;

struct Plane {
    Vector3 normal;
    float distance;
};

// The six planes of a view-projection matrix (clip z in [-w, w]); inside is where every plane is >= 0.
void FrustumPlanes(const Matrix4x4& m, Plane planes[6]);

// A stable sort in place for the few cameras and lights of a frame (std::stable_sort takes a buffer each call).
template <class T, class Less>
void InsertionSort(std::vector<T>& list, Less less) {
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = i; j > 0 && less(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
}

// The GL blend and depth, offset and cull state a shader asks for.
void SetBlend(BlendMode mode);
void SetRenderState(const ShaderDescription& d);

// One thing to draw: a submesh of a renderer with one material.
struct DrawItem {
    ShaderProgram* program;
    Material* material;
    GpuMesh* mesh;
    int submesh;
    int layer;
    bool receiveShadows;
    bool skinned;
    GLuint bakedTexture;  // a baked crowd copy's bone matrices; 0 for other draws
    Renderer* renderer;
    const Matrix4x4* model;
    float distance;  // from the camera, for sorting
    int queue;       // the program's
    int boneOffset;  // skinned: the first of its bones in the pass's bone buffer
};

// What orders opaque draws: one batch's items together (queue, program, material, mesh, baked animation, submesh,
// layer, shadows, skinning, as numbers so that sorting reads no pointers), nearest first within it.
struct BatchKey {
    std::uint64_t program;  // queue, program
    std::uint64_t source;   // material, mesh
    std::uint64_t detail;   // baked animation, submesh, layer, shadows, skinning
    float distance;
    std::uint32_t item;
    bool operator<(const BatchKey& o) const {
        if (program != o.program) return program < o.program;
        if (source != o.source) return source < o.source;
        if (detail != o.detail) return detail < o.detail;
        return distance < o.distance;
    }
    bool SameBatch(const BatchKey& o) const { return program == o.program && source == o.source && detail == o.detail; }
};

// One instanced draw: items [first, end) of the drawing order.
struct Run {
    int queue;
    float nearest;
    std::uint32_t first, end;
};

// The GL state the draws' shaders ask for, as last set, so that a program switch sets only what differs. Forget()
// before drawing after anything else has touched the state.
class DrawState {
public:
    void Forget() { m_Known = false; }
    void Set(const ShaderDescription& d);

private:
    bool m_Known = false;
    BlendMode m_Blend = BlendMode::Off;
    float m_OffsetFactor = 0, m_OffsetUnits = 0;
    bool m_ZWrite = true, m_ZTest = true;
    CullMode m_Cull = CullMode::Back;
};

// The bounds a baked animation's clips sweep with one mesh, in the animated root's space: index 0 the bind pose,
// then one per clip. `fits` is false when the mesh names bones the animation does not have (it then draws
// unanimated).
struct BakedBounds {
    Ref<Mesh> mesh;
    Ref<BakedAnimation> baked;
    unsigned meshVersion = 0, bakedVersion = 0;
    bool fits = false;
    std::vector<Bounds> clips;
};

// An image effect: its program and the material it draws with.
using ImageEffectPass = std::pair<ShaderProgram*, Material*>;

}  // namespace render

struct RenderSystem::Impl {
    using Plane = render::Plane;
    using DrawItem = render::DrawItem;

    explicit Impl(GlslDialect dialect) : shaders(dialect), gpu(dialect == GlslDialect::Core330) {}

    ShaderLibrary shaders;
    GpuResources gpu;
    GLuint emptyVertexArray = 0;
    GLuint shadowFramebuffer = 0, shadowTexture = 0;
    int shadowSize = 0;
    RenderStats* stats = nullptr;
    Ref<Material> errorMaterial;

    // Per frame caches.
    // Each material's programs, kept across frames (a frame's first use looks them up again, so a changed
    // shader or normal map takes effect at once); entries of materials unused for a while are dropped.
    struct MaterialPrograms {
        int materialId = 0;  // a new material at a freed one's address is another
        unsigned frame = ~0u;
        // Plain, then skinned and baked by bone influences (1–4).
        std::array<ShaderProgram*, 9> programs{};
    };
    std::unordered_map<const Material*, MaterialPrograms> programOf;
    std::unordered_map<std::uint64_t, render::BakedBounds> bakedBounds;  // by mesh and baked animation
    std::vector<Camera*> cameras;
    std::vector<render::ImageEffectPass> imageEffects;
    std::unordered_map<int, std::unique_ptr<Mesh>> dynamicMeshes;  // particles and lines, by renderer id
    std::vector<DrawItem> opaque, transparent, casters;
    std::unordered_set<int> warnedNoMaterial;
    std::vector<InstanceData> instances;
    std::vector<render::BatchKey> keys;
    std::vector<render::Run> runs;
    std::vector<std::uint32_t> order;  // items in drawing order
    render::DrawState state;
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

    // The screen layer's buffers, grown as needed and kept (screen layer, RenderScreenLayer.cpp).
    struct ScreenLayerState {
        ScreenDrawList list;
        GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        std::size_t vertexCapacity = 0, indexCapacity = 0;
    } screenLayer;

    ~Impl() {
        FreeScreenLayer();
        if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
        if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    }

    // ---- programs, uniforms and materials (RenderMaterials.cpp) ----
    // The material's shader in the variant its properties and the draw ask for: kVariantNone, or kVariantSkinned
    // or kVariantBaked with the mesh's InfluenceVariant.
    ShaderProgram& ProgramFor(Material* material, unsigned drawVariant);
    // Camera-wide uniforms, once per program per pass.
    void PassUniforms(ShaderProgram& program, bool shadowPass);
    // The camera's lights that light this layer, as the program's light uniforms.
    void LightUniforms(ShaderProgram& program, int layer, bool receiveShadows);
    // The material's properties, or the shader's defaults for those it leaves out. `mainTexture` replaces
    // "_MainTex" (an image effect's source picture).
    void ApplyMaterial(ShaderProgram& program, const Material* material, GLuint mainTexture = 0);

    // ---- culling, batching and instancing (RenderBatching.cpp) ----
    // The camera's visible renderers (and the sun's shadow casters, when `shadowPlanes`) as draw items.
    void Collect(World& world, Camera& camera, RenderScene& scene, const Plane planes[6], const Plane* shadowPlanes);
    // Draws the items, batched and instanced (or one by one from far to near, `sortedSingles`).
    void DrawItems(std::vector<DrawItem>& items, bool sortedSingles, bool shadowPass);
    // Puts the bone matrices of a skinned renderer in this pass's bone buffer; their offset in matrices.
    int BonesOf(SkinnedMeshRenderer& renderer, Mesh& mesh);
    // What a baked animation's clips sweep with this mesh, worked out on first use (and after either changes).
    const render::BakedBounds& BakedBoundsOf(Mesh& mesh, const BakedAnimation& baked);
    // A baked copy's place in its clip for the GPU: where the frame before its time starts in the baked texture
    // (the instance's bone offset), how far on the next frame starts and how far the time is towards it.
    void BakedFrameOf(const BakedMeshRenderer& renderer, InstanceData& instance) const;

    // ---- particles and lines (RenderDynamicMeshes.cpp) ----
    // The mesh a particle system or line renderer is drawn with, rebuilt each frame.
    Mesh& DynamicMesh(const Renderer& renderer);
    // Camera-facing quads of a particle system's live particles, in world space; false when there are none.
    bool BuildParticles(ParticleSystemRenderer& renderer, Mesh& mesh, Bounds& bounds);
    // A ribbon through the line's points, turned to face the camera.
    bool BuildLine(LineRenderer& line, Mesh& mesh, Bounds& bounds);

    // ---- shadows (RenderShadows.cpp) ----
    // The directional shadow map fitted around the near part of the view, when the pass's first light is a
    // shadowing sun and the quality level has shadows: sets the pass's shadow fields and the map's planes.
    void FitShadowMap(const Camera& camera, int width, int height, Plane shadowPlanes[6]);
    void EnsureShadowMap(int size);
    void ShadowPass();

    // ---- image effects (RenderImageEffects.cpp) ----
    // The camera's image effects in order: its materials, then its enabled ImageEffect components'; in a list
    // kept from pass to pass (valid until the next call).
    const std::vector<render::ImageEffectPass>& ImageEffects(Camera& camera);
    // The scratch picture a camera with image effects draws into, holding what the destination has in the
    // camera's rectangle when the camera does not clear it; its framebuffer.
    GLuint ImageEffectCanvas(const Camera& camera, GLuint destination, int x0, int y0, int x1, int y1);
    // Carries the scratch picture through the effects; the last draws into the destination at (x0, y0).
    void ApplyImageEffects(const std::vector<render::ImageEffectPass>& effects, GLuint destination, int x0, int y0,
                           int width, int height);
    void FullScreenPass(ShaderProgram& program, const Material* material, GLuint source);

    // ---- the screen layer (RenderScreenLayer.cpp) ----
    // Asks every screen layer source of the scene to draw over the picture bound now (`width` × `height`).
    void DrawScreenLayers(RenderScene& scene, int width, int height);
    void DrawScreenList(const ScreenDrawList& list);
    void FreeScreenLayer();

    // ---- the frame (RenderSystem.cpp) ----
    void DrawSky(const Camera& camera);
    void RenderCamera(World& world, Camera& camera, RenderScene& scene, GLuint destination, int targetWidth,
                      int targetHeight);
};

}  // namespace engine
