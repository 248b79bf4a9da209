// Culling, batching and instancing: the camera's renderers tested against its frustum (and the sun's), made
// into draw items, sorted into batches of one program, material and mesh, and drawn instanced.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/BakedMeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/internal/RenderSystemImpl.h"
#include "engine/render/internal/RendererGrid.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace render {

// A point is inside when -w <= x, y, z <= w in clip space. With r0 giving x and r3 giving w, x >=
// -w becomes (r3 + r0) · p >= 0, and likewise for the rest. The planes come out as left, right,
// bottom, top, near and far, with normals pointing inwards.
void FrustumPlanes(const Matrix4x4& m, Plane planes[6]) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        Vector3 n{rows[i].x, rows[i].y, rows[i].z};
        float length = n.magnitude();
        // A row without a direction is left unscaled instead of being divided by zero.
        if (length <= 0) length = 1;
        planes[i] = {n / length, rows[i].w / length};
    }
}

namespace {

// Whether the box lies wholly inside the planes.
bool Inside(const Plane planes[6], const Bounds& box) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        const float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                            std::fabs(p.normal.z) * box.extents.z;
        if (Vector3::Dot(p.normal, box.center) + p.distance < reach) return false;
    }
    return true;
}

// Reach is the box's half-size measured along the plane's normal; the box is out once its centre
// lies further behind the plane than that. With normal (1, 0, 0), distance 5 and half-size 1, a
// centre at x = -5.5 gives -0.5 and stays, while x = -7 gives -2 and is culled. A box outside near
// a corner may still pass, which costs a draw but loses nothing.
bool Visible(const Plane planes[6], const Bounds& box) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        const float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                            std::fabs(p.normal.z) * box.extents.z;
        if (Vector3::Dot(p.normal, box.center) + p.distance < -reach) return false;
    }
    return true;
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) { return WorldBounds(m, local); }

const Matrix4x4& Matrix4x4Identity() {
    // Static because draw items keep a pointer to their model matrix after Collect has returned.
    static const Matrix4x4 identity;
    return identity;
}

void Store(float out[16], const Matrix4x4& m) { std::copy(m.m, m.m + 16, out); }

// The variant a draw takes: skinned or baked, reading as many bones a vertex as the mesh has, or plain.
unsigned DrawVariant(bool skinned, GLuint bakedTexture, const GpuMesh& mesh) {
    if (!skinned && !bakedTexture) return kVariantNone;
    return (skinned ? kVariantSkinned : kVariantBaked) | InfluenceVariant(mesh.boneInfluences);
}

int QueueOf(const ShaderProgram& program) { return program.description ? program.description->queue : 2000; }

BatchKey KeyOf(const DrawItem& item, std::uint32_t index) {
    const auto queue = static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.queue + 0x40000000));
    const std::uint64_t material = item.material ? static_cast<std::uint32_t>(item.material->GetInstanceID()) : 0u;
    const auto detail = static_cast<std::uint32_t>(item.submesh) << 8 | static_cast<std::uint32_t>(item.layer) << 2 |
                        (item.receiveShadows ? 2u : 0u) | (item.skinned ? 1u : 0u);
    return {queue << 32 | item.program->id, material << 32 | item.mesh->vertexArray,
            static_cast<std::uint64_t>(item.bakedTexture) << 32 | detail, item.distance, index};
}

// Values for the attributes a mesh has no array for: for example, white for colour, and full
// weight on bone 0. OpenGL keeps them in the context, not in the vertex array, so they are set
// again for each draw.
void ConstantAttributes(const GpuMesh& mesh) {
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

// The value of the program's perInstance property for this draw: the renderer's own, else its material's, else
// the shader's default; 0 when the shader reads none.
float InstanceValue(const ShaderProgram& program, const Material* material, const Renderer& renderer) {
    const ShaderDescription* description = program.description.get();
    if (!description || description->instanceProperty < 0) return 0;
    const ShaderProperty& property = description->properties[static_cast<std::size_t>(description->instanceProperty)];
    if (const float* own = renderer.FindInstanceFloat(property.name)) return *own;
    if (material)
        if (auto found = material->floats().find(property.name); found != material->floats().end()) return found->second;
    return property.floatValue;
}

// World bounds of a skinned renderer: the mesh's rest bounds carried by its root bone (or its own transform),
// doubled, since a skeleton moves its vertices about. The bounds are in the mesh's bind space, so the root bone's
// bind pose takes them to the bone first: a bone that sits away from the mesh's origin (the hips of a body, its
// head) carries them from where they are. Reading every bone would cost more than the draw.
Bounds SkinnedBounds(SkinnedMeshRenderer& renderer, const Mesh& mesh) {
    Matrix4x4 toWorld = renderer.transform().localToWorldMatrix();
    if (const Transform* root = renderer.rootBone.get()) {
        toWorld = root->localToWorldMatrix();
        for (std::size_t i = 0; i < renderer.bones.size() && i < mesh.bindposes.size(); ++i)
            if (renderer.bones[i].get() == root) {
                toWorld = toWorld * mesh.bindposes[i];
                break;
            }
    }
    Bounds box = TransformBounds(toWorld, mesh.bounds());
    box.extents = box.extents * 2.0f;
    return box;
}

// The bounds a baked animation's clips sweep: each bone's share of the mesh (the bind-space box of the vertices
// it moves) carried through every frame of the clip. Blended frames and bones stay inside, being averages.
void SweepBakedBounds(const Mesh& mesh, const BakedAnimation& baked, BakedBounds& entry) {
    const int bones = baked.boneCount();
    std::vector<Vector3> low(static_cast<std::size_t>(bones), Vector3(INFINITY, INFINITY, INFINITY));
    std::vector<Vector3> high(static_cast<std::size_t>(bones), Vector3(-INFINITY, -INFINITY, -INFINITY));
    entry.fits = true;
    for (std::size_t v = 0; v < mesh.vertices.size() && v < mesh.boneWeights.size(); ++v)
        for (int k = 0; k < 4; ++k) {
            const int bone = mesh.boneWeights[v].boneIndex[k];
            if (mesh.boneWeights[v].weight[k] <= 0) continue;
            if (bone < 0 || bone >= bones) {
                entry.fits = false;
                continue;
            }
            low[static_cast<std::size_t>(bone)] = Vector3::Min(low[static_cast<std::size_t>(bone)], mesh.vertices[v]);
            high[static_cast<std::size_t>(bone)] = Vector3::Max(high[static_cast<std::size_t>(bone)], mesh.vertices[v]);
        }
    entry.clips.assign(1, mesh.bounds());
    for (const BakedClip& clip : baked.bakedClips()) {
        Vector3 sweptLow(INFINITY, INFINITY, INFINITY), sweptHigh(-INFINITY, -INFINITY, -INFINITY);
        for (int frame = clip.firstFrame; frame < clip.firstFrame + clip.frameCount; ++frame)
            for (int bone = 0; bone < bones; ++bone) {
                const std::size_t b = static_cast<std::size_t>(bone);
                if (!(low[b].x <= high[b].x)) continue;  // moves no vertex
                Bounds share;
                share.SetMinMax(low[b], high[b]);
                const Bounds moved = TransformBounds(baked.FrameMatrix(frame, bone), share);
                sweptLow = Vector3::Min(sweptLow, moved.min());
                sweptHigh = Vector3::Max(sweptHigh, moved.max());
            }
        Bounds swept = mesh.bounds();
        if (sweptLow.x <= sweptHigh.x) swept.SetMinMax(sweptLow, sweptHigh);
        entry.clips.push_back(swept);
    }
}

}  // namespace
}  // namespace render

using namespace render;

const BakedBounds& RenderSystem::Impl::BakedBoundsOf(Mesh& mesh, const BakedAnimation& baked) {
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(mesh.GetInstanceID())) << 32 |
                              static_cast<std::uint32_t>(baked.GetInstanceID());
    BakedBounds& entry = bakedBounds[key];
    if (entry.mesh && entry.baked && entry.meshVersion == mesh.version() && entry.bakedVersion == baked.version())
        return entry;
    entry.mesh = &mesh;
    entry.baked = const_cast<BakedAnimation*>(&baked);
    entry.meshVersion = mesh.version();
    entry.bakedVersion = baked.version();
    SweepBakedBounds(mesh, baked, entry);
    if (!entry.fits)
        Log::Error("Mesh \"{}\" names bones that baked animation \"{}\" ({} bones) does not have; its copies draw unanimated",
                   mesh.name, baked.name, baked.boneCount());
    return entry;
}

void RenderSystem::Impl::BakedFrameOf(const BakedMeshRenderer& renderer, InstanceData& instance) const {
    instance.boneOffset = 0;  // frame 0: the bind pose
    instance.bakedFrame[0] = instance.bakedFrame[1] = 0;
    const BakedMeshAnimator* animator = renderer.animator();
    const BakedAnimation* baked = animator ? animator->bakedAnimation.get() : nullptr;
    const int clip = animator ? animator->currentClip() : -1;
    if (!baked || clip < 0 || clip >= static_cast<int>(baked->bakedClips().size())) return;
    const BakedClip& played = baked->bakedClips()[static_cast<std::size_t>(clip)];
    const float position = baked->FramePosition(clip, animator->currentTime());
    const int before = std::min(static_cast<int>(position), played.frameCount - 1);
    const int stride = gpu.BakedFrameStride(*baked);
    instance.boneOffset = (played.firstFrame + before) * stride;
    instance.bakedFrame[0] = before + 1 < played.frameCount ? static_cast<float>(stride) : 0.0f;
    instance.bakedFrame[1] = position - static_cast<float>(before);
}

int RenderSystem::Impl::BonesOf(SkinnedMeshRenderer& renderer, Mesh& mesh) {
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
    return offset;
}

void RenderSystem::Impl::Collect(World&, Camera& camera, RenderScene& scene, const Plane planes[6],
                                 const Plane* shadowPlanes) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    const int mask = camera.cullingMask;
    RendererGrid& grid = scene.grid();
    // Most renderers share a few meshes and materials: the last mesh's upload and each material's program are
    // remembered for this pass rather than looked up in the tables per renderer.
    Mesh* lastMesh = nullptr;
    unsigned lastMeshVersion = 0;
    GpuMesh* lastGpuMesh = nullptr;
    struct ProgramSlot {
        const Material* material;
        unsigned variant;
        ShaderProgram* program;
    };
    ProgramSlot programs[64] = {};
    auto programFor = [&](Material* material, unsigned variant) -> ShaderProgram& {
        ProgramSlot& slot = programs[(reinterpret_cast<std::uintptr_t>(material) >> 4 ^ variant) & 63u];
        if (slot.program && slot.material == material && slot.variant == variant) return *slot.program;
        ShaderProgram& program = ProgramFor(material, variant);
        slot = {material, variant, &program};
        return program;
    };
    // `surelyInView`: the renderer's cell lies wholly in the view, and so does the renderer (its bounds are
    // inside the cell's box as long as the grid has placed it after its last move or mesh change).
    auto collect = [&](Renderer* renderer, bool surelyInView) {
        const int layer = renderer->gameObject().layer();
        if (!(mask & (1 << layer))) return;
        Mesh* mesh = nullptr;
        Bounds bounds;
        const Matrix4x4* model = &renderer->transform().localToWorldMatrix();
        bool skinned = false;
        GLuint bakedTexture = 0;
        switch (renderer->kind()) {
            case Renderer::Kind::Mesh: {
                mesh = static_cast<MeshRenderer*>(renderer)->mesh();
                if (grid.Confirm(*static_cast<MeshRenderer*>(renderer), mesh)) surelyInView = false;
                if (!mesh) return;
                bounds = TransformBounds(*model, mesh->bounds());
                break;
            }
            case Renderer::Kind::SkinnedMesh: {
                auto* skin = static_cast<SkinnedMeshRenderer*>(renderer);
                mesh = skin->sharedMesh.get();
                if (!mesh) return;
                skinned = !mesh->boneWeights.empty() && !skin->bones.empty();
                bounds = skinned ? SkinnedBounds(*skin, *mesh) : TransformBounds(*model, mesh->bounds());
                break;
            }
            case Renderer::Kind::BakedMesh: {
                auto* crowd = static_cast<BakedMeshRenderer*>(renderer);
                mesh = crowd->mesh();
                if (!mesh) return;
                model = &crowd->animatedRoot().localToWorldMatrix();
                const BakedMeshAnimator* animator = crowd->animator();
                const BakedAnimation* baked = animator ? animator->bakedAnimation.get() : nullptr;
                const BakedBounds* swept = baked ? &BakedBoundsOf(*mesh, *baked) : nullptr;
                if (swept && swept->fits) bakedTexture = gpu.BakedTexture(*baked);
                // Culled by what its clip sweeps (or the bind pose when it plays nothing).
                const int clip = bakedTexture ? animator->currentClip() + 1 : 0;
                bounds = TransformBounds(*model, bakedTexture && clip < static_cast<int>(swept->clips.size())
                                                     ? swept->clips[static_cast<std::size_t>(clip)]
                                                     : mesh->bounds());
                break;
            }
            case Renderer::Kind::Particles: {
                mesh = &DynamicMesh(*renderer);
                if (!BuildParticles(*static_cast<ParticleSystemRenderer*>(renderer), *mesh, bounds)) return;
                model = &Matrix4x4Identity();
                break;
            }
            case Renderer::Kind::Line: {
                mesh = &DynamicMesh(*renderer);
                if (!BuildLine(*static_cast<LineRenderer*>(renderer), *mesh, bounds)) return;
                model = &Matrix4x4Identity();
                break;
            }
        }
        const bool inView = surelyInView || Visible(planes, bounds);
        const bool caster = shadowPlanes && renderer->castShadows && renderer->kind() <= Renderer::Kind::BakedMesh &&
                            Visible(shadowPlanes, bounds);
        if (!inView && !caster) return;
        if (mesh != lastMesh || mesh->version() != lastMeshVersion) {
            lastGpuMesh = gpu.Mesh(*mesh);
            lastMesh = mesh;
            lastMeshVersion = mesh->version();
        }
        GpuMesh* gpuMesh = lastGpuMesh;
        if (!gpuMesh) return;
        if (inView) ++stats->visibleRenderers;
        if (caster) ++stats->shadowCasters;
        const float distance = (bounds.center - pass.cameraPosition).magnitude();
        const int submeshes = static_cast<int>(gpuMesh->submeshes.size());
        const auto& materials = renderer->sharedMaterials;
        // Each skinned renderer's bones go into the pass's bone buffer once, whatever lists its draws join.
        const int boneOffset = skinned ? BonesOf(*static_cast<SkinnedMeshRenderer*>(renderer), *mesh) : 0;
        // A submesh beyond the materials draws with the last one; a renderer without any, with the error shader.
        const int draws = std::max(submeshes, 1);
        for (int submesh = 0; submesh < draws && submesh < submeshes; ++submesh) {
            Material* material = materials.empty() ? nullptr
                                                   : materials[std::min<std::size_t>(submesh, materials.size() - 1)].get();
            if (!material && warnedNoMaterial.insert(renderer->GetInstanceID()).second)
                Log::Warning("The renderer of \"{}\" has no material for submesh {}; drawing it with the magenta "
                             "error shader", renderer->gameObject().name, submesh);
            ShaderProgram& program = programFor(material, DrawVariant(skinned, bakedTexture, *gpuMesh));
            DrawItem item{&program, material, gpuMesh,  submesh,  layer,    renderer->receiveShadows, skinned,
                          bakedTexture,      renderer, model,    distance, QueueOf(program),         boneOffset};
            if (inView) (program.description && program.description->transparent() ? transparent : opaque).push_back(item);
            if (caster && !(program.description && program.description->transparent())) casters.push_back(item);
        }
    };
    // Mesh renderers by place: only the cells the view (or the sun's shadow map) may see are read.
    grid.Refresh();
    using Seen = RendererGrid::Seen;
    grid.Visit(
        [&](const Bounds& box) {
            if (Visible(planes, box)) return Inside(planes, box) ? Seen::Inside : Seen::Partly;
            return shadowPlanes && Visible(shadowPlanes, box) ? Seen::Partly : Seen::Outside;
        },
        [&](MeshRenderer& renderer, Seen seen) { collect(&renderer, seen == Seen::Inside); });
    for (Renderer* renderer : scene.otherRenderers()) collect(renderer, false);
}

void RenderSystem::Impl::DrawItems(std::vector<DrawItem>& items, bool sortedSingles, bool shadowPass) {
    if (items.empty()) return;
    // Runs of items drawn by one instanced call, in drawing order: transparent ones one by one from far to near;
    // opaque ones batched, each batch nearest first and the batches of a queue by their nearest item, so that
    // the depth test spares the rasteriser what nearer surfaces hide.
    runs.clear();
    order.clear();
    if (sortedSingles) {
        for (std::uint32_t i = 0; i < items.size(); ++i) order.push_back(i);
        // Ties keep the items' order (std::sort with the index last: a stable sort would take a buffer a frame).
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (items[a].queue != items[b].queue) return items[a].queue < items[b].queue;
            if (items[a].distance != items[b].distance) return items[a].distance > items[b].distance;
            return a < b;
        });
        for (std::uint32_t i = 0; i < order.size(); ++i) runs.push_back({items[order[i]].queue, 0, i, i + 1});
    } else {
        keys.clear();
        for (std::uint32_t i = 0; i < items.size(); ++i) keys.push_back(KeyOf(items[i], i));
        std::sort(keys.begin(), keys.end());
        for (std::uint32_t first = 0; first < keys.size();) {
            std::uint32_t end = first + 1;
            while (end < keys.size() && keys[first].SameBatch(keys[end])) ++end;
            runs.push_back({items[keys[first].item].queue, keys[first].distance, first, end});
            first = end;
        }
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            if (a.nearest != b.nearest) return a.nearest < b.nearest;
            return a.first < b.first;
        });
        // The items in drawing order, run after run; each run's span now points into `order`.
        for (Run& run : runs) {
            const auto at = static_cast<std::uint32_t>(order.size());
            for (std::uint32_t k = run.first; k < run.end; ++k) order.push_back(keys[k].item);
            run.end = at + (run.end - run.first);
            run.first = at;
        }
    }

    instances.resize(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const DrawItem& item = items[order[i]];
        InstanceData& instance = instances[i];
        Store(instance.model, item.skinned ? Matrix4x4Identity() : *item.model);
        instance.boneOffset = item.skinned ? item.boneOffset : 0;
        instance.bakedFrame[0] = instance.bakedFrame[1] = 0;
        if (item.bakedTexture) BakedFrameOf(*static_cast<const BakedMeshRenderer*>(item.renderer), instance);
        instance.instanceValue = InstanceValue(*item.program, item.material, *item.renderer);
    }
    gpu.BeginInstances();
    gpu.AddInstances(instances.data(), instances.size());
    gpu.UploadInstances();

    state.Forget();
    GLuint currentProgram = 0;
    const Material* currentMaterial = nullptr;
    bool materialSet = false;
    GLuint boundVertexArray = 0;
    GLuint boundBaked = 0;
    for (const Run& run : runs) {
        const DrawItem& item = items[order[run.first]];
        ShaderProgram& program =
            shadowPass ? shaders.ShadowCaster(DrawVariant(item.skinned, item.bakedTexture, *item.mesh)) : *item.program;
        if (!program.id) continue;
        if (program.id != currentProgram) {
            glUseProgram(program.id);
            ++stats->programSwitches;
            currentProgram = program.id;
            materialSet = false;
            if (!shadowPass && program.description) state.Set(*program.description);
        }
        PassUniforms(program, shadowPass);
        if (!shadowPass) {
            if (!materialSet || currentMaterial != item.material) {
                ApplyMaterial(program, item.material);
                ++stats->materialUploads;
                currentMaterial = item.material;
                materialSet = true;
            }
            LightUniforms(program, item.layer, item.receiveShadows);
        }
        const auto [firstIndex, indexCount] = item.mesh->submeshes[static_cast<std::size_t>(item.submesh)];
        if (item.bakedTexture && item.bakedTexture != boundBaked) {
            glActiveTexture(GL_TEXTURE0 + render::kBakedUnit);
            glBindTexture(gpu.bakedTarget(), item.bakedTexture);
            glActiveTexture(GL_TEXTURE0);
            boundBaked = item.bakedTexture;
        }
        if (indexCount > 0) {
            if (item.mesh->vertexArray != boundVertexArray) {
                glBindVertexArray(item.mesh->vertexArray);
                boundVertexArray = item.mesh->vertexArray;
                ConstantAttributes(*item.mesh);
            }
            gpu.BindInstanceAttributes(static_cast<std::size_t>(run.first) * sizeof(InstanceData));
            const auto count = static_cast<GLsizei>(run.end - run.first);
            glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(static_cast<std::size_t>(firstIndex) * sizeof(std::uint32_t)),
                                    count);
            ++stats->drawCalls;
            stats->triangles += static_cast<std::int64_t>(indexCount / 3) * count;
        }
    }
    glBindVertexArray(0);
}

}  // namespace engine
