// Private to engine/model: reading a glTF file's parts, each checked as it is read (a fault throws Malformed,
// caught once at the top of the import, so that nothing half-made is kept). Only the module's .cpp files include this.
#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/GameObject.h"
#include "engine/geometry/Geometry.h"
#include "engine/model/GltfImport.h"
#include "engine/render/Render.h"

namespace engine::gltf {

// Points and rotations mirror as the public header says; matrices as below.
using engine::MirrorX;

// A fault in the file: caught once at the top, so that nothing half-made is kept.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] inline void Fail(const std::string& what) { throw Malformed(what); }

// The model's bytes parsed, its external buffers read from the asset folder (`folder`: the model's folder
// there). False, with the reason in `why`, when the file cannot be read.
bool ParseModel(std::string_view bytes, const std::string& folder, tinygltf::Model& model, std::string& why);

// ---- accessors -----------------------------------------------------------------------------------------------

inline int ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// An accessor checked to lie inside its buffer view and buffer: every element can be read.
struct View {
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int components = 0;
    int componentType = 0;
    bool normalized = false;

    // Component c of element i, as a float; integers are scaled to [0, 1] / [-1, 1] when `unit`.
    float Get(std::size_t i, int c, bool unit) const {
        const unsigned char* at = data + i * stride + static_cast<std::size_t>(c) * static_cast<std::size_t>(ComponentSize(componentType));
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, at, 4);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return unit ? *at / 255.0f : static_cast<float>(*at);
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<signed char>(*at);
                return unit ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, at, 2);
                return unit ? v / 65535.0f : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, at, 2);
                return unit ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, at, 4);
                return static_cast<float>(v);
            }
            default: return 0;
        }
    }
    std::uint32_t Index(std::size_t i) const {
        const unsigned char* at = data + i * stride;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *at;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, at, 2);
                return v;
            }
            default: {
                std::uint32_t v;
                std::memcpy(&v, at, 4);
                return v;
            }
        }
    }
};

class Importer {
public:
    Importer(const tinygltf::Model& model, std::string folder) : m_Model(model), m_Folder(std::move(folder)) {}

    // `types`: the element types allowed; `componentTypes`: the component types allowed.
    View Accessor(int index, std::initializer_list<int> types, std::initializer_list<int> componentTypes,
                  const std::string& use) const;

    template <class T>
    const T& Item(const std::vector<T>& list, int index, const std::string& what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size())
            Fail(what + " index " + std::to_string(index) + " is out of range (the file has " + std::to_string(list.size()) + ")");
        return list[static_cast<std::size_t>(index)];
    }

    const tinygltf::Model& m_Model;
    std::string m_Folder;
};

constexpr std::initializer_list<int> kFloat = {TINYGLTF_COMPONENT_TYPE_FLOAT};
constexpr std::initializer_list<int> kFloatOrUnit = {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
constexpr std::initializer_list<int> kRotationComponents = {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE,
                                                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT,
                                                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
constexpr std::initializer_list<int> kIndexComponents = {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT};

// A matrix in our frame: S·M·S with S = diag(−1, 1, 1, 1), the same change of frame as for points.
Matrix4x4 MirrorX(const Matrix4x4& m);

// ---- extras ------------------------------------------------------------------------------------------------

inline const tinygltf::Value* Member(const tinygltf::Value& value, const char* key) {
    if (!value.IsObject() || !value.Has(key)) return nullptr;
    return &value.Get(key);
}

inline std::string Text(const tinygltf::Value* value) { return value && value->IsString() ? value->Get<std::string>() : std::string(); }

// ---- the parts of the model --------------------------------------------------------------------------------

// One engine mesh per glTF mesh (and skin using it): one submesh per primitive.
struct ImportedMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<int> materials;  // per submesh; -1 for the default material
};

// The index of a primitive's attribute accessor; -1 when it has none by that name.
int AttributeAccessor(const tinygltf::Primitive& primitive, const char* name);
// Fails unless an attribute has one element for each of the primitive's `count` positions.
void CheckSameCount(const View& view, std::size_t count, const char* name, const std::string& primitiveAt);

// Mesh `meshIndex`, weighted to the `jointCount` joints of `skin` when it has one.
ImportedMesh ReadMesh(const Importer& in, int meshIndex, const tinygltf::Skin* skin, int jointCount);
std::shared_ptr<Material> ReadMaterial(const Importer& in, int index);

// The skin a node names, checked: in range, with joints that are nodes placed in the scene (`built`).
const tinygltf::Skin& ReadSkin(const Importer& in, int skinIndex, const std::string& nodeAt, const std::vector<char>& built);
// The bone weights of a primitive's `count` vertices, added to the mesh's; every weighted joint below `jointCount`.
void ReadBoneWeights(const Importer& in, const tinygltf::Primitive& primitive, std::size_t count, int jointCount,
                     const std::string& primitiveAt, Mesh& mesh);
// The skin's inverse bind matrices as the mesh's bind poses (identities when the skin has none).
void ReadBindposes(const Importer& in, const tinygltf::Skin& skin, int jointCount, Mesh& mesh);
// A skinned renderer of the mesh on `object`, its bones the skin's joints among the built `objects`.
SkinnedMeshRenderer& AddSkinnedRenderer(GameObject& object, const tinygltf::Skin& skin, const std::vector<GameObject*>& objects,
                                        Mesh* mesh);

// Animation `index` as a clip whose curves name the built `objects` by their path from the model's root.
std::shared_ptr<AnimationClip> ReadAnimation(const Importer& in, std::size_t index, const std::vector<char>& built,
                                             const std::vector<int>& parentOf, const std::vector<GameObject*>& objects);

}  // namespace engine::gltf
