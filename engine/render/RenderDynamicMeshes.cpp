// Particles and lines: the meshes they are drawn with, built again each frame in world space to face the camera.
#include "engine/core/GameObject.h"
#include "engine/particles/Particles.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/internal/RenderSystemImpl.h"

namespace engine {

// Turns particles into camera-facing quads and lines into ribbons of triangles. Collect takes the
// mesh kept under the renderer's instance ID, has BuildParticles or BuildLine refill it, and draws
// it with an identity model matrix, as its vertices are already in world space. Both builders read
// the camera from pass, which must be set first, and hand back the bounds that Collect culls by.
Mesh& RenderSystem::Impl::DynamicMesh(const Renderer& renderer) {
    auto& mesh = dynamicMeshes[renderer.GetInstanceID()];
    if (!mesh) mesh = std::make_unique<Mesh>(renderer.gameObject().name + " (drawn)");
    return *mesh;
}

bool RenderSystem::Impl::BuildParticles(ParticleSystemRenderer& renderer, Mesh& mesh, Bounds& bounds) {
    ParticleSystem* system = renderer.system();
    // False makes Collect skip the renderer; past this point particles.front() is valid.
    if (!system || system->particles().empty()) return false;
    const auto& particles = system->particles();
    mesh.vertices.resize(particles.size() * 4);
    mesh.uv.resize(particles.size() * 4);
    mesh.colors.resize(particles.size() * 4);
    mesh.normals.assign(particles.size() * 4, -pass.cameraForward);
    std::vector<int> triangles(particles.size() * 6);
    bounds = Bounds(particles.front().position, Vector3::zero());
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        const float half = p.size * 0.5f;
        const Vector3 right = pass.cameraRight * half, up = pass.cameraUp * half;
        Vector3* v = &mesh.vertices[i * 4];
        v[0] = p.position - right - up;
        v[1] = p.position - right + up;
        v[2] = p.position + right + up;
        v[3] = p.position + right - up;
        Vector2* uv = &mesh.uv[i * 4];
        uv[0] = {0, 0}, uv[1] = {0, 1}, uv[2] = {1, 1}, uv[3] = {1, 0};
        for (int k = 0; k < 4; ++k) mesh.colors[i * 4 + k] = p.color;
        const int base = static_cast<int>(i * 4);
        int* t = &triangles[i * 6];
        // Both triangles share the diagonal from corner 0 to corner 2: particle 2 has base 8 and
        // gives 8, 9, 10 and 8, 10, 11.
        t[0] = base, t[1] = base + 1, t[2] = base + 2, t[3] = base, t[4] = base + 2, t[5] = base + 3;
        bounds.Encapsulate(p.position + Vector3{half, half, half});
        bounds.Encapsulate(p.position - Vector3{half, half, half});
    }
    mesh.SetTriangles(std::move(triangles));
    mesh.MarkModified();
    return true;
}

bool RenderSystem::Impl::BuildLine(LineRenderer& line, Mesh& mesh, Bounds& bounds) {
    const std::size_t count = line.positions.size();
    // Also keeps the division by count - 1 below from being by zero.
    if (count < 2) return false;
    std::vector<Vector3> points(count);
    const Matrix4x4& model = line.transform().localToWorldMatrix();
    for (std::size_t i = 0; i < count; ++i)
        points[i] = line.useWorldSpace ? line.positions[i] : model.MultiplyPoint3x4(line.positions[i]);
    mesh.vertices.resize(count * 2);
    mesh.uv.resize(count * 2);
    mesh.colors.resize(count * 2);
    mesh.normals.assign(count * 2, Vector3::up());
    std::vector<int> triangles;
    triangles.reserve((count - 1) * 6);
    bounds = Bounds(points[0], Vector3::zero());
    for (std::size_t i = 0; i < count; ++i) {
        // Counts points, not length: the middle one of three gets 0.5 wherever it lies, so widths
        // 2 and 4 give it 3, or 1.5 to each side.
        const float along = static_cast<float>(i) / static_cast<float>(count - 1);
        // Runs from the previous point to the next, so the two segments at a bend share one edge;
        // an end uses its only neighbour.
        Vector3 tangent = points[std::min(i + 1, count - 1)] - points[i == 0 ? 0 : i - 1];
        Vector3 towardsCamera = pass.cameraPosition - points[i];
        // Perpendicular to the line and to the view of it, which turns the ribbon's flat side to
        // the camera. The product vanishes where the line points at the camera or the neighbours
        // coincide, leaving nothing to normalise, so the camera's up stands in.
        Vector3 side = Vector3::Cross(tangent, towardsCamera);
        if (side.sqrMagnitude() < 1e-12f) side = pass.cameraUp;
        const float width = line.startWidth + (line.endWidth - line.startWidth) * along;
        side = side.normalized() * (width * 0.5f);
        mesh.vertices[i * 2] = points[i] - side;
        mesh.vertices[i * 2 + 1] = points[i] + side;
        mesh.uv[i * 2] = {along, 0};
        mesh.uv[i * 2 + 1] = {along, 1};
        Color c{line.startColor.r + (line.endColor.r - line.startColor.r) * along,
                line.startColor.g + (line.endColor.g - line.startColor.g) * along,
                line.startColor.b + (line.endColor.b - line.startColor.b) * along,
                line.startColor.a + (line.endColor.a - line.startColor.a) * along};
        mesh.colors[i * 2] = mesh.colors[i * 2 + 1] = c;
        bounds.Encapsulate(points[i] + side);
        bounds.Encapsulate(points[i] - side);
        if (i + 1 < count) {
            const int a = static_cast<int>(i * 2);
            // Point i owns vertices 2i and 2i + 1, so the segment from point 1 is 2, 3, 5 and 2,
            // 5, 4.
            triangles.insert(triangles.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    mesh.SetTriangles(std::move(triangles));
    mesh.MarkModified();
    return true;
}

}  // namespace engine
