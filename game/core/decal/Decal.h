// A projected mark: a small mesh that hugs the struck object's surface inside the mark's box (the mark object's
// position, axes and scale). The triangles near the box that face the mark are cut to the box, given texture
// coordinates from it, carried into the mark's own space and lifted off the surface along their normals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/geometry/Mesh.h"
#include "game/core/decal/DecalPolygon.h"
#include "game/core/decal/DecalPresets.h"
#include "game/core/decal/MeshInstance.h"

class Decal : public engine::Behaviour {
public:
    // Builds the mark's mesh on `affectedObject` and installs it with the presets' material on this object's
    // renderer (shadows off). An object without a mesh of its own (a collider whose look is a child) is marked
    // through the meshes of its children, never through other marks among them. Without a usable mesh under the
    // box the object keeps no renderer and no mesh.
    void Calculate(const DecalPresets& presets, engine::GameObject* affectedObject);
    // Projects onto one object; adds at most one instance. On an object scaled unevenly the axes and size below
    // are those of the mark's box as it lies in the object's space (its faces' normals and spacing), and the
    // maximum angle is measured in the world.
    void CalculateObjectDecal(engine::GameObject& obj);
    // Cuts every start polygon to the box; the survivors' total vertex count.
    int ClipMesh();
    // Fan-triangulates the survivors; null when fewer than three vertices survived.
    std::shared_ptr<engine::Mesh> CreateMesh(int totalVertices);

    // Working state of one calculation, in the affected object's local space.
    float angleCosine = 0;
    engine::Vector3 decalNormal, decalTangent, decalBinormal;  // the mark's forward, right and up
    engine::Vector3 decalCenter;
    engine::Vector3 decalSize;
    engine::Vector4 bottomPlane, topPlane, leftPlane, rightPlane, frontPlane, backPlane;
    std::vector<DecalPolygon> startPolygons;
    std::vector<DecalPolygon> clippedPolygons;
    std::vector<MeshInstance> m_InstancesList;

    // Candidate triangles come from the struck mesh's triangle tree; off, every triangle is looked at. Both give
    // the same mark.
    bool m_UseTriangleTree = true;

    // The built mesh is the world's asset for as long as the mark lives; it goes with the mark.
    void OnDestroy() override;

    static constexpr const char* kMeshName = "DecalMesh";
    // Vertices this close together move as one when lifted, so the mark stays closed.
    static constexpr float kWeldDistance = 0.001f;

private:
    void Lift(engine::Mesh& mesh, float pushDistance) const;
    std::vector<int> m_Candidates;  // triangle indices from the tree
    engine::Ref<engine::Mesh> m_BuiltMesh;
};
