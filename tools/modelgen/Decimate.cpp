#include "Decimate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace modelgen {

namespace {

struct Point {
    double x = 0, y = 0, z = 0;
};
Point Of(Vector3 v) { return {v.x, v.y, v.z}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(Point a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Point a) { return std::sqrt(Dot(a, a)); }
double LongestSquared(Point a, Point b, Point c) {
    return std::max({Dot(b - a, b - a), Dot(c - b, c - b), Dot(a - c, a - c), 1e-30});
}

// The squared distance to a set of planes, as a symmetric 4×4 form over (x, y, z, 1).
struct Quadric {
    std::array<double, 10> q{};  // xx xy xz xw yy yz yw zz zw ww

    void AddPlane(Point n, double d, double weight) {
        const double a = n.x, b = n.y, c = n.z;
        const std::array<double, 10> plane = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
        for (std::size_t i = 0; i < 10; ++i) q[i] += plane[i] * weight;
    }
    Quadric operator+(const Quadric& o) const {
        Quadric r;
        for (std::size_t i = 0; i < 10; ++i) r.q[i] = q[i] + o.q[i];
        return r;
    }
    double Error(Point p) const {
        return q[0] * p.x * p.x + 2 * q[1] * p.x * p.y + 2 * q[2] * p.x * p.z + 2 * q[3] * p.x + q[4] * p.y * p.y +
               2 * q[5] * p.y * p.z + 2 * q[6] * p.y + q[7] * p.z * p.z + 2 * q[8] * p.z + q[9];
    }
    // The point of least error, when the form has one.
    bool Minimum(Point& out) const {
        const double a = q[0], b = q[1], c = q[2], d = q[4], e = q[5], f = q[7];
        const double det = a * (d * f - e * e) - b * (b * f - e * c) + c * (b * e - d * c);
        if (std::fabs(det) < 1e-12) return false;
        const double rx = -q[3], ry = -q[6], rz = -q[8];
        // Cramer's rule on the symmetric 3×3.
        out.x = (rx * (d * f - e * e) - b * (ry * f - e * rz) + c * (ry * e - d * rz)) / det;
        out.y = (a * (ry * f - e * rz) - rx * (b * f - e * c) + c * (b * rz - ry * c)) / det;
        out.z = (a * (d * rz - ry * e) - b * (b * rz - ry * c) + rx * (b * e - d * c)) / det;
        return true;
    }
};

// What the heap holds: kept small (the place is worked out again when the edge comes up), since a large mesh
// keeps a million of them and the heap's time goes in moving them.
struct Candidate {
    float cost;
    std::uint32_t u, v;
    std::uint32_t stampU, stampV;
    // The cheapest first; ties by the vertices, so that the result never depends on the heap's whims.
    bool operator<(const Candidate& o) const {
        if (cost != o.cost) return cost > o.cost;
        if (u != o.u) return u > o.u;
        return v > o.v;
    }
};

class Collapser {
public:
    Collapser(const TriangleMesh& mesh, const std::vector<Vector3>* colors) {
        for (const Vector3& p : mesh.positions) m_Points.push_back(Of(p));
        if (colors && colors->size() == mesh.positions.size()) m_Colors = *colors;
        m_Faces.reserve(mesh.triangleCount());
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            m_Faces.push_back({mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
        m_FaceAlive.assign(m_Faces.size(), 1);
        m_Around.resize(m_Points.size());
        for (std::uint32_t f = 0; f < m_Faces.size(); ++f)
            for (std::uint32_t v : m_Faces[f]) m_Around[v].push_back(f);
        m_Stamp.assign(m_Points.size(), 0);
        m_Refused.resize(m_Points.size());
        m_Locked.assign(m_Points.size(), 0);
        m_Quadrics.resize(m_Points.size());
        m_AliveFaces = m_Faces.size();

        // Vertices on an open edge stay put. (Edges sorted, so that equal ones lie together and count.)
        std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
        all.reserve(m_Faces.size() * 3);
        for (const auto& face : m_Faces)
            for (int e = 0; e < 3; ++e) {
                std::uint32_t a = face[static_cast<std::size_t>(e)], b = face[static_cast<std::size_t>((e + 1) % 3)];
                all.emplace_back(std::min(a, b), std::max(a, b));
            }
        std::sort(all.begin(), all.end());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (std::size_t i = 0; i < all.size();) {
            std::size_t j = i;
            while (j < all.size() && all[j] == all[i]) ++j;
            if (j - i != 2) m_Locked[all[i].first] = m_Locked[all[i].second] = 1;
            edges.push_back(all[i]);
            i = j;
        }

        for (std::uint32_t f = 0; f < m_Faces.size(); ++f) {
            Point n = Normal(f);
            const double length = Length(n);
            if (length < 1e-20) continue;
            n = n * (1 / length);
            const double d = -Dot(n, m_Points[m_Faces[f][0]]);
            for (std::uint32_t v : m_Faces[f]) m_Quadrics[v].AddPlane(n, d, 1.0);
        }
        for (const auto& [a, b] : edges) Push(a, b);
    }

    void Run(std::size_t budget) {
        while (m_AliveFaces > budget && !m_Heap.empty()) {
            // Stale entries pile up (every collapse outdates a dozen): now and then the heap keeps only live ones.
            if (m_Heap.size() > 8 * m_AliveFaces) {
                std::erase_if(m_Heap, [&](const Candidate& c) { return m_Stamp[c.u] != c.stampU || m_Stamp[c.v] != c.stampV; });
                std::make_heap(m_Heap.begin(), m_Heap.end());
            }
            std::pop_heap(m_Heap.begin(), m_Heap.end());
            const Candidate c = m_Heap.back();
            m_Heap.pop_back();
            if (m_Stamp[c.u] != c.stampU || m_Stamp[c.v] != c.stampV) continue;  // the edge changed since
            // A refused edge waits until something next to it changes.
            if (!Collapse(c.u, c.v, Placement(c.u, c.v).second)) m_Refused[c.u].push_back(c.v);
        }
    }

    TriangleMesh Result() const {
        TriangleMesh out;
        std::vector<std::int64_t> index(m_Points.size(), -1);
        for (std::uint32_t f = 0; f < m_Faces.size(); ++f) {
            if (!m_FaceAlive[f]) continue;
            for (std::uint32_t v : m_Faces[f]) {
                if (index[v] < 0) {
                    index[v] = static_cast<std::int64_t>(out.positions.size());
                    const Point& p = m_Points[v];
                    out.positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
                }
                out.indices.push_back(static_cast<std::uint32_t>(index[v]));
            }
        }
        return out;
    }

private:
    Point Normal(std::uint32_t f) const {
        const auto& face = m_Faces[f];
        return Cross(m_Points[face[1]] - m_Points[face[0]], m_Points[face[2]] - m_Points[face[0]]);
    }

    // The vertices around v, in increasing order (a ring is a dozen or so: insertion beats a sort).
    void Neighbours(std::uint32_t v, std::vector<std::uint32_t>& out) const {
        out.clear();
        for (std::uint32_t f : m_Around[v])
            for (std::uint32_t w : m_Faces[f]) {
                if (w == v) continue;
                auto at = std::lower_bound(out.begin(), out.end(), w);
                if (at == out.end() || *at != w) out.insert(at, w);
            }
    }

    // Where u and v would go, and what that costs.
    std::pair<double, Point> Placement(std::uint32_t u, std::uint32_t v) const {
        const Quadric q = m_Quadrics[u] + m_Quadrics[v];
        const Point a = m_Points[u], b = m_Points[v];
        const Point middle = (a + b) * 0.5;
        const double length = Length(b - a);
        Point best = middle;
        double cost = q.Error(middle);
        Point solved;
        // The form's minimum, unless it lies far off the edge (a flat or folded neighbourhood).
        if (q.Minimum(solved) && Length(solved - middle) < length) {
            best = solved;
            cost = q.Error(solved);
        }
        for (const Point& end : {a, b}) {
            const double error = q.Error(end);
            if (error < cost) {
                cost = error;
                best = end;
            }
        }
        // A little weight on length keeps flat parts from turning into slivers; a change of colour along the edge
        // weighs as if the surface moved by a good part of the edge.
        double penalty = 0.01;
        if (!m_Colors.empty()) penalty += 0.5 * std::min(1.0, static_cast<double>((m_Colors[u] - m_Colors[v]).sqrMagnitude()) * 20.0);
        return {std::max(cost, 0.0) + penalty * length * length, best};
    }

    void Push(std::uint32_t u, std::uint32_t v) {
        if (m_Locked[u] || m_Locked[v]) return;
        if (u > v) std::swap(u, v);
        m_Heap.push_back({static_cast<float>(Placement(u, v).first), u, v, m_Stamp[u], m_Stamp[v]});
        std::push_heap(m_Heap.begin(), m_Heap.end());
    }

    // Whether moving u and v to `place` keeps every face around them facing the way their neighbourhood faces
    // (slivers of the meshing have no direction of their own worth keeping) and not folded over.
    bool Keeps(std::uint32_t u, std::uint32_t v, Point place) const {
        Point around;
        for (std::uint32_t end : {u, v})
            for (std::uint32_t f : m_Around[end]) around = around + Normal(f);
        const double aroundLength = Length(around);
        for (std::uint32_t end : {u, v})
            for (std::uint32_t f : m_Around[end]) {
                const auto& face = m_Faces[f];
                const bool hasU = std::find(face.begin(), face.end(), u) != face.end();
                const bool hasV = std::find(face.begin(), face.end(), v) != face.end();
                if (hasU && hasV) continue;
                std::array<Point, 3> moved;
                for (std::size_t i = 0; i < 3; ++i) moved[i] = (face[i] == u || face[i] == v) ? place : m_Points[face[i]];
                const Point before = Normal(f);
                const Point after = Cross(moved[1] - moved[0], moved[2] - moved[0]);
                const double lb = Length(before), la = Length(after);
                if (la < 1e-14) return false;
                if (Dot(after, around) < 0.2 * la * aroundLength) return false;
                // A face with a shape of its own may not turn over.
                const double thinBefore = lb / LongestSquared(m_Points[face[0]], m_Points[face[1]], m_Points[face[2]]);
                if (thinBefore > 0.1 && Dot(before, after) < 0) return false;
            }
        return true;
    }

    bool Collapse(std::uint32_t u, std::uint32_t v, Point target) {
        // The link condition: u and v may share no neighbour but the far corners of the two faces on their edge,
        // or the collapse would pinch the surface.
        std::vector<std::uint32_t>& nu = m_ScratchU;
        std::vector<std::uint32_t>& nv = m_ScratchV;
        std::vector<std::uint32_t>& shared = m_ScratchShared;
        std::vector<std::uint32_t>& corners = m_ScratchCorners;
        shared.clear();
        corners.clear();
        Neighbours(u, nu);
        Neighbours(v, nv);
        std::set_intersection(nu.begin(), nu.end(), nv.begin(), nv.end(), std::back_inserter(shared));
        for (std::uint32_t f : m_Around[u]) {
            const auto& face = m_Faces[f];
            if (std::find(face.begin(), face.end(), v) == face.end()) continue;
            for (std::uint32_t w : face)
                if (w != u && w != v) corners.push_back(w);
        }
        std::sort(corners.begin(), corners.end());
        if (corners.size() != 2 || shared != corners) return false;
        // A tetrahedron is as far as a closed surface goes.
        if (nu.size() <= 3 && nv.size() <= 3) return false;

        // The best place first; when moving there would fold or thin a face, the edge's middle or either end.
        const Point places[4] = {target, (m_Points[u] + m_Points[v]) * 0.5, m_Points[u], m_Points[v]};
        bool placed = false;
        for (const Point& place : places)
            if (Keeps(u, v, place)) {
                target = place;
                placed = true;
                break;
            }
        if (!placed) return false;

        for (std::uint32_t f : m_Around[v]) {
            auto& face = m_Faces[f];
            if (std::find(face.begin(), face.end(), u) != face.end()) {
                if (m_FaceAlive[f]) {
                    m_FaceAlive[f] = 0;
                    --m_AliveFaces;
                }
                continue;
            }
            for (std::uint32_t& w : face)
                if (w == v) w = u;
            m_Around[u].push_back(f);
        }
        m_Around[v].clear();
        auto& around = m_Around[u];
        around.erase(std::remove_if(around.begin(), around.end(), [&](std::uint32_t f) { return !m_FaceAlive[f]; }), around.end());
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
        // The far corners lost a face each.
        for (std::uint32_t w : corners) {
            auto& list = m_Around[w];
            list.erase(std::remove_if(list.begin(), list.end(), [&](std::uint32_t f) { return !m_FaceAlive[f]; }), list.end());
        }
        if (!m_Colors.empty() && Dot(target - m_Points[v], target - m_Points[v]) < Dot(target - m_Points[u], target - m_Points[u]))
            m_Colors[u] = m_Colors[v];
        m_Points[u] = target;
        m_Quadrics[u] = m_Quadrics[u] + m_Quadrics[v];
        ++m_Stamp[u];
        ++m_Stamp[v];
        m_Locked[v] = 1;  // gone
        // The edges at u are weighed again for their new cost, and those refused next to the change, which may be
        // allowed now.
        std::vector<std::uint32_t>& ring = m_ScratchU;
        Neighbours(u, ring);
        for (std::uint32_t w : ring) Push(u, w);
        ring.push_back(u);
        for (std::uint32_t w : ring) {
            std::vector<std::uint32_t> refused;
            refused.swap(m_Refused[w]);
            for (std::uint32_t x : refused)
                if (!m_Around[x].empty() && x != w) Push(w, x);
        }
        return true;
    }

    std::vector<Point> m_Points;
    std::vector<Vector3> m_Colors;  // empty: colours do not count
    std::vector<std::array<std::uint32_t, 3>> m_Faces;
    std::vector<char> m_FaceAlive;
    std::vector<std::vector<std::uint32_t>> m_Around;
    std::vector<std::uint32_t> m_Stamp;
    std::vector<std::vector<std::uint32_t>> m_Refused;  // per vertex: the other ends of its edges refused so far
    std::vector<char> m_Locked;
    std::vector<Quadric> m_Quadrics;
    std::vector<Candidate> m_Heap;  // a heap by std::push_heap and std::pop_heap
    std::vector<std::uint32_t> m_ScratchU, m_ScratchV, m_ScratchShared, m_ScratchCorners;  // reused by every collapse
    std::size_t m_AliveFaces = 0;
};

}  // namespace

TriangleMesh Decimate(const TriangleMesh& mesh, std::size_t triangleBudget, const std::vector<Vector3>* colors) {
    if (mesh.triangleCount() <= triangleBudget) return mesh;
    Collapser collapser(mesh, colors);
    collapser.Run(triangleBudget);
    return collapser.Result();
}

}  // namespace modelgen
