#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

Material* Renderer::sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front().get(); }

void Renderer::SetSharedMaterial(Material* material) {
    if (sharedMaterials.empty()) sharedMaterials.emplace_back();
    sharedMaterials.front() = material;
    m_OwnsCopies = false;
}

std::vector<Material*> Renderer::materials() {
    if (!m_OwnsCopies) {
        for (auto& shared : sharedMaterials) {
            if (!shared) continue;
            auto copy = Material::CopyOf(*shared);
            copy->name = shared->name + " (Instance)";
            shared = copy.get();
            gameObject().world().AddAsset(std::move(copy));
        }
        m_OwnsCopies = true;
    }
    std::vector<Material*> result;
    for (const auto& own : sharedMaterials) result.push_back(own.get());
    return result;
}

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
