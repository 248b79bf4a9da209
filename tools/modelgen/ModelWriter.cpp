/*
 * Turns a ModelSpec into one binary glTF file, building the whole model in memory and touching the
 * disk only as the last step. Materials come first, then nodes, meshes with their optional shared
 * skin, clips and the scene. All numeric data goes into buffer 0 through AddView, and the accessor
 * helpers describe it. Geometry and poses stay in the engine's left-handed frame while they are
 * worked out and are mirrored as they are stored. Node numbers are positions in spec.nodes, and
 * meshes, skins, clips and scene roots all rely on that.
 */
#include "ModelWriter.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <map>

namespace modelgen {
namespace {

using engine::Matrix4x4;

// Recorded in each clip's extras for the reader. Key, event and clip times are written as given
// and are not scaled by it.
constexpr float kFrameRate = 30;

// glTF is right-handed: mirror x (points, directions, rotations and matrices alike).
Vector3 Mirror(Vector3 v) { return {-v.x, v.y, v.z}; }
// A reflection in x keeps the part of the rotation about x and reverses the parts about y and z. A
// quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), a quarter turn the
// other way.
Quaternion Mirror(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }
// Gives S·m·S, where S negates x. An entry changes sign when just one of its row and column is 0;
// entry (0, 0) is negated twice and so stays. Since S is its own inverse, mirroring an inverse
// equals inverting a mirrored matrix.
Matrix4x4 Mirror(const Matrix4x4& m) {
    Matrix4x4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if ((row == 0) != (column == 0)) r(row, column) = -m(row, column);
    return r;
}

// A vertex still in the engine's frame. The mirroring in x and the turning over of v happen in
// addPrimitive, so code that fills these must not do either beforehand.
struct Vertex {
    Vector3 position, normal;
    float u, v;
};

// The 24 vertices and 12 triangles of a box, or a 12-sided cylinder along z; winding for our frame.
void AddShape(const Part& part, const Matrix4x4& place, std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    // Places one corner and returns its number within the whole vertices vector. Because the
    // vector may already hold other parts, a second box starts at 24, not 0, and its triangles
    // still find their own corners.
    auto push = [&](Vector3 p, Vector3 n, float u, float v) {
        vertices.push_back({place.MultiplyPoint3x4(p), place.MultiplyVector(n).normalized(), u, v});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    };
    // Half extents, so corners lie at center ± h along each axis, before place is applied.
    const Vector3 h = part.size * 0.5f;
    const Vector3 c = part.center;
    // Each face gets four corners of its own, because neighbouring faces need different normals at
    // the same point to keep the edges hard.
    if (part.shape == Part::Shape::Box) {
        const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vector3& n : normals) {
            // Two axes across the face; b = n × a.
            Vector3 a = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            // Example with half extents (1, 2, 3) and n = +y: a = (1, 0, 0) and b = (0, 0, -1), so
            // ea = (1, 0, 0), eb = (0, 0, -3), and i0 lies at c + (-1, 2, 3). The sign of b
            // matters: with a and b ordered this way, a × b points along n, which fixes the
            // winding below.
            Vector3 b = Vector3::Cross(n, a);
            Vector3 center = c + Vector3(n.x * h.x, n.y * h.y, n.z * h.z);
            Vector3 ea(a.x * h.x, a.y * h.y, a.z * h.z), eb(b.x * h.x, b.y * h.y, b.z * h.z);
            std::uint32_t i0 = push(center - ea - eb, n, 0, 0), i1 = push(center + ea - eb, n, 1, 0);
            std::uint32_t i2 = push(center + ea + eb, n, 1, 1), i3 = push(center - ea + eb, n, 0, 1);
            // Clockwise seen from outside: front faces of a left-handed frame.
            indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
        }
        return;
    }
    // Each side adds 10 vertices and 4 triangles: a quad and one wedge of each cap, so 120
    // vertices and 48 triangles in all.
    constexpr int kSides = 12;
    const float pi = 3.14159265f;
    for (int s = 0; s < kSides; ++s) {
        // The last side ends at a full turn instead of reusing angle 0. Its position meets the
        // first side again, within float rounding, while its u runs from 11/12 up to 1 and not
        // back to 0.
        float a0 = 2 * pi * s / kSides, a1 = 2 * pi * (s + 1) / kSides;
        Vector3 d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
        Vector3 p0 = c + Vector3(d0.x * h.x, d0.y * h.y, -h.z), p1 = c + Vector3(d1.x * h.x, d1.y * h.y, -h.z);
        Vector3 q0 = p0 + Vector3(0, 0, part.size.z), q1 = p1 + Vector3(0, 0, part.size.z);
        float u0 = static_cast<float>(s) / kSides, u1 = static_cast<float>(s + 1) / kSides;
        // The normals point outward along the radius at each edge, so neighbouring sides agree
        // there and the wall shades as round. The caps repeat the same rim points because they
        // need normals along z.
        std::uint32_t i0 = push(p0, d0, u0, 0), i1 = push(p1, d1, u1, 0), i2 = push(q1, d1, u1, 1), i3 = push(q0, d0, u0, 1);
        indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
        // Caps.
        std::uint32_t back = push(c - Vector3(0, 0, h.z), {0, 0, -1}, 0.5f, 0.5f);
        std::uint32_t b0 = push(p0, {0, 0, -1}, 0, 0), b1 = push(p1, {0, 0, -1}, 1, 0);
        // The back cap is seen from -z, so its rim runs b1 to b0, opposite to the front cap, to
        // keep both facing outward.
        indices.insert(indices.end(), {back, b1, b0});
        std::uint32_t front = push(c + Vector3(0, 0, h.z), {0, 0, 1}, 0.5f, 0.5f);
        std::uint32_t f0 = push(q0, {0, 0, 1}, 0, 0), f1 = push(q1, {0, 0, 1}, 1, 0);
        indices.insert(indices.end(), {front, f0, f1});
    }
}

// Appends raw bytes to the one buffer, 4-byte aligned, and returns a view of them.
int AddView(tinygltf::Model& model, const void* data, std::size_t bytes, int target) {
    // The buffer must exist before the first call. Padding goes in ahead of the new view and is
    // not part of its length: at 13 bytes, three zeros are added and the view starts at 16. glTF
    // needs this because float and 32-bit data must start on a multiple of 4.
    auto& buffer = model.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    // Callers pass 0 for data that is neither vertices nor indices, such as key times and bind
    // matrices; tinygltf then leaves the target out of the file.
    view.target = target;
    const auto* begin = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), begin, begin + bytes);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

int AddAccessor(tinygltf::Model& model, const std::vector<float>& values, int type, int target, bool bounds = false) {
    // The tinygltf constants for VEC2, VEC3 and VEC4 equal their component counts, so they serve
    // directly. SCALAR and MAT4 do not and need their own cases.
    const int components = type == TINYGLTF_TYPE_SCALAR ? 1 : type == TINYGLTF_TYPE_MAT4 ? 16 : type;
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(model, values.data(), values.size() * sizeof(float), target);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = type;
    accessor.count = values.size() / static_cast<std::size_t>(components);
    // glTF requires min and max for POSITION and for animation key times, so those callers ask for
    // bounds. An empty list gets none, as the starting values would otherwise be written.
    if (bounds && accessor.count > 0) {
        accessor.minValues.assign(static_cast<std::size_t>(components), 1e30);
        accessor.maxValues.assign(static_cast<std::size_t>(components), -1e30);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Values are interleaved, so the remainder picks the component. For two VEC3 values 1
            // 2 3 4 5 6, index 4 gives component 1, and the result is min (1, 2, 3) and max (4, 5,
            // 6).
            auto c = i % static_cast<std::size_t>(components);
            accessor.minValues[c] = std::min(accessor.minValues[c], static_cast<double>(values[i]));
            accessor.maxValues[c] = std::max(accessor.maxValues[c], static_cast<double>(values[i]));
        }
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

template <class T>
int AddIntegerAccessor(tinygltf::Model& model, const std::vector<T>& values, int type, int componentType, int target) {
    // Handles scalars and vectors only; a matrix type would be taken as its own constant and give
    // a wrong count. componentType must match the size of T, since the bytes are copied unchanged.
    const int components = type == TINYGLTF_TYPE_SCALAR ? 1 : type;
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(model, values.data(), values.size() * sizeof(T), target);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = values.size() / static_cast<std::size_t>(components);
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

}  // namespace

// Returns false with the reason in why as soon as something does not fit. Those checks all come
// before the write, so a rejected spec leaves an existing file as it was. On success why is not
// changed.
bool WriteModel(const ModelSpec& spec, const std::string& file, std::string& why) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "Tarrow modelgen";
    // AddView appends to buffer 0, so it has to be here before any accessor is made.
    model.buffers.emplace_back();

    for (const MaterialSpec& m : spec.materials) {
        tinygltf::Material material;
        material.name = m.name;
        material.pbrMetallicRoughness.baseColorFactor = {m.r, m.g, m.b, 1.0};
        material.pbrMetallicRoughness.metallicFactor = m.metallic;
        material.pbrMetallicRoughness.roughnessFactor = m.roughness;
        // Plain materials carry no extras. The shader name is no part of core glTF and travels
        // there for a reader that knows it.
        if (!m.shader.empty()) {
            tinygltf::Value::Object extras;
            extras["shader"] = tinygltf::Value(m.shader);
            if (m.shader == "Dissolve") {
                // Whole until the game raises it.
                tinygltf::Value::Object floats;
                floats["_DissolveAmount"] = tinygltf::Value(0.08);
                extras["floats"] = tinygltf::Value(floats);
            }
            material.extras = tinygltf::Value(extras);
        }
        model.materials.push_back(material);
    }

    // Nodes, and each node's rest matrix in the model's space (for skins).
    std::map<std::string, int> index;
    // Kept unmirrored, in the engine's frame. It serves both to place the parts of skinned nodes
    // and to derive the inverse bind matrices, so the two agree about the rest pose.
    std::vector<Matrix4x4> world(spec.nodes.size());
    for (const NodeSpec& n : spec.nodes) {
        tinygltf::Node node;
        node.name = n.name;
        Vector3 p = Mirror(n.position);
        Quaternion q = Mirror(Quaternion::Euler(n.euler));
        // A missing translation or rotation means none in glTF, so zero values can be left out.
        // Mirroring may turn 0 into -0, which still compares equal to 0.
        if (p.x != 0 || p.y != 0 || p.z != 0) node.translation = {p.x, p.y, p.z};
        if (n.euler.x != 0 || n.euler.y != 0 || n.euler.z != 0) node.rotation = {q.x, q.y, q.z, q.w};
        const int i = static_cast<int>(model.nodes.size());
        // Names are the only links between nodes, bones and tracks. If a name occurs twice, later
        // lookups find the last node made with it.
        index[n.name] = i;
        Matrix4x4 local = Matrix4x4::TRS(n.position, Quaternion::Euler(n.euler), {1, 1, 1});
        if (n.parent.empty()) {
            world[static_cast<std::size_t>(i)] = local;
        } else {
            // Parents must come earlier in the list, because the child's world matrix is built
            // from the parent's finished one in this single pass.
            auto parent = index.find(n.parent);
            if (parent == index.end()) {
                why = "node \"" + n.name + "\" names parent \"" + n.parent + "\" before it is made";
                return false;
            }
            model.nodes[static_cast<std::size_t>(parent->second)].children.push_back(i);
            world[static_cast<std::size_t>(i)] = world[static_cast<std::size_t>(parent->second)] * local;
        }
        model.nodes.push_back(node);
    }

    // The one skin every skinned node shares: its joints and their inverse bind matrices.
    int skinIndex = -1;
    // Built on first use, so a model without skinned nodes gets no skin. Returns -1 with why set
    // on failure, and the caller then gives up.
    auto skinOf = [&]() -> int {
        if (skinIndex >= 0) return skinIndex;
        tinygltf::Skin skin;
        skin.name = spec.name;
        std::vector<float> inverse;
        for (const std::string& bone : spec.bones) {
            auto found = index.find(bone);
            if (found == index.end()) {
                why = "bone \"" + bone + "\" is not a node";
                return -1;
            }
            // Joints keep the order of spec.bones, since JOINTS_0 stores positions in that list
            // and not node numbers.
            skin.joints.push_back(found->second);
            Matrix4x4 ibm = Mirror(world[static_cast<std::size_t>(found->second)].inverse());
            // The 16 floats are copied as they lie in memory. glTF reads matrices column by
            // column, so this depends on Matrix4x4 storing them in that order.
            inverse.insert(inverse.end(), ibm.m, ibm.m + 16);
        }
        if (skin.joints.empty()) {
            why = "a skinned mesh with no bones";
            return -1;
        }
        skin.skeleton = skin.joints.front();
        skin.inverseBindMatrices = AddAccessor(model, inverse, TINYGLTF_TYPE_MAT4, 0);
        model.skins.push_back(skin);
        skinIndex = static_cast<int>(model.skins.size() - 1);
        return skinIndex;
    };

    // Meshes: one per node with parts or meshes; one primitive per material of its parts, then one per ready mesh.
    for (std::size_t n = 0; n < spec.nodes.size(); ++n) {
        const NodeSpec& node = spec.nodes[n];
        if (node.parts.empty() && node.meshes.empty()) continue;
        const bool skinned = node.name == spec.skinnedMesh || node.skinned;
        tinygltf::Mesh mesh;
        mesh.name = node.name;
        // Writes one primitive into the current mesh and is the one place where vertices leave the
        // engine's frame. The indices come by value because their order is changed below, and the
        // caller's spec must stay as it is.
        auto addPrimitive = [&](const std::vector<Vertex>& vertices, std::vector<std::uint32_t> indices,
                                const std::vector<std::array<std::uint8_t, 4>>& joints,
                                const std::vector<std::array<float, 4>>& boneWeights, const std::vector<std::array<float, 4>>& colors,
                                int material) {
            std::vector<float> positions, normals, uvs, weights, colorValues;
            std::vector<std::uint8_t> jointValues;
            for (const Vertex& v : vertices) {
                Vector3 p = Mirror(v.position), nn = Mirror(v.normal);
                positions.insert(positions.end(), {p.x, p.y, p.z});
                normals.insert(normals.end(), {nn.x, nn.y, nn.z});
                // glTF counts v from the top of the image and the vertices here count it from the
                // bottom, so v = 0 becomes 1.
                uvs.insert(uvs.end(), {v.u, 1.0f - v.v});
            }
            for (const auto& j : joints) jointValues.insert(jointValues.end(), j.begin(), j.end());
            for (const auto& w : boneWeights) weights.insert(weights.end(), w.begin(), w.end());
            for (const auto& c : colors) colorValues.insert(colorValues.end(), c.begin(), c.end());
            // Mirroring turns the winding.
            for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
            tinygltf::Primitive primitive;
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            primitive.material = material;
            primitive.attributes["POSITION"] = AddAccessor(model, positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
            primitive.attributes["NORMAL"] = AddAccessor(model, normals, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
            primitive.attributes["TEXCOORD_0"] = AddAccessor(model, uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
            if (!colorValues.empty())
                primitive.attributes["COLOR_0"] = AddAccessor(model, colorValues, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
            // Joints and weights are dropped for nodes without a skin. The part loop below fills
            // them in either case.
            if (skinned) {
                primitive.attributes["JOINTS_0"] = AddIntegerAccessor(model, jointValues, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                                      TINYGLTF_TARGET_ARRAY_BUFFER);
                primitive.attributes["WEIGHTS_0"] = AddAccessor(model, weights, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
            }
            primitive.indices = AddIntegerAccessor(model, indices, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                                   TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            mesh.primitives.push_back(primitive);
        };

        // Parts sharing a material are merged into one primitive, which saves draw calls. The map
        // also puts primitives in order of material number, whatever the order of the parts.
        std::map<int, std::vector<const Part*>> byMaterial;
        for (const Part& part : node.parts) byMaterial[part.material].push_back(&part);
        for (auto& [material, parts] : byMaterial) {
            std::vector<Vertex> vertices;
            std::vector<std::uint32_t> indices;
            std::vector<std::array<std::uint8_t, 4>> joints;
            for (const Part* part : parts) {
                Matrix4x4 place = Matrix4x4::identity();
                int bone = 0;
                // A skinned part is described relative to its bone. Its vertices are moved to
                // where the bone rests in model space, and the inverse bind matrix later takes
                // them back into bone space. Unskinned parts stay in the node's own space. A bone
                // name not in the list leaves the part on bone 0.
                if (skinned) {
                    for (std::size_t b = 0; b < spec.bones.size(); ++b)
                        if (spec.bones[b] == part->bone) bone = static_cast<int>(b);
                    place = world[static_cast<std::size_t>(index.at(spec.bones[static_cast<std::size_t>(bone)]))];
                }
                std::size_t before = vertices.size();
                AddShape(*part, place, vertices, indices);
                // AddShape does not report how many vertices it added, so the range from before to
                // the new end is given this part's bone.
                for (std::size_t v = before; v < vertices.size(); ++v) joints.push_back({static_cast<std::uint8_t>(bone), 0, 0, 0});
            }
            // Full weight on the first joint makes each part follow its bone rigidly.
            std::vector<std::array<float, 4>> weights(vertices.size(), {1.0f, 0.0f, 0.0f, 0.0f});
            addPrimitive(vertices, std::move(indices), joints, weights, {}, material);
        }
        for (const MeshData& data : node.meshes) {
            const std::size_t count = data.positions.size();
            // Colors may be absent, but if given there must be one per vertex. Joints and weights
            // are checked only when the node is skinned, as they are not written otherwise.
            if (data.normals.size() != count || data.uvs.size() != count || (!data.colors.empty() && data.colors.size() != count) ||
                (skinned && (data.joints.size() != count || data.weights.size() != count))) {
                why = "mesh of node \"" + node.name + "\" has attributes of different lengths";
                return false;
            }
            for (std::uint32_t i : data.indices)
                if (i >= count) {
                    why = "mesh of node \"" + node.name + "\" names vertex " + std::to_string(i) + " of " + std::to_string(count);
                    return false;
                }
            std::vector<Vertex> vertices(count);
            // Ready vertices are taken without a placement, so for a skinned node they must
            // already be in model space at rest, where the inverse bind matrices expect them.
            for (std::size_t i = 0; i < count; ++i) vertices[i] = {data.positions[i], data.normals[i], data.uvs[i][0], data.uvs[i][1]};
            addPrimitive(vertices, data.indices, data.joints, data.weights, data.colors, data.material);
        }
        model.meshes.push_back(mesh);
        // Nodes without geometry are skipped above, so mesh numbers and node numbers drift apart;
        // the mesh number is taken from the list just extended.
        model.nodes[n].mesh = static_cast<int>(model.meshes.size() - 1);
        if (skinned) {
            const int skin = skinOf();
            if (skin < 0) return false;
            model.nodes[n].skin = skin;
        }
    }

    // Clips: each track keys translation and rotation of its node as absolute local values.
    for (const ClipSpec& clip : spec.clips) {
        tinygltf::Animation animation;
        animation.name = clip.name;
        tinygltf::Value::Object extras;
        extras["loop"] = tinygltf::Value(clip.loop);
        extras["frameRate"] = tinygltf::Value(static_cast<double>(kFrameRate));
        extras["length"] = tinygltf::Value(static_cast<double>(clip.length));
        if (!clip.events.empty()) {
            tinygltf::Value::Array events;
            for (const EventSpec& event : clip.events) {
                tinygltf::Value::Object e;
                e["time"] = tinygltf::Value(static_cast<double>(event.time));
                e["function"] = tinygltf::Value(event.function);
                if (!event.argument.empty()) e["argument"] = tinygltf::Value(event.argument);
                events.push_back(tinygltf::Value(e));
            }
            extras["events"] = tinygltf::Value(events);
        }
        animation.extras = tinygltf::Value(extras);
        for (const Track& track : clip.tracks) {
            auto found = index.find(track.node);
            if (found == index.end()) {
                why = "clip \"" + clip.name + "\" moves \"" + track.node + "\", which is not a node";
                return false;
            }
            const NodeSpec& rest = spec.nodes[static_cast<std::size_t>(found->second)];
            std::vector<float> times, translations, rotations, scales;
            bool scaled = false;
            for (const Key& key : track.keys) {
                times.push_back(key.time);
                // Keys are offsets from the rest pose, while glTF channels replace the node's
                // values, so the rest pose is added in. With rest x = 2 and offset x = 0.5, the
                // stored x is -2.5. A key of all zeros gives the rest pose itself.
                Vector3 p = Mirror(rest.position + key.offset);
                // The rest rotation stands on the left, so the key turns the node about its own
                // resting axes.
                Quaternion q = Mirror(Quaternion::Euler(rest.euler) * Quaternion::Euler(key.euler));
                translations.insert(translations.end(), {p.x, p.y, p.z});
                rotations.insert(rotations.end(), {q.x, q.y, q.z, q.w});
                scales.insert(scales.end(), {key.scale, key.scale, key.scale});
                scaled = scaled || key.scale != 1;
            }
            // One accessor of key times serves all the channels of a track, so each output list
            // must hold one entry per key.
            int input = AddAccessor(model, times, TINYGLTF_TYPE_SCALAR, 0, true);
            const char* paths[3] = {"translation", "rotation", "scale"};
            // Nodes rest at scale 1, so a track whose keys all have scale 1 needs no scale
            // channel. One key of 1.2 is enough to write scale for the whole track.
            for (int property = 0; property < (scaled ? 3 : 2); ++property) {
                tinygltf::AnimationSampler sampler;
                sampler.input = input;
                sampler.output = AddAccessor(model, property == 0 ? translations : property == 1 ? rotations : scales,
                                             property == 1 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, 0);
                sampler.interpolation = "LINEAR";
                animation.samplers.push_back(sampler);
                tinygltf::AnimationChannel channel;
                // Samplers are numbered within their own animation, not across the model.
                channel.sampler = static_cast<int>(animation.samplers.size() - 1);
                channel.target_node = found->second;
                channel.target_path = paths[property];
                animation.channels.push_back(channel);
            }
        }
        model.animations.push_back(animation);
    }

    tinygltf::Scene scene;
    scene.name = spec.name;
    // Only nodes without a parent are listed; the others are reached through their parent's
    // children, and glTF does not allow them as scene roots.
    for (std::size_t n = 0; n < spec.nodes.size(); ++n)
        if (spec.nodes[n].parent.empty()) scene.nodes.push_back(static_cast<int>(n));
    if (!spec.controller.empty()) {
        tinygltf::Value::Object extras;
        extras["controller"] = tinygltf::Value(spec.controller);
        scene.extras = tinygltf::Value(extras);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    // The flags are, in order: embed images, embed buffers, no pretty printing, binary output. The
    // result is a single .glb style file with the buffer inside, whatever extension the name has.
    if (!writer.WriteGltfSceneToFile(&model, file, true, true, false, true)) {
        why = "tinygltf could not write " + file;
        return false;
    }
    return true;
}

}  // namespace modelgen
