// Renderers: what draws an object, with its shared materials (one per submesh) and shadow settings.
// MeshRenderer draws the mesh of the object's MeshFilter; the other kinds (skinned and baked meshes, particles,
// lines) derive from Renderer too. An enabled renderer is listed in its world's RenderScene.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;
class MeshFilter;

class Renderer : public Behaviour {
public:
    // Which drawing path a renderer takes; set by each kind's constructor.
    enum class Kind { Mesh, SkinnedMesh, BakedMesh, Particles, Line };

    std::vector<Ref<Material>> sharedMaterials;  // in submesh order
    bool castShadows = true;
    bool receiveShadows = true;

    Material* sharedMaterial() const;  // the first, or null
    void SetSharedMaterial(Material* material);
    // This renderer's own copies of its materials, made on first use (kept by the world as assets), so
    // changing them changes this renderer alone.
    std::vector<Material*> materials();
    Material* material();

    // This renderer's own value of a property its shader reads per copy ("perInstance" in the shader's
    // description, as "_DissolveAmount" of "Dissolve"): it overrides the material's without a copy of the material,
    // so copies that share a material still draw together. A shader that reads the property per draw ignores it.
    void SetInstanceFloat(const std::string& property, float value);
    // The value set, or `fallback`.
    float GetInstanceFloat(const std::string& property, float fallback = 0) const;
    // Null when this renderer sets no such value.
    const float* FindInstanceFloat(const std::string& property) const;

    Kind kind() const { return m_Kind; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Kind m_Kind = Kind::Mesh;

private:
    friend class RenderScene;
    bool m_OwnsCopies = false;
    std::vector<std::pair<std::string, float>> m_InstanceFloats;
    int m_SceneIndex = -1;  // place in the RenderScene's list while enabled
};

class MeshRenderer : public Renderer {
public:
    // The mesh of the object's MeshFilter, or null.
    Mesh* mesh() const;

private:
    friend class RendererGrid;
    mutable Ref<MeshFilter> m_Filter;  // found on first use
    TransformWatch m_MoveWatch;        // tells the render scene's grid when this object moves
    int m_GridIndex = -1;              // place in the grid while enabled
};

}  // namespace engine
