/*
 * Links renderers to their world and manages what they draw with. Enabling a renderer adds it to
 * the world's RenderScene and disabling removes it. Materials stay shared until materials() swaps
 * them for copies, with m_OwnsCopies recording that this was done, while per-renderer floats sit
 * in a short list searched by name.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/RenderScene.h"

namespace engine {

Material* Renderer::sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front().get(); }

void Renderer::SetSharedMaterial(Material* material) {
    if (sharedMaterials.empty()) sharedMaterials.emplace_back();
    sharedMaterials.front() = material;
    // Clearing the flag makes the next materials() call copy every non-null slot again, not just
    // the first.
    m_OwnsCopies = false;
}

std::vector<Material*> Renderer::materials() {
    if (!m_OwnsCopies) {
        for (auto& shared : sharedMaterials) {
            if (!shared) continue;
            auto copy = Material::CopyOf(*shared);
            copy->name = shared->name + " (Instance)";
            // The slot takes its pointer before the move on the next line, which leaves copy null.
            shared = copy.get();
            gameObject().world().AddAsset(std::move(copy));
        }
        m_OwnsCopies = true;
    }
    std::vector<Material*> result;
    for (const auto& own : sharedMaterials) result.push_back(own.get());
    return result;
}

void Renderer::SetInstanceFloat(const std::string& property, float value) {
    for (auto& [name, own] : m_InstanceFloats)
        if (name == property) {
            own = value;
            return;
        }
    m_InstanceFloats.emplace_back(property, value);
}

// The pointer leads into a vector: setting a new property name later may move the values and leave
// it dangling.
const float* Renderer::FindInstanceFloat(const std::string& property) const {
    for (const auto& [name, own] : m_InstanceFloats)
        if (name == property) return &own;
    return nullptr;
}

float Renderer::GetInstanceFloat(const std::string& property, float fallback) const {
    const float* own = FindInstanceFloat(property);
    return own ? *own : fallback;
}

void Renderer::OnEnable() { gameObject().world().GetSubsystem<RenderScene>().Add(*this); }

void Renderer::OnDisable() {
    // Find, unlike the Get in OnEnable, may give null; then there is no list to leave.
    if (auto* scene = gameObject().world().FindSubsystem<RenderScene>()) scene->Remove(*this);
}

Mesh* MeshRenderer::mesh() const {
    // Searches again as long as the cached reference is empty.
    if (!m_Filter) m_Filter = GetComponent<MeshFilter>();
    return m_Filter ? m_Filter->sharedMesh.get() : nullptr;
}

// Goes through materials(), so asking for the first material copies those of all slots.
Material* Renderer::material() {
    auto all = materials();
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine

TARROW_REFLECT(engine::Renderer, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(sharedMaterials);
    TARROW_FIELD(castShadows);
    TARROW_FIELD(receiveShadows);
});
TARROW_REFLECT(engine::MeshRenderer, engine::Renderer, [](auto&) {});
