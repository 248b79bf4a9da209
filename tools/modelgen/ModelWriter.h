// A model as modelgen describes it — nodes with box and cylinder parts, an optional skin, keyed clips — and
// its writing as a glTF 2.0 binary through tinygltf. Authored in the game's frame (left-handed, y up, z
// forward); the writer mirrors x into glTF's right-handed frame.
#pragma once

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
    float r, g, b;
    float metallic = 0.2f;
    float roughness = 0.6f;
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
};

// Keys of one node: offsets from its rest pose (position added, rotation Euler degrees applied after it).
struct Key {
    float time;
    Vector3 offset;
    Vector3 euler;
};
struct Track {
    std::string node;
    std::vector<Key> keys;
};
struct ClipSpec {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<Track> tracks;
};

struct ModelSpec {
    std::string name;
    std::vector<MaterialSpec> materials;
    std::vector<NodeSpec> nodes;
    // Skinned: the parts of `skinnedMesh` hang on the bones named here, which move them.
    std::string skinnedMesh;
    std::vector<std::string> bones;
    std::vector<ClipSpec> clips;
    std::string controller;  // asset path of the animator controller, written into the scene's extras
};

// Writes the model as a .glb; false with the reason in `why`.
bool WriteModel(const ModelSpec& model, const std::string& file, std::string& why);

}  // namespace modelgen
