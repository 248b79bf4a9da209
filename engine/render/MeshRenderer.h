// Renderers: what draws an object, with its shared materials (one per submesh) and shadow settings.
// MeshRenderer draws the mesh of the object's MeshFilter; the other kinds (skinned meshes, particles, lines)
// derive from Renderer too. An enabled renderer is listed in its world's RenderScene.
#pragma once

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
    enum class Kind { Mesh, SkinnedMesh, Particles, Line };

    std::vector<Ref<Material>> sharedMaterials;  // in submesh order
    bool castShadows = true;
    bool receiveShadows = true;

    Material* sharedMaterial() const;  // the first, or null
    void SetSharedMaterial(Material* material);
    // This renderer's own copies of its materials, made on first use (kept by the world as assets), so
    // changing them changes this renderer alone.
    std::vector<Material*> materials();
    Material* material();

    Kind kind() const { return m_Kind; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Kind m_Kind = Kind::Mesh;

private:
    friend class RenderScene;
    bool m_OwnsCopies = false;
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
