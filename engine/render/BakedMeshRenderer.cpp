/*
 * Chooses the mesh that a baked-animation renderer draws and the transform it follows. A mesh set
 * on the renderer wins; otherwise the animator found on its object or above leads to a baked
 * animation, and that to a model whose skinned pieces are merged into one mesh. The merge is kept
 * in the world's services under the model's instance id, so renderers of the same model share one
 * mesh. Each renderer then remembers its animator and merged mesh, so later calls skip the search.
 */
#include "engine/render/BakedMeshRenderer.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// A model's skinned pieces merged, with a material per submesh; kept per world and model.
struct MergedModel {
    // Set even when the model has no skinned pieces, so that mesh() can tell a finished merge with
    // no result from one not yet made.
    Ref<GameObject> model;
    std::shared_ptr<Mesh> mesh;
    // Runs parallel to the mesh's submeshes: entry s is the material of submesh s.
    std::vector<Ref<Material>> materials;
};
struct MergedModels {
    std::unordered_map<int, MergedModel> byModel;  // by the model template's instance id
};

// Compares element by element with an absolute tolerance: 1.00005 against 1 passes, 1.001 against
// 1 does not.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-4f) return false;
    return true;
}

// Every skinned piece of `model` moved by the first piece's skin (its bones, or some of them, with the same bind
// poses), in one mesh whose bone indices count that skin's bones, a submesh per material. A piece on another
// skin is left out with a warning.
MergedModel Merge(GameObject& model) {
    MergedModel merged;
    merged.model = &model;
    const std::vector<SkinnedMeshRenderer*> pieces = model.GetComponentsInChildren<SkinnedMeshRenderer>(true);
    const SkinnedMeshRenderer* skin = pieces.empty() ? nullptr : pieces.front();
    if (!skin) return merged;
    auto mesh = std::make_shared<Mesh>(model.name + " (crowd)");
    mesh->bindposes = skin->skinBindposes();
    // Maps a bone's transform to its position in the first skin. Null bones are skipped but still
    // use up their position, so the numbers stay in line with the bind poses; a bone listed twice
    // keeps its first position.
    std::unordered_map<const Transform*, int> boneIndex;
    for (std::size_t b = 0; b < skin->bones.size(); ++b)
        if (const Transform* bone = skin->bones[b].get()) boneIndex.emplace(bone, static_cast<int>(b));
    std::vector<const Material*> submeshMaterials;
    std::vector<std::vector<int>> submeshTriangles;
    // Each optional vertex array is merged only if every readable piece fills it for all its
    // vertices, since the arrays must stay as long as the vertex list. If one piece of 100
    // vertices has uv and another of 50 has none, the merged mesh has no uv.
    bool normals = true, uv = true, colors = true;
    for (const SkinnedMeshRenderer* piece : pieces) {
        const Mesh* source = piece->sharedMesh.get();
        if (!source || !source->isReadable || source->vertices.empty()) continue;
        normals = normals && source->normals.size() == source->vertices.size();
        uv = uv && source->uv.size() == source->vertices.size();
        colors = colors && source->colors.size() == source->vertices.size();
    }
    for (const SkinnedMeshRenderer* piece : pieces) {
        const Mesh* source = piece->sharedMesh.get();
        if (!source || !source->isReadable || source->vertices.empty()) continue;
        // Its bones as the first skin counts them; a bone that skin lacks, or binds otherwise, leaves it out.
        std::vector<int> remap(piece->bones.size(), -1);
        bool fits = source->boneWeights.size() == source->vertices.size();
        for (std::size_t b = 0; b < piece->bones.size() && fits; ++b) {
            auto found = boneIndex.find(piece->bones[b].get());
            // A bone unknown to the first skin is no obstacle by itself: it stays -1 and matters
            // only if some vertex is weighted to it.
            if (found == boneIndex.end()) continue;
            remap[b] = found->second;
            const auto at = static_cast<std::size_t>(found->second);
            if (b < source->bindposes.size() && at < mesh->bindposes.size() && !SameMatrix(source->bindposes[b], mesh->bindposes[at]))
                fits = false;
        }
        // Only influences with a weight above zero are checked, so an unused slot may hold any
        // index. This pass must come before anything is appended, because a rejected piece must
        // leave no vertices behind.
        for (const BoneWeight& weight : source->boneWeights)
            for (int k = 0; k < 4 && fits; ++k)
                if (weight.weight[k] > 0 && (weight.boneIndex[k] < 0 || weight.boneIndex[k] >= static_cast<int>(remap.size()) ||
                                             remap[static_cast<std::size_t>(weight.boneIndex[k])] < 0))
                    fits = false;
        if (!fits) {
            Log::Warning("BakedMeshRenderer: \"{}\" of model \"{}\" is not moved by the skin of \"{}\"; crowds of it are "
                         "drawn without it",
                         piece->gameObject().name, model.name, skin->gameObject().name);
            continue;
        }
        // Offset for this piece's triangle indices, taken before its vertices are added: after a
        // piece of 100 vertices, index 5 of the next becomes 105.
        const int first = static_cast<int>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), source->vertices.begin(), source->vertices.end());
        if (normals) mesh->normals.insert(mesh->normals.end(), source->normals.begin(), source->normals.end());
        if (uv) mesh->uv.insert(mesh->uv.end(), source->uv.begin(), source->uv.end());
        if (colors) mesh->colors.insert(mesh->colors.end(), source->colors.begin(), source->colors.end());
        // Copied by value, so the source mesh keeps its own indices. Unused slots are set to bone
        // 0, which keeps every stored index in range.
        for (BoneWeight weight : source->boneWeights) {
            for (int k = 0; k < 4; ++k)
                weight.boneIndex[k] = weight.weight[k] > 0 ? remap[static_cast<std::size_t>(weight.boneIndex[k])] : 0;
            mesh->boneWeights.push_back(weight);
        }
        const int submeshes = std::max(1, source->subMeshCount());
        for (int s = 0; s < submeshes; ++s) {
            const auto& own = piece->sharedMaterials;
            // Submeshes beyond the material list reuse its last entry: with three submeshes and
            // two materials, they take 0, 1 and 1. A piece with no materials gets null, which has
            // a slot like any other.
            const Material* material = own.empty() ? nullptr : own[std::min<std::size_t>(s, own.size() - 1)].get();
            std::size_t slot = 0;
            while (slot < submeshMaterials.size() && submeshMaterials[slot] != material) ++slot;
            // Pieces that share a material land in the same submesh, numbered by the order in
            // which materials first appear.
            if (slot == submeshMaterials.size()) {
                submeshMaterials.push_back(material);
                submeshTriangles.emplace_back();
            }
            for (int index : source->subMeshCount() ? source->GetTriangles(s) : source->triangles())
                submeshTriangles[slot].push_back(first + index);
        }
    }
    for (std::size_t s = 0; s < submeshTriangles.size(); ++s) {
        mesh->SetTriangles(std::move(submeshTriangles[s]), static_cast<int>(s));
        merged.materials.emplace_back(const_cast<Material*>(submeshMaterials[s]));
    }
    mesh->RecalculateBounds();
    merged.mesh = std::move(mesh);
    return merged;
}

}  // namespace

BakedMeshAnimator* BakedMeshRenderer::animator() const {
    if (BakedMeshAnimator* found = m_Animator.get()) return found;
    if (m_Searched) return nullptr;
    // Set before the search, so a failed search and its warning are not repeated on every call.
    m_Searched = true;
    m_Animator = GetComponentInParent<BakedMeshAnimator>();
    if (!m_Animator)
        Log::Warning("BakedMeshRenderer on \"{}\": no BakedMeshAnimator on its object or above it; it draws its mesh unanimated",
                     gameObject().name);
    return m_Animator.get();
}

const Transform& BakedMeshRenderer::animatedRoot() const {
    const BakedMeshAnimator* found = animator();
    return found ? found->transform() : transform();
}

Mesh* BakedMeshRenderer::mesh() {
    if (Mesh* own = sharedMesh.get()) return own;
    if (Mesh* merged = m_ModelMesh.get()) return merged;
    const BakedMeshAnimator* found = animator();
    const BakedAnimation* baked = found ? found->bakedAnimation.get() : nullptr;
    GameObject* model = baked ? baked->model.get() : nullptr;
    if (!model) {
        if (!m_WarnedNoMesh && found)
            Log::Warning("BakedMeshRenderer on \"{}\": no sharedMesh, and its animation names no model; it draws nothing",
                         gameObject().name);
        // Also set when there is no animator, as animator() has already warned about that.
        m_WarnedNoMesh = true;
        return nullptr;
    }
    World& world = gameObject().world();
    // Held by reference, so the merge assigned below is stored in the shared cache.
    MergedModel& merged = world.services().State<MergedModels>().byModel[model->GetInstanceID()];
    if (!merged.model) {
        merged = Merge(*model);
        if (merged.mesh) world.AddAsset(merged.mesh);
    }
    m_ModelMesh = merged.mesh.get();
    // Materials set on the renderer are kept; the model's own are taken only when there are none.
    if (sharedMaterials.empty()) sharedMaterials = merged.materials;
    return m_ModelMesh.get();
}

}  // namespace engine

TARROW_REFLECT(engine::BakedMeshRenderer, engine::Renderer, [](auto& c) { TARROW_FIELD(sharedMesh); });
