#include "engine/model/GltfImport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

#include "engine/anim/Anim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/geometry/Geometry.h"
#include "engine/render/Render.h"

namespace engine {
namespace {

// A fault in the file: caught once at the top, so that nothing half-made is kept.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void Fail(const std::string& what) { throw Malformed(what); }

// ---- files beside the model --------------------------------------------------------------------------------

// External buffers and images are read through the asset folder's search list; anything leaving the folder is
// refused there (absolute paths, "..", links out).
struct FileAccess {
    std::string refused;  // the first refusal, for the error
};

bool ExistsInAssets(const std::string& path, void* user) {
    std::string why;
    auto located = LocateAssetFile(AssetStore::Folder(), path, why);
    std::error_code ec;
    if (!located) {
        auto* access = static_cast<FileAccess*>(user);
        if (access->refused.empty()) access->refused = "\"" + path + "\": " + why;
        return false;
    }
    return std::filesystem::is_regular_file(*located, ec);
}

std::string KeepPath(const std::string& path, void*) { return path; }

bool ReadFromAssets(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    std::string why;
    auto located = LocateAssetFile(AssetStore::Folder(), path, why);
    std::optional<std::string> text;
    if (located) text = ReadTextFile(*located, why);
    if (!text) {
        auto* access = static_cast<FileAccess*>(user);
        if (access->refused.empty()) access->refused = "\"" + path + "\": " + why;
        if (err) *err += why;
        return false;
    }
    out->assign(text->begin(), text->end());
    return true;
}

bool NoWriting(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are read, not written";
    return false;
}

// Images are not decoded here: materials name their textures by asset path.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// ---- accessors -----------------------------------------------------------------------------------------------

std::string TypeName(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return "SCALAR";
        case TINYGLTF_TYPE_VEC2: return "VEC2";
        case TINYGLTF_TYPE_VEC3: return "VEC3";
        case TINYGLTF_TYPE_VEC4: return "VEC4";
        case TINYGLTF_TYPE_MAT4: return "MAT4";
        default: return "type " + std::to_string(type);
    }
}

int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT2: return 4;
        case TINYGLTF_TYPE_MAT3: return 9;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

int ComponentSize(int componentType) {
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
                  const std::string& use) const {
        const std::string at = use + ": accessor " + std::to_string(index);
        if (index < 0 || static_cast<std::size_t>(index) >= m_Model.accessors.size())
            Fail(use + ": accessor index " + std::to_string(index) + " is out of range (the file has " +
                 std::to_string(m_Model.accessors.size()) + ")");
        const tinygltf::Accessor& accessor = m_Model.accessors[static_cast<std::size_t>(index)];
        if (accessor.sparse.isSparse) Fail(at + " is sparse, which is not read");
        if (std::find(types.begin(), types.end(), accessor.type) == types.end()) {
            std::string allowed;
            for (int t : types) allowed += (allowed.empty() ? "" : " or ") + TypeName(t);
            Fail(at + " is " + TypeName(accessor.type) + ", wanted " + allowed);
        }
        if (std::find(componentTypes.begin(), componentTypes.end(), accessor.componentType) == componentTypes.end())
            Fail(at + " has component type " + std::to_string(accessor.componentType) + ", not one this use takes");
        if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= m_Model.bufferViews.size())
            Fail(at + ": buffer view index " + std::to_string(accessor.bufferView) + " is out of range (the file has " +
                 std::to_string(m_Model.bufferViews.size()) + ")");
        const tinygltf::BufferView& view = m_Model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        const std::string viewAt = "buffer view " + std::to_string(accessor.bufferView);
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_Model.buffers.size())
            Fail(at + ": " + viewAt + " names buffer " + std::to_string(view.buffer) + ", which does not exist");
        const tinygltf::Buffer& buffer = m_Model.buffers[static_cast<std::size_t>(view.buffer)];
        if (buffer.data.empty()) Fail(at + ": buffer " + std::to_string(view.buffer) + " is missing or empty");
        if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
            Fail(at + ": " + viewAt + " (bytes " + std::to_string(view.byteOffset) + " + " + std::to_string(view.byteLength) +
                 ") reaches past the end of buffer " + std::to_string(view.buffer) + " (" + std::to_string(buffer.data.size()) + " bytes)");
        const std::size_t element = static_cast<std::size_t>(ComponentCount(accessor.type) * ComponentSize(accessor.componentType));
        const std::size_t stride = view.byteStride ? view.byteStride : element;
        if (stride < element) Fail(at + ": " + viewAt + "'s stride " + std::to_string(stride) + " is shorter than an element");
        if (accessor.count > 0) {
            // offset + stride × (count − 1) + element ≤ view length, without overflowing.
            const std::size_t length = view.byteLength;
            bool fits = accessor.byteOffset <= length && element <= length - accessor.byteOffset &&
                        (accessor.count - 1) <= (length - accessor.byteOffset - element) / stride;
            if (!fits)
                Fail(at + " (" + std::to_string(accessor.count) + " elements from byte " + std::to_string(accessor.byteOffset) +
                     ") reaches past the end of " + viewAt + " (" + std::to_string(length) + " bytes)");
        }
        View result;
        result.data = buffer.data.data() + view.byteOffset + accessor.byteOffset;
        result.stride = stride;
        result.count = accessor.count;
        result.components = ComponentCount(accessor.type);
        result.componentType = accessor.componentType;
        result.normalized = accessor.normalized;
        return result;
    }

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

Matrix4x4 MirrorX(const Matrix4x4& m) {
    // S·M·S with S = diag(−1, 1, 1, 1): the same change of frame as for points.
    Matrix4x4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if ((row == 0) != (column == 0)) r(row, column) = -m(row, column);
    return r;
}

bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

// ---- extras ------------------------------------------------------------------------------------------------

const tinygltf::Value* Member(const tinygltf::Value& value, const char* key) {
    if (!value.IsObject() || !value.Has(key)) return nullptr;
    return &value.Get(key);
}

std::string Text(const tinygltf::Value* value) { return value && value->IsString() ? value->Get<std::string>() : std::string(); }

// ---- the parts of the model --------------------------------------------------------------------------------

struct NodeTransform {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale{1, 1, 1};
};

NodeTransform ReadNodeTransform(const tinygltf::Node& node, const std::string& at) {
    NodeTransform result;
    auto finite = [&](const std::vector<double>& values) {
        for (double v : values)
            if (!std::isfinite(v) || std::fabs(v) > 1e30) Fail(at + ": a transform value is not a finite number");
    };
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16) Fail(at + ": a matrix has 16 numbers");
        finite(node.matrix);
        Matrix4x4 m;
        for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        m = MirrorX(m);
        result.position = m.GetPosition();
        result.rotation = m.rotation();
        result.scale = m.lossyScale();
        if (m.determinant() < 0) result.scale.x = -result.scale.x;
        return result;
    }
    if (!node.translation.empty()) {
        if (node.translation.size() != 3) Fail(at + ": a translation has 3 numbers");
        finite(node.translation);
        result.position = MirrorX(Vector3(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                                          static_cast<float>(node.translation[2])));
    }
    if (!node.rotation.empty()) {
        if (node.rotation.size() != 4) Fail(at + ": a rotation has 4 numbers");
        finite(node.rotation);
        Quaternion q(static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                     static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3]));
        float length = std::sqrt(Quaternion::Dot(q, q));
        result.rotation = length > 1e-6f ? MirrorX(q).normalized() : Quaternion::identity();
    }
    if (!node.scale.empty()) {
        if (node.scale.size() != 3) Fail(at + ": a scale has 3 numbers");
        finite(node.scale);
        result.scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])};
    }
    return result;
}

// One engine mesh per glTF mesh (and skin using it): one submesh per primitive.
struct ImportedMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<int> materials;  // per submesh; -1 for the default material
};

ImportedMesh ReadMesh(const Importer& in, int meshIndex, const tinygltf::Skin* skin, int jointCount) {
    const tinygltf::Mesh& source = in.Item(in.m_Model.meshes, meshIndex, "mesh");
    const std::string at = "mesh " + std::to_string(meshIndex) + (source.name.empty() ? "" : " (\"" + source.name + "\")");
    ImportedMesh result;
    auto mesh = std::make_shared<Mesh>(source.name.empty() ? "Mesh" + std::to_string(meshIndex) : source.name);
    if (source.primitives.empty()) Fail(at + " has no primitives");
    bool allNormals = true, allTangents = true, anyUv = false, anyUv2 = false, anyColor = false, anySkin = false;
    for (const auto& primitive : source.primitives) {
        allNormals = allNormals && primitive.attributes.contains("NORMAL");
        allTangents = allTangents && primitive.attributes.contains("TANGENT");
        anyUv = anyUv || primitive.attributes.contains("TEXCOORD_0");
        anyUv2 = anyUv2 || primitive.attributes.contains("TEXCOORD_1");
        anyColor = anyColor || primitive.attributes.contains("COLOR_0");
        anySkin = anySkin || primitive.attributes.contains("JOINTS_0");
    }
    if (anySkin && !skin) anySkin = false;  // weights without a skin move nothing
    mesh->SetSubMeshCount(static_cast<int>(source.primitives.size()));
    for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = source.primitives[p];
        const std::string primitiveAt = at + " primitive " + std::to_string(p);
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
            Fail(primitiveAt + ": only triangle lists are read (mode " + std::to_string(primitive.mode) + ")");
        auto attribute = [&](const char* name) -> int {
            auto it = primitive.attributes.find(name);
            return it == primitive.attributes.end() ? -1 : it->second;
        };
        if (attribute("POSITION") < 0) Fail(primitiveAt + " has no POSITION");
        const View positions = in.Accessor(attribute("POSITION"), {TINYGLTF_TYPE_VEC3}, kFloat, primitiveAt + " POSITION");
        const std::size_t base = mesh->vertices.size();
        const std::size_t count = positions.count;
        if (base + count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            Fail(primitiveAt + " has too many vertices");
        auto sameCount = [&](const View& view, const char* name) {
            if (view.count != count)
                Fail(primitiveAt + " " + name + " has " + std::to_string(view.count) + " elements for " + std::to_string(count) +
                     " positions");
        };
        for (std::size_t i = 0; i < count; ++i) {
            Vector3 v(positions.Get(i, 0, false), positions.Get(i, 1, false), positions.Get(i, 2, false));
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) Fail(primitiveAt + " POSITION holds a number that is not finite");
            mesh->vertices.push_back(MirrorX(v));
        }
        if (allNormals) {
            const View normals = in.Accessor(attribute("NORMAL"), {TINYGLTF_TYPE_VEC3}, kFloat, primitiveAt + " NORMAL");
            sameCount(normals, "NORMAL");
            for (std::size_t i = 0; i < count; ++i)
                mesh->normals.push_back(MirrorX(Vector3(normals.Get(i, 0, false), normals.Get(i, 1, false), normals.Get(i, 2, false))));
        }
        if (allTangents) {
            const View tangents = in.Accessor(attribute("TANGENT"), {TINYGLTF_TYPE_VEC4}, kFloat, primitiveAt + " TANGENT");
            sameCount(tangents, "TANGENT");
            for (std::size_t i = 0; i < count; ++i)
                mesh->tangents.push_back({-tangents.Get(i, 0, false), tangents.Get(i, 1, false), tangents.Get(i, 2, false),
                                          -tangents.Get(i, 3, false)});
        }
        auto readUv = [&](const char* name, std::vector<Vector2>& out, bool wanted) {
            if (!wanted) return;
            if (attribute(name) < 0) {
                out.resize(out.size() + count);
                return;
            }
            const View uv = in.Accessor(attribute(name), {TINYGLTF_TYPE_VEC2}, kFloatOrUnit, primitiveAt + " " + name);
            sameCount(uv, name);
            // glTF's v runs down the image, ours up.
            for (std::size_t i = 0; i < count; ++i) out.push_back({uv.Get(i, 0, true), 1.0f - uv.Get(i, 1, true)});
        };
        readUv("TEXCOORD_0", mesh->uv, anyUv);
        readUv("TEXCOORD_1", mesh->uv2, anyUv2);
        if (anyColor) {
            if (attribute("COLOR_0") < 0) {
                mesh->colors.resize(mesh->colors.size() + count, Color(1, 1, 1, 1));
            } else {
                const View colors = in.Accessor(attribute("COLOR_0"), {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, kFloatOrUnit, primitiveAt + " COLOR_0");
                sameCount(colors, "COLOR_0");
                for (std::size_t i = 0; i < count; ++i)
                    mesh->colors.push_back(Color(colors.Get(i, 0, true), colors.Get(i, 1, true), colors.Get(i, 2, true),
                                                 colors.components == 4 ? colors.Get(i, 3, true) : 1.0f));
            }
        }
        if (anySkin) {
            if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0) {
                mesh->boneWeights.resize(mesh->boneWeights.size() + count);
                for (std::size_t i = mesh->boneWeights.size() - count; i < mesh->boneWeights.size(); ++i) mesh->boneWeights[i].weight[0] = 1;
            } else {
                const View joints = in.Accessor(attribute("JOINTS_0"), {TINYGLTF_TYPE_VEC4},
                                                {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                                primitiveAt + " JOINTS_0");
                const View weights = in.Accessor(attribute("WEIGHTS_0"), {TINYGLTF_TYPE_VEC4}, kFloatOrUnit, primitiveAt + " WEIGHTS_0");
                sameCount(joints, "JOINTS_0");
                sameCount(weights, "WEIGHTS_0");
                for (std::size_t i = 0; i < count; ++i) {
                    BoneWeight bone;
                    float sum = 0;
                    for (int c = 0; c < 4; ++c) {
                        int joint = static_cast<int>(joints.Get(i, c, false));
                        float weight = weights.Get(i, c, true);
                        if (!std::isfinite(weight) || weight < 0) weight = 0;
                        if (weight > 0 && joint >= jointCount)
                            Fail(primitiveAt + " JOINTS_0 names joint " + std::to_string(joint) + " of a skin with " +
                                 std::to_string(jointCount));
                        bone.boneIndex[c] = weight > 0 ? joint : 0;
                        bone.weight[c] = weight;
                        sum += weight;
                    }
                    if (sum > 0)
                        for (float& w : bone.weight) w /= sum;
                    else
                        bone.weight[0] = 1;
                    mesh->boneWeights.push_back(bone);
                }
            }
        }
        std::vector<int> triangles;
        if (primitive.indices >= 0) {
            const View indices = in.Accessor(primitive.indices, {TINYGLTF_TYPE_SCALAR}, kIndexComponents, primitiveAt + " indices");
            if (indices.count % 3 != 0) Fail(primitiveAt + ": " + std::to_string(indices.count) + " indices is not a whole number of triangles");
            triangles.reserve(indices.count);
            for (std::size_t i = 0; i < indices.count; ++i) {
                std::uint32_t index = indices.Index(i);
                if (index >= count)
                    Fail(primitiveAt + ": index " + std::to_string(index) + " names no vertex (it has " + std::to_string(count) + ")");
                triangles.push_back(static_cast<int>(base + index));
            }
        } else {
            if (count % 3 != 0) Fail(primitiveAt + ": " + std::to_string(count) + " vertices is not a whole number of triangles");
            for (std::size_t i = 0; i < count; ++i) triangles.push_back(static_cast<int>(base + i));
        }
        // Mirroring turns the winding: swap two corners of each triangle.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
        mesh->SetTriangles(std::move(triangles), static_cast<int>(p));
        if (primitive.material >= 0) in.Item(in.m_Model.materials, primitive.material, primitiveAt + ": material");
        result.materials.push_back(primitive.material);
    }
    if (!allNormals) mesh->RecalculateNormals();
    if (!allTangents && anyUv) mesh->RecalculateTangents();
    if (skin && skin->inverseBindMatrices >= 0) {
        const View matrices = in.Accessor(skin->inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, kFloat, "skin inverseBindMatrices");
        if (matrices.count < static_cast<std::size_t>(jointCount))
            Fail("skin inverseBindMatrices has " + std::to_string(matrices.count) + " matrices for " + std::to_string(jointCount) + " joints");
        for (int j = 0; j < jointCount; ++j) {
            Matrix4x4 m;
            for (int i = 0; i < 16; ++i) m.m[i] = matrices.Get(static_cast<std::size_t>(j), i, false);
            mesh->bindposes.push_back(MirrorX(m));
        }
    } else if (skin) {
        mesh->bindposes.assign(static_cast<std::size_t>(jointCount), Matrix4x4::identity());
    }
    mesh->RecalculateBounds();
    result.mesh = std::move(mesh);
    return result;
}

std::string TextureName(const Importer& in, int textureIndex, const std::string& at) {
    if (textureIndex < 0) return {};
    const tinygltf::Texture& texture = in.Item(in.m_Model.textures, textureIndex, at + " texture");
    if (texture.source < 0) return {};
    const tinygltf::Image& image = in.Item(in.m_Model.images, texture.source, at + " image");
    if (image.uri.empty() || image.uri.starts_with("data:")) return {};  // embedded: no asset name to give
    std::string why;
    std::string joined = in.m_Folder.empty() ? image.uri : in.m_Folder + "/" + image.uri;
    auto normal = NormalizeAssetPath(joined, why);
    if (!normal) Fail(at + ": image \"" + image.uri + "\": " + why);
    std::filesystem::path path(*normal);
    return path.replace_extension().generic_string();
}

std::shared_ptr<Material> ReadMaterial(const Importer& in, int index) {
    const tinygltf::Material& source = in.m_Model.materials[static_cast<std::size_t>(index)];
    const std::string at = "material " + std::to_string(index);
    auto material = std::make_shared<Material>(source.name.empty() ? "Material" + std::to_string(index) : source.name, "Standard");
    const auto& pbr = source.pbrMetallicRoughness;
    auto channel = [](const std::vector<double>& values, std::size_t i, double fallback) {
        double v = i < values.size() ? values[i] : fallback;
        return std::isfinite(v) ? static_cast<float>(v) : static_cast<float>(fallback);
    };
    material->SetMainColor(Color(channel(pbr.baseColorFactor, 0, 1), channel(pbr.baseColorFactor, 1, 1),
                                 channel(pbr.baseColorFactor, 2, 1), channel(pbr.baseColorFactor, 3, 1)));
    if (auto name = TextureName(in, pbr.baseColorTexture.index, at); !name.empty()) material->SetMainTexture(name);
    if (auto name = TextureName(in, source.normalTexture.index, at); !name.empty()) material->SetTexture("_BumpMap", name);
    if (auto name = TextureName(in, source.emissiveTexture.index, at); !name.empty()) material->SetTexture("_EmissionMap", name);
    Color emission(channel(source.emissiveFactor, 0, 0), channel(source.emissiveFactor, 1, 0), channel(source.emissiveFactor, 2, 0), 1);
    if (emission.r > 0 || emission.g > 0 || emission.b > 0) material->SetColor("_EmissionColor", emission);
    material->SetFloat("_Metallic", std::isfinite(pbr.metallicFactor) ? static_cast<float>(pbr.metallicFactor) : 0.0f);
    material->SetFloat("_Glossiness", std::isfinite(pbr.roughnessFactor) ? 1.0f - static_cast<float>(pbr.roughnessFactor) : 0.0f);
    return material;
}

}  // namespace

GameObject* ImportGltf(std::string_view bytes, const std::string& path, Transform& parent, TemplateFileOutput& output,
                       std::string& why) {
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        why = "the file is too large";
        return nullptr;
    }
    const std::string folder = std::filesystem::path(path).parent_path().generic_string();
    tinygltf::TinyGLTF loader;
    FileAccess access;
    loader.SetFsCallbacks({&ExistsInAssets, &KeepPath, &ReadFromAssets, &NoWriting, &access});
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string error, warning;
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    bool parsed = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       static_cast<unsigned int>(bytes.size()), folder)
                         : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), static_cast<unsigned int>(bytes.size()), folder);
    if (!parsed) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        why = "not a glTF 2.0 file it can read: " + (error.empty() ? std::string("no reason given") : error);
        if (!access.refused.empty()) why += " (" + access.refused + ")";
        return nullptr;
    }
    if (!access.refused.empty()) {
        why = "an external file cannot be read: " + access.refused;
        return nullptr;
    }

    GameObject* root = nullptr;
    World& world = parent.gameObject().world();
    try {
        Importer in(model, folder);
        // The node tree: each node under at most one parent, no cycles, every index in range.
        const std::size_t nodeCount = model.nodes.size();
        std::vector<int> parentOf(nodeCount, -1);
        for (std::size_t n = 0; n < nodeCount; ++n)
            for (int child : model.nodes[n].children) {
                in.Item(model.nodes, child, "node " + std::to_string(n) + ": child node");
                if (parentOf[static_cast<std::size_t>(child)] >= 0 || child == static_cast<int>(n))
                    Fail("node " + std::to_string(child) + " has more than one parent");
                parentOf[static_cast<std::size_t>(child)] = static_cast<int>(n);
            }
        for (std::size_t n = 0; n < nodeCount; ++n) {
            std::size_t steps = 0;
            for (int at = parentOf[n]; at >= 0; at = parentOf[static_cast<std::size_t>(at)])
                if (++steps > nodeCount) Fail("node " + std::to_string(n) + " is its own ancestor");
        }
        std::vector<int> roots;
        const tinygltf::Value* sceneExtras = nullptr;
        if (!model.scenes.empty()) {
            int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
            const tinygltf::Scene& scene = in.Item(model.scenes, sceneIndex, "scene");
            sceneExtras = &scene.extras;
            for (int node : scene.nodes) {
                in.Item(model.nodes, node, "scene node");
                if (parentOf[static_cast<std::size_t>(node)] >= 0) Fail("scene node " + std::to_string(node) + " is a child of another node");
                roots.push_back(node);
            }
        } else {
            for (std::size_t n = 0; n < nodeCount; ++n)
                if (parentOf[n] < 0) roots.push_back(static_cast<int>(n));
        }
        // Which nodes are built: the scene's roots and everything below them.
        std::vector<char> built(nodeCount, 0);
        std::vector<int> order;  // parents before children
        for (int r : roots) {
            std::vector<int> stack{r};
            while (!stack.empty()) {
                int n = stack.back();
                stack.pop_back();
                if (built[static_cast<std::size_t>(n)]) Fail("node " + std::to_string(n) + " is placed twice in the scene");
                built[static_cast<std::size_t>(n)] = 1;
                order.push_back(n);
                const auto& children = model.nodes[static_cast<std::size_t>(n)].children;
                for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
            }
        }

        // Everything read and checked before any object is made.
        std::vector<NodeTransform> transforms(nodeCount);
        for (int n : order) transforms[static_cast<std::size_t>(n)] = ReadNodeTransform(model.nodes[static_cast<std::size_t>(n)], "node " + std::to_string(n));
        std::vector<std::shared_ptr<Material>> materials(model.materials.size());
        std::map<std::pair<int, int>, ImportedMesh> meshes;  // (mesh, skin)
        for (int n : order) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(n)];
            const std::string at = "node " + std::to_string(n);
            const tinygltf::Skin* skin = nullptr;
            if (node.skin >= 0) {
                skin = &in.Item(model.skins, node.skin, at + ": skin");
                if (skin->joints.empty()) Fail("skin " + std::to_string(node.skin) + " has no joints");
                for (int joint : skin->joints) {
                    in.Item(model.nodes, joint, "skin " + std::to_string(node.skin) + " joint node");
                    if (!built[static_cast<std::size_t>(joint)]) Fail("skin " + std::to_string(node.skin) + " joint node " + std::to_string(joint) + " is not in the scene");
                }
                if (skin->skeleton >= 0) in.Item(model.nodes, skin->skeleton, "skin " + std::to_string(node.skin) + " skeleton node");
            }
            if (node.mesh < 0) continue;
            auto key = std::make_pair(node.mesh, skin ? node.skin : -1);
            if (!meshes.contains(key)) meshes[key] = ReadMesh(in, node.mesh, skin, skin ? static_cast<int>(skin->joints.size()) : 0);
            for (int material : meshes[key].materials)
                if (material >= 0 && !materials[static_cast<std::size_t>(material)]) materials[static_cast<std::size_t>(material)] = ReadMaterial(in, material);
        }

        // The objects.
        root = world.CreateGameObject(std::filesystem::path(path).stem().string());
        root->transform().SetParent(&parent, false);
        std::vector<GameObject*> objects(nodeCount, nullptr);
        for (int n : order) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(n)];
            GameObject* object = world.CreateGameObject(node.name.empty() ? "Node" + std::to_string(n) : node.name);
            int up = parentOf[static_cast<std::size_t>(n)];
            object->transform().SetParent(up >= 0 ? &objects[static_cast<std::size_t>(up)]->transform() : &root->transform(), false);
            const NodeTransform& t = transforms[static_cast<std::size_t>(n)];
            object->transform().SetLocalPosition(t.position);
            object->transform().SetLocalRotation(t.rotation);
            object->transform().SetLocalScale(t.scale);
            objects[static_cast<std::size_t>(n)] = object;
        }
        std::shared_ptr<Material> defaultMaterial;
        auto materialOf = [&](int index) -> Material* {
            if (index >= 0) return materials[static_cast<std::size_t>(index)].get();
            if (!defaultMaterial) {
                defaultMaterial = std::make_shared<Material>("Default", "Standard");
                defaultMaterial->SetMainColor(Color(1, 1, 1, 1));
            }
            return defaultMaterial.get();
        };
        for (int n : order) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(n)];
            if (node.mesh < 0) continue;
            GameObject* object = objects[static_cast<std::size_t>(n)];
            const ImportedMesh& imported = meshes[{node.mesh, node.skin >= 0 ? node.skin : -1}];
            Renderer* renderer = nullptr;
            if (node.skin >= 0) {
                const tinygltf::Skin& skin = model.skins[static_cast<std::size_t>(node.skin)];
                auto* skinned = object->AddComponent<SkinnedMeshRenderer>();
                skinned->sharedMesh = imported.mesh.get();
                for (int joint : skin.joints) skinned->bones.emplace_back(&objects[static_cast<std::size_t>(joint)]->transform());
                int rootBone = skin.skeleton >= 0 && objects[static_cast<std::size_t>(skin.skeleton)] ? skin.skeleton : skin.joints.front();
                skinned->rootBone = &objects[static_cast<std::size_t>(rootBone)]->transform();
                renderer = skinned;
            } else {
                object->AddComponent<MeshFilter>()->sharedMesh = imported.mesh.get();
                renderer = object->AddComponent<MeshRenderer>();
            }
            for (int material : imported.materials) renderer->sharedMaterials.emplace_back(materialOf(material));
        }

        // Clips: curves on paths from the root.
        auto pathOf = [&](int n) {
            std::string result;
            for (int at = n; at >= 0; at = parentOf[static_cast<std::size_t>(at)])
                result = objects[static_cast<std::size_t>(at)]->name + (result.empty() ? "" : "/" + result);
            return result;
        };
        std::vector<std::shared_ptr<AnimationClip>> clips;
        for (std::size_t a = 0; a < model.animations.size(); ++a) {
            const tinygltf::Animation& animation = model.animations[a];
            const std::string at = "animation " + std::to_string(a) + (animation.name.empty() ? "" : " (\"" + animation.name + "\")");
            auto clip = std::make_shared<AnimationClip>(animation.name.empty() ? "Animation" + std::to_string(a) : animation.name);
            for (std::size_t c = 0; c < animation.channels.size(); ++c) {
                const tinygltf::AnimationChannel& channel = animation.channels[c];
                const std::string channelAt = at + " channel " + std::to_string(c);
                const tinygltf::AnimationSampler& sampler = in.Item(animation.samplers, channel.sampler, channelAt + ": sampler");
                in.Item(model.nodes, channel.target_node, channelAt + ": target node");
                if (channel.target_path == "weights") continue;  // morph weights are not animated here
                AnimatedProperty property;
                if (channel.target_path == "translation") property = AnimatedProperty::Position;
                else if (channel.target_path == "rotation") property = AnimatedProperty::Rotation;
                else if (channel.target_path == "scale") property = AnimatedProperty::Scale;
                else Fail(channelAt + ": unknown target path \"" + channel.target_path + "\"");
                const bool cubic = sampler.interpolation == "CUBICSPLINE";
                if (!cubic && sampler.interpolation != "LINEAR" && sampler.interpolation != "STEP" && !sampler.interpolation.empty())
                    Fail(channelAt + ": unknown interpolation \"" + sampler.interpolation + "\"");
                const View input = in.Accessor(sampler.input, {TINYGLTF_TYPE_SCALAR}, kFloat, channelAt + " input");
                const bool rotation = property == AnimatedProperty::Rotation;
                const View values = in.Accessor(sampler.output, {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3},
                                                rotation ? kRotationComponents : kFloat, channelAt + " output");
                const std::size_t perKey = cubic ? 3 : 1;
                if (values.count != input.count * perKey)
                    Fail(channelAt + ": " + std::to_string(values.count) + " values for " + std::to_string(input.count) + " key times");
                if (!built[static_cast<std::size_t>(channel.target_node)]) continue;  // moves nothing of the scene
                TransformCurve curve;
                curve.path = pathOf(channel.target_node);
                curve.property = property;
                curve.interpolation = sampler.interpolation == "STEP" ? CurveInterpolation::Step : CurveInterpolation::Linear;
                for (std::size_t k = 0; k < input.count; ++k) {
                    float time = input.Get(k, 0, false);
                    if (!std::isfinite(time) || time < 0 || (k > 0 && time < curve.times.back()))
                        Fail(channelAt + ": key times must be finite, from 0 and rising (key " + std::to_string(k) + ")");
                    // A cubic spline's key is (in-tangent, value, out-tangent): the values are kept, joined by lines.
                    const std::size_t v = k * perKey + (cubic ? 1 : 0);
                    Vector4 value(values.Get(v, 0, true), values.Get(v, 1, true), values.Get(v, 2, true),
                                  rotation ? values.Get(v, 3, true) : 0.0f);
                    if (!Finite(value)) Fail(channelAt + ": key " + std::to_string(k) + " holds a number that is not finite");
                    if (rotation) {
                        Quaternion q = MirrorX(Quaternion(value.x, value.y, value.z, value.w));
                        float length = std::sqrt(Quaternion::Dot(q, q));
                        q = length > 1e-6f ? q.normalized() : Quaternion::identity();
                        value = {q.x, q.y, q.z, q.w};
                    } else if (property == AnimatedProperty::Position) {
                        value.x = -value.x;
                    }
                    curve.times.push_back(time);
                    curve.values.push_back(value);
                }
                clip->curves.push_back(std::move(curve));
            }
            // Our own additions ride in the animation's extras: loop, frame rate, events and named float curves.
            const tinygltf::Value& extras = animation.extras;
            if (const auto* loop = Member(extras, "loop"); loop && loop->IsBool() && loop->Get<bool>()) clip->wrapMode = WrapMode::Loop;
            if (const auto* rate = Member(extras, "frameRate"); rate && rate->IsNumber() && rate->GetNumberAsDouble() > 0 &&
                                                                 std::isfinite(rate->GetNumberAsDouble()))
                clip->frameRate = static_cast<float>(rate->GetNumberAsDouble());
            if (const auto* events = Member(extras, "events"); events && events->IsArray()) {
                for (std::size_t e = 0; e < events->ArrayLen(); ++e) {
                    const tinygltf::Value& entry = events->Get(static_cast<int>(e));
                    const auto* time = Member(entry, "time");
                    std::string function = Text(Member(entry, "function"));
                    if (!time || !time->IsNumber() || !std::isfinite(time->GetNumberAsDouble()) || function.empty())
                        Fail(at + ": event " + std::to_string(e) + " needs a \"time\" and a \"function\"");
                    AnimationEvent event{static_cast<float>(std::max(0.0, time->GetNumberAsDouble())), function, {}};
                    if (const auto* argument = Member(entry, "argument")) {
                        if (argument->IsString()) event.argument = argument->Get<std::string>();
                        else if (argument->IsInt()) event.argument = argument->GetNumberAsInt();
                        else if (argument->IsNumber()) event.argument = static_cast<float>(argument->GetNumberAsDouble());
                        else if (argument->IsBool()) event.argument = argument->Get<bool>();
                    }
                    clip->AddEvent(std::move(event));
                }
            }
            if (const auto* curves = Member(extras, "floatCurves"); curves && curves->IsArray()) {
                for (std::size_t f = 0; f < curves->ArrayLen(); ++f) {
                    const tinygltf::Value& entry = curves->Get(static_cast<int>(f));
                    FloatCurve curve;
                    curve.property = Text(Member(entry, "property"));
                    const auto* times = Member(entry, "times");
                    const auto* values = Member(entry, "values");
                    if (curve.property.empty() || !times || !values || !times->IsArray() || !values->IsArray() ||
                        times->ArrayLen() != values->ArrayLen())
                        Fail(at + ": float curve " + std::to_string(f) + " needs a \"property\" and as many \"times\" as \"values\"");
                    for (std::size_t k = 0; k < times->ArrayLen(); ++k) {
                        const auto& time = times->Get(static_cast<int>(k));
                        const auto& value = values->Get(static_cast<int>(k));
                        if (!time.IsNumber() || !value.IsNumber() || (k > 0 && time.GetNumberAsDouble() < curve.times.back()))
                            Fail(at + ": float curve " + std::to_string(f) + " key " + std::to_string(k) + " is not a rising time and a number");
                        curve.times.push_back(static_cast<float>(time.GetNumberAsDouble()));
                        curve.values.push_back(static_cast<float>(value.GetNumberAsDouble()));
                    }
                    clip->floatCurves.push_back(std::move(curve));
                }
            }
            clip->RecalculateLength();
            if (const auto* length = Member(extras, "length"); length && length->IsNumber() && std::isfinite(length->GetNumberAsDouble()))
                clip->length = std::max(clip->length, static_cast<float>(length->GetNumberAsDouble()));
            clips.push_back(std::move(clip));
        }

        std::string controller = sceneExtras ? Text(Member(*sceneExtras, "controller")) : std::string();
        if (!clips.empty() || !model.skins.empty() || !controller.empty()) {
            auto* animator = root->AddComponent<Animator>();
            if (!controller.empty()) {
                Ref<Animator> target = animator;
                output.links.push_back({controller, [target](Object& asset, std::string& linkWhy) {
                                            auto* typed = dynamic_cast<AnimatorController*>(&asset);
                                            if (!typed) {
                                                linkWhy = "is not an AnimatorController";
                                                return false;
                                            }
                                            if (target) target->runtimeAnimatorController = typed;
                                            return true;
                                        }});
            }
        }
        for (auto& clip : clips) output.assets.emplace_back(clip->name, clip);
        for (auto& [key, imported] : meshes) output.assets.emplace_back("meshes/" + imported.mesh->name, imported.mesh);
        for (auto& material : materials)
            if (material) output.assets.emplace_back("materials/" + material->name, material);
        if (defaultMaterial) output.assets.emplace_back("materials/Default", defaultMaterial);
        return root;
    } catch (const Malformed& fault) {
        why = fault.what();
    } catch (const std::exception& fault) {
        why = std::string("cannot be read: ") + fault.what();
    }
    if (root) world.DestroyImmediate(root);
    output = {};
    return nullptr;
}

namespace {
GameObject* BuildModel(std::string_view bytes, const std::string& path, Transform& parent, TemplateFileOutput& output, std::string& why) {
    return ImportGltf(bytes, path, parent, output, why);
}
const char* const kGeneratedModels = "the game's models are made at build time: cmake --build <build folder> --target model_assets";
const bool kRegistered = RegisterTemplateFileLoader(".glb", BuildModel, kGeneratedModels) &&
                         RegisterTemplateFileLoader(".gltf", BuildModel, kGeneratedModels);
}  // namespace

}  // namespace engine
