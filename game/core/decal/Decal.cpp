#include "game/core/decal/Decal.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/decal/DecalMath.h"
#include "game/core/decal/MeshCombineUtility.h"
#include "game/core/decal/MeshTriangleTree.h"

using engine::Mesh;
using engine::Vector3;
using engine::Vector4;

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

bool NameSaysCombined(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("combined") != std::string::npos;
}

Vector4 Plane(const Vector3& normal, float offset) { return {normal.x, normal.y, normal.z, offset}; }

// True when the matrix only turns, moves and scales alike along every axis (its axes are square to each other
// and equally long), so directions keep their angles in its space.
bool ScalesEvenly(const engine::Matrix4x4& matrix) {
    Vector3 axes[3];
    for (int i = 0; i < 3; ++i) {
        const Vector4 column = matrix.GetColumn(i);
        axes[i] = {column.x, column.y, column.z};
    }
    const float square = axes[0].sqrMagnitude();
    const float tolerance = square * 1e-4f;
    return std::fabs(axes[1].sqrMagnitude() - square) <= tolerance && std::fabs(axes[2].sqrMagnitude() - square) <= tolerance &&
           std::fabs(Vector3::Dot(axes[0], axes[1])) <= tolerance && std::fabs(Vector3::Dot(axes[0], axes[2])) <= tolerance &&
           std::fabs(Vector3::Dot(axes[1], axes[2])) <= tolerance;
}

}  // namespace

void Decal::Calculate(const DecalPresets& presets, engine::GameObject* affectedObject) {
    if (!affectedObject) {
        engine::Log::Warning("No object will be affected. Decal will not be calculated.");
        return;
    }
    angleCosine = std::cos(presets.maxAngle * kDegreesToRadians);
    m_InstancesList.clear();
    CalculateObjectDecal(*affectedObject);
    // A collider's object often carries no mesh of its own: its look is a child (a scaled box, a model). The mark
    // then goes on the meshes below it, each in its own space, but never on other marks parented there.
    // Marks are known by their mesh's name, which is cheaper to ask than their components: a struck wall may
    // carry hundreds of them.
    if (!affectedObject->GetComponent<engine::MeshFilter>())
        for (engine::MeshFilter* visual : affectedObject->GetComponentsInChildren<engine::MeshFilter>()) {
            const Mesh* mesh = visual->sharedMesh.get();
            if (&visual->gameObject() != &gameObject() && mesh && mesh->name != kMeshName)
                CalculateObjectDecal(visual->gameObject());
        }
    if (!m_InstancesList.empty()) {
        auto* renderer = GetComponent<engine::MeshRenderer>();
        if (!renderer) renderer = gameObject().AddComponent<engine::MeshRenderer>();
        renderer->castShadows = false;
        renderer->SetSharedMaterial(presets.material.get());

        auto* filter = GetComponent<engine::MeshFilter>();
        if (filter) {
            if (Mesh* old = filter->sharedMesh.get()) engine::Object::DestroyImmediate(old);
        } else {
            filter = gameObject().AddComponent<engine::MeshFilter>();
        }
        // Joining index lists as strips suits one list only; the lists of several meshes are concatenated.
        std::shared_ptr<Mesh> mesh = MeshCombineUtility::Combine(m_InstancesList, m_InstancesList.size() == 1);
        if (presets.pushDistance > 0.0f) Lift(*mesh, presets.pushDistance);
        mesh->name = kMeshName;
        filter->sharedMesh = mesh.get();
        m_BuiltMesh = mesh.get();
        gameObject().world().AddAsset(mesh);
    }
    // The instance meshes were working copies; they go with the list.
    m_InstancesList.clear();
    m_InstancesList.shrink_to_fit();
}

void Decal::OnDestroy() {
    if (Mesh* mesh = m_BuiltMesh.get()) engine::Object::DestroyImmediate(mesh);
}

void Decal::Lift(Mesh& mesh, float pushDistance) const {
    const std::vector<Vector3>& vertices = mesh.vertices;
    const std::size_t count = vertices.size();
    // Vertices in order: each one not yet taken starts a group and takes every later free vertex within the
    // weld distance. Candidates come from a sweep along x, so the pairs compared are the near ones only; the
    // members are summed in vertex order, as a comparison of every pair would.
    std::vector<int> byX(count);
    for (std::size_t i = 0; i < count; ++i) byX[i] = static_cast<int>(i);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) {
        return vertices[static_cast<std::size_t>(a)].x < vertices[static_cast<std::size_t>(b)].x;
    });
    std::vector<float> sortedX(count);
    for (std::size_t k = 0; k < count; ++k) sortedX[k] = vertices[static_cast<std::size_t>(byX[k])].x;

    std::vector<char> taken(count, 0);
    std::vector<int> members;
    std::vector<Vector3> moved = vertices;
    const float weld = kWeldDistance * kWeldDistance;
    for (std::size_t i = 0; i < count; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        members.assign(1, static_cast<int>(i));
        const Vector3& p = vertices[i];
        auto k = static_cast<std::size_t>(std::lower_bound(sortedX.begin(), sortedX.end(), p.x - 2 * kWeldDistance) -
                                          sortedX.begin());
        for (; k < count && sortedX[k] <= p.x + 2 * kWeldDistance; ++k) {
            const auto j = static_cast<std::size_t>(byX[k]);
            if (j <= i || taken[j] || (vertices[j] - p).sqrMagnitude() > weld) continue;
            taken[j] = 1;
            members.push_back(static_cast<int>(j));
        }
        std::sort(members.begin() + 1, members.end());
        Vector3 sum{0, 0, 0};
        for (int m : members)
            if (static_cast<std::size_t>(m) < mesh.normals.size()) sum += mesh.normals[static_cast<std::size_t>(m)];
        const Vector3 normal = decal_math::Unit(sum / static_cast<float>(members.size()));
        for (int m : members) moved[static_cast<std::size_t>(m)] = vertices[static_cast<std::size_t>(m)] + normal * pushDistance;
    }
    mesh.vertices = std::move(moved);
    mesh.RecalculateBounds();
    mesh.MarkModified();
}

void Decal::CalculateObjectDecal(engine::GameObject& obj) {
    auto* filter = obj.GetComponent<engine::MeshFilter>();
    Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
    if (!mesh || NameSaysCombined(mesh->name) || mesh->tangents.empty()) return;

    engine::Transform& mark = transform();
    engine::Transform& target = obj.transform();
    const engine::Matrix4x4 objectToMark = mark.worldToLocalMatrix() * target.localToWorldMatrix();
    const bool scaledEvenly = ScalesEvenly(target.localToWorldMatrix());
    decalCenter = target.InverseTransformPoint(mark.position());
    if (scaledEvenly) {
        decalNormal = target.InverseTransformDirection(mark.forward());
        decalTangent = target.InverseTransformDirection(mark.right());
        decalBinormal = target.InverseTransformDirection(mark.up());
        const Vector3 markScale = mark.lossyScale();
        const Vector3 objectScale = target.lossyScale();
        decalSize = {markScale.x / objectScale.x, markScale.y / objectScale.y, markScale.z / objectScale.z};
    } else {
        // Stretched unevenly (a box scaled to a stair), the object's space turns the mark's box into a slanted
        // one: its faces are no longer across the mark's own axes. Each pair of faces is where one coordinate of
        // the mark's space is ±0.5, so its normal is that coordinate's row of the object-to-mark matrix and the
        // distance between the faces the inverse of the row's length. With these, the planes and texture
        // coordinates below are exactly the mark's box; for an evenly scaled object they are the axes above.
        Vector3* axes[3] = {&decalTangent, &decalBinormal, &decalNormal};
        float sizes[3];
        for (int i = 0; i < 3; ++i) {
            const Vector4 row = objectToMark.GetRow(i);
            const float length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
            *axes[i] = decal_math::Unit(Vector3{row.x, row.y, row.z});
            sizes[i] = length > decal_math::kShortest ? 1.0f / length : 0.0f;
        }
        decalSize = {sizes[0], sizes[1], sizes[2]};
    }
    // A normal of the object's space reaches the world through the inverse transpose; only uneven scale needs it.
    const engine::Matrix4x4 normalToWorld = target.worldToLocalMatrix().transpose();
    const Vector3 worldForward = mark.forward();

    const Vector3& c = decalCenter;
    const Vector3& s = decalSize;
    topPlane = Plane(decalBinormal, s.y / 2 - Vector3::Dot(c, decalBinormal));
    bottomPlane = Plane(-decalBinormal, s.y / 2 + Vector3::Dot(c, decalBinormal));
    leftPlane = Plane(decalTangent, s.x / 2 - Vector3::Dot(c, decalTangent));
    rightPlane = Plane(-decalTangent, s.x / 2 + Vector3::Dot(c, decalTangent));
    frontPlane = Plane(decalNormal, s.z / 2 - Vector3::Dot(c, decalNormal));
    backPlane = Plane(-decalNormal, s.z / 2 + Vector3::Dot(c, decalNormal));

    const std::vector<int>& triangles = mesh->triangles();
    const std::vector<Vector3>& vertices = mesh->vertices;
    const std::vector<Vector3>& normals = mesh->normals;
    const std::vector<Vector4>& tangents = mesh->tangents;
    const std::size_t vertexCount = vertices.size();
    auto usable = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < vertexCount &&
               static_cast<std::size_t>(index) < normals.size() && static_cast<std::size_t>(index) < tangents.size();
    };
    startPolygons.clear();
    auto consider = [&](int t) {
        const int i0 = triangles[static_cast<std::size_t>(3 * t)];
        const int i1 = triangles[static_cast<std::size_t>(3 * t + 1)];
        const int i2 = triangles[static_cast<std::size_t>(3 * t + 2)];
        if (!usable(i0) || !usable(i1) || !usable(i2)) return;
        const Vector3 n = normals[static_cast<std::size_t>(i0)];
        if (scaledEvenly) {
            if (!(-Vector3::Dot(n, decalNormal) > angleCosine)) return;
        } else {
            const Vector3 facing = decal_math::Unit(normalToWorld.MultiplyVector(n));
            if (!(-Vector3::Dot(facing, worldForward) > angleCosine)) return;
        }
        DecalPolygon& polygon = startPolygons.emplace_back();
        for (int i : {i0, i1, i2}) {
            const Vector4& tangent = tangents[static_cast<std::size_t>(i)];
            polygon.Add(vertices[static_cast<std::size_t>(i)], n, Vector4{tangent.x, tangent.y, tangent.z, 0.0f});
        }
    };
    const int triangleCount = static_cast<int>(triangles.size() / 3);
    if (m_UseTriangleTree) {
        // The box's corners bound it; a margin well above rounding keeps every triangle the clip could keep.
        Vector3 half[3] = {decalTangent * (s.x / 2), decalBinormal * (s.y / 2), decalNormal * (s.z / 2)};
        if (!scaledEvenly) {
            // The slanted box's edges: the mark's axes carried into the object's space.
            const engine::Matrix4x4 markToObject = target.worldToLocalMatrix() * mark.localToWorldMatrix();
            half[0] = markToObject.MultiplyVector({0.5f, 0, 0});
            half[1] = markToObject.MultiplyVector({0, 0.5f, 0});
            half[2] = markToObject.MultiplyVector({0, 0, 0.5f});
        }
        Vector3 reach{0, 0, 0};
        for (const Vector3& axis : half) reach += Vector3{std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)};
        const float scale = std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(c.z), reach.x, reach.y, reach.z, 1.0f});
        const float margin = scale * 1e-4f;
        reach += Vector3{margin, margin, margin};
        MeshTriangleTree::Of(*mesh, obj.world().services()).Query(c - reach, c + reach, m_Candidates);
        startPolygons.reserve(m_Candidates.size());
        for (int t : m_Candidates) consider(t);
    } else {
        for (int t = 0; t < triangleCount; ++t) consider(t);
    }

    const int total = ClipMesh();
    if (std::shared_ptr<Mesh> projected = CreateMesh(total))
        m_InstancesList.push_back({std::move(projected), 0, objectToMark});
    startPolygons.clear();
    clippedPolygons.clear();
}

int Decal::ClipMesh() {
    clippedPolygons.clear();
    clippedPolygons.reserve(startPolygons.size());
    const Vector4* planes[6] = {&frontPlane, &backPlane, &rightPlane, &leftPlane, &bottomPlane, &topPlane};
    int total = 0;
    DecalPolygon scratch[2];
    for (const DecalPolygon& start : startPolygons) {
        const DecalPolygon* polygon = &start;
        int next = 0;
        for (const Vector4* plane : planes) {
            const DecalPolygon* clipped = DecalPolygon::ClipPolygonAgainstPlane(*polygon, *plane, scratch[next]);
            if (!clipped) {
                polygon = nullptr;
                break;
            }
            if (clipped == &scratch[next]) next = 1 - next;  // the other scratch takes the next cut
            polygon = clipped;
        }
        if (!polygon) continue;
        clippedPolygons.push_back(*polygon);
        total += polygon->vertexCount;
    }
    return total;
}

std::shared_ptr<Mesh> Decal::CreateMesh(int totalVertices) {
    if (clippedPolygons.empty() || totalVertices < 3) return nullptr;
    const auto count = static_cast<std::size_t>(totalVertices);
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices.resize(count);
    mesh->normals.resize(count);
    mesh->tangents.resize(count);
    mesh->uv.resize(count);
    // Entries not written stay 0: empty triangles at vertex 0.
    std::vector<int> indices(3 * count - 6, 0);
    std::size_t slot = 0, written = 0;
    for (const DecalPolygon& polygon : clippedPolygons) {
        if (polygon.vertexCount < 1) continue;
        const std::size_t first = slot;
        for (int k = 0; k < polygon.vertexCount; ++k, ++slot) {
            mesh->vertices[slot] = polygon.vertex[k];
            mesh->normals[slot] = polygon.normal[k];
            mesh->tangents[slot] = polygon.tangent[k];
        }
        for (int k = 0; k + 2 < polygon.vertexCount && written + 3 <= indices.size(); ++k) {
            indices[written++] = static_cast<int>(first);
            indices[written++] = static_cast<int>(first) + k + 1;
            indices[written++] = static_cast<int>(first) + k + 2;
        }
    }
    for (std::size_t v = 0; v < count; ++v) {
        const Vector3 offset = mesh->vertices[v] - decalCenter;
        mesh->uv[v] = {Vector3::Dot(offset, decalTangent) / decalSize.x - 0.5f,
                       Vector3::Dot(offset, decalBinormal) / decalSize.y + 0.5f};
    }
    mesh->uv2 = mesh->uv;
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateBounds();
    return mesh;
}

TARROW_REFLECT_STRUCT(DecalPresets, [](auto& c) {
    TARROW_FIELD(maxAngle);
    TARROW_FIELD(pushDistance);
    TARROW_FIELD(material);
});

TARROW_REFLECT(Decal, engine::Behaviour, [](auto& c) { TARROW_FIELD(m_UseTriangleTree); });
