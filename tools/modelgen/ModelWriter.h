// A model as modelgen describes it — nodes with box and cylinder parts or ready meshes, an optional skin, keyed
// clips with events — and its writing as a glTF 2.0 binary through tinygltf. Authored in the game's frame (left-handed, y up, z
// forward); the writer mirrors x into glTF's right-handed frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace modelgen {

using engine::Quaternion;
using engine::Vector3;

struct MaterialSpec {
    std::string name;
    float r = 1, g = 1, b = 1;
    float metallic = 0.2f;
    float roughness = 0.6f;
    std::string shader;  // empty: the importer's default ("Standard"); "Dissolve" for bodies that burn away

    MaterialSpec() = default;
    MaterialSpec(std::string name_, float r_, float g_, float b_, float metallic_ = 0.2f, float roughness_ = 0.6f,
                 std::string shader_ = {})
        : name(std::move(name_)), r(r_), g(g_), b(b_), metallic(metallic_), roughness(roughness_), shader(std::move(shader_)) {}
};

// A ready triangle mesh (the organic tools make these), in its node's space or, skinned, in the model's.
struct MeshData {
    std::vector<Vector3> positions, normals;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<float, 4>> colors;  // empty: none
    std::vector<std::array<std::uint8_t, 4>> joints;  // skinned: indices into ModelSpec::bones
    std::vector<std::array<float, 4>> weights;
    std::vector<std::uint32_t> indices;  // clockwise seen from outside
    int material = 0;
};

// A solid placed in its node's space. Skinned parts hang on a bone instead (weight 1).
struct Part {
    enum class Shape { Box, Cylinder } shape = Shape::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};  // a cylinder's axis is z: size.x is its diameter, size.z its length
    int material = 0;
    std::string bone;  // skinned meshes: the bone that carries the part
};

struct NodeSpec {
    std::string name;
    std::string parent;  // empty: a root of the scene
    Vector3 position;
    Vector3 euler;  // degrees
    std::vector<Part> parts;
    std::vector<MeshData> meshes;
    bool skinned = false;  // its meshes' vertices are in the model's space and move with ModelSpec::bones

    NodeSpec() = default;
    NodeSpec(std::string name_, std::string parent_, Vector3 position_ = {}, Vector3 euler_ = {}, std::vector<Part> parts_ = {})
        : name(std::move(name_)), parent(std::move(parent_)), position(position_), euler(euler_), parts(std::move(parts_)) {}
};

// Keys of one node: offsets from its rest pose (position added, rotation Euler degrees applied after it).
struct Key {
    float time = 0;
    Vector3 offset;
    Vector3 euler;
    float scale = 1;  // of the node's rest size; a track with any other value keys its scale too

    Key() = default;
    Key(float time_, Vector3 offset_ = {}, Vector3 euler_ = {}, float scale_ = 1) : time(time_), offset(offset_), euler(euler_), scale(scale_) {}
};
struct Track {
    std::string node;
    std::vector<Key> keys;
};
// An operation the clip calls on the animated object's behaviours when playback passes its time.
struct EventSpec {
    float time;
    std::string function;
    std::string argument;  // empty: none
};
struct ClipSpec {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<EventSpec> events;

    ClipSpec() = default;
    ClipSpec(std::string name_, float length_, bool loop_, std::vector<Track> tracks_, std::vector<EventSpec> events_ = {})
        : name(std::move(name_)), length(length_), loop(loop_), tracks(std::move(tracks_)), events(std::move(events_)) {}
};

struct ModelSpec {
    std::string name;
    std::vector<MaterialSpec> materials;
    std::vector<NodeSpec> nodes;
    // Skinned: the parts of `skinnedMesh` hang on the bones named here, which move them; so do the meshes of
    // every node marked `skinned`, which share the one skin.
    std::string skinnedMesh;
    std::vector<std::string> bones;
    std::vector<ClipSpec> clips;
    std::string controller;  // asset path of the animator controller, written into the scene's extras
};

// Writes the model as a .glb; false with the reason in `why`.
bool WriteModel(const ModelSpec& model, const std::string& file, std::string& why);

}  // namespace modelgen
