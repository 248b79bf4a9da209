// Renderers: what draws an object, with its shared materials (one per submesh) and shadow settings.
// MeshRenderer draws the mesh of the object's MeshFilter.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Behaviour {
public:
    std::vector<Ref<Material>> sharedMaterials;  // in submesh order
    bool castShadows = true;
    bool receiveShadows = true;

    Material* sharedMaterial() const;  // the first, or null
    void SetSharedMaterial(Material* material);
    // This renderer's own copies of its materials, made on first use (kept by the world as assets), so
    // changing them changes this renderer alone.
    std::vector<Material*> materials();
    Material* material();

private:
    bool m_OwnsCopies = false;
};

class MeshRenderer : public Renderer {};

}  // namespace engine
