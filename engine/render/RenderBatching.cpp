// Culling, batching and instancing: the camera's renderers tested against its frustum (and the sun's), made
// into draw items, sorted into batches of one program, material and mesh, and drawn instanced.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/internal/RenderSystemImpl.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace render {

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

namespace {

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

const Matrix4x4& Matrix4x4Identity() {
    static const Matrix4x4 identity;
    return identity;
}

void Store(float out[16], const Matrix4x4& m) { std::copy(m.m, m.m + 16, out); }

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

// World bounds of a skinned renderer: the mesh's rest bounds around its root bone (or its own transform),
// doubled, since a skeleton moves its vertices about. Reading every bone would cost more than the draw.
Bounds SkinnedBounds(SkinnedMeshRenderer& renderer, const Mesh& mesh) {
    const Transform& root = renderer.rootBone ? *renderer.rootBone : renderer.transform();
    Bounds box = TransformBounds(root.localToWorldMatrix(), mesh.bounds());
    box.extents = box.extents * 2.0f;
    return box;
}

}  // namespace
}  // namespace render

using namespace render;

int RenderSystem::Impl::BonesOf(SkinnedMeshRenderer& renderer, Mesh& mesh) {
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

}  // namespace engine
