// Reading a glTF file's meshes (one submesh per primitive, mirrored into our frame) and its materials (the
// Standard shader unless their extras name another, with the textures they name by asset path).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/data/AssetStore.h"
#include "engine/model/internal/GltfReading.h"

namespace engine::gltf {

// -1 stands for "the primitive has no such attribute", so callers test for < 0 before they hand
// the index to Importer::Accessor. ReadBoneWeights uses this lookup too.
int AttributeAccessor(const tinygltf::Primitive& primitive, const char* name) {
    auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// The mesh keeps one array per attribute, lined up by vertex number. An attribute with one element
// more or less would shift the values of every primitive read after it.
void CheckSameCount(const View& view, std::size_t count, const char* name, const std::string& primitiveAt) {
    if (view.count != count)
        Fail(primitiveAt + " " + name + " has " + std::to_string(view.count) + " elements for " + std::to_string(count) +
             " positions");
}

// Joins all primitives into one vertex array and gives each its own submesh. result.materials gets
// one entry per primitive, in submesh order, with a negative index where the primitive names no
// material. `skin` may be null; jointCount bounds the joint numbers that the weights may name.
ImportedMesh ReadMesh(const Importer& in, int meshIndex, const tinygltf::Skin* skin, int jointCount) {
    const tinygltf::Mesh& source = in.Item(in.m_Model.meshes, meshIndex, "mesh");
    const std::string at = "mesh " + std::to_string(meshIndex) + (source.name.empty() ? "" : " (\"" + source.name + "\")");
    ImportedMesh result;
    auto mesh = std::make_shared<Mesh>(source.name.empty() ? "Mesh" + std::to_string(meshIndex) : source.name);
    if (source.primitives.empty()) Fail(at + " has no primitives");
    // Decided over all primitives before any is read, because the vertex arrays are shared.
    // Normals and tangents are taken only if every primitive brings them; otherwise the file's are
    // dropped and worked out for the whole mesh at the end. For uvs, colours and weights one
    // primitive is enough, and the others are padded.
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
    // The submeshes must exist before the loop, which fills them by primitive number.
    mesh->SetSubMeshCount(static_cast<int>(source.primitives.size()));
    for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = source.primitives[p];
        const std::string primitiveAt = at + " primitive " + std::to_string(p);
        // -1 is tinygltf's value for a mode that was never set; it counts as triangles, the glTF
        // default.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
            Fail(primitiveAt + ": only triangle lists are read (mode " + std::to_string(primitive.mode) + ")");
        auto attribute = [&](const char* name) { return AttributeAccessor(primitive, name); };
        if (attribute("POSITION") < 0) Fail(primitiveAt + " has no POSITION");
        const View positions = in.Accessor(attribute("POSITION"), {TINYGLTF_TYPE_VEC3}, kFloat, primitiveAt + " POSITION");
        // Where this primitive's vertices begin in the shared array. Its indices count from its
        // own first vertex, so base is added to each: after a primitive of 24 vertices, index 5
        // becomes 29.
        const std::size_t base = mesh->vertices.size();
        const std::size_t count = positions.count;
        // Triangles hold vertex numbers as int, so the total over all primitives must fit one;
        // this bound is what makes the casts of base + index below valid.
        if (base + count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            Fail(primitiveAt + " has too many vertices");
        auto sameCount = [&](const View& view, const char* name) { CheckSameCount(view, count, name, primitiveAt); };
        for (std::size_t i = 0; i < count; ++i) {
            Vector3 v(positions.Get(i, 0, false), positions.Get(i, 1, false), positions.Get(i, 2, false));
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) Fail(primitiveAt + " POSITION holds a number that is not finite");
            mesh->vertices.push_back(MirrorX(v));
        }
        // Uses the answer for the whole mesh, not this primitive's own: with a single primitive
        // lacking normals, pushing the others' would leave the array shorter than the vertices.
        if (allNormals) {
            const View normals = in.Accessor(attribute("NORMAL"), {TINYGLTF_TYPE_VEC3}, kFloat, primitiveAt + " NORMAL");
            sameCount(normals, "NORMAL");
            for (std::size_t i = 0; i < count; ++i)
                mesh->normals.push_back(MirrorX(Vector3(normals.Get(i, 0, false), normals.Get(i, 1, false), normals.Get(i, 2, false))));
        }
        // x is negated as for any direction. w, the side of the bitangent, changes sign as well,
        // because a mirror reverses the cross product of normal and tangent that w multiplies.
        if (allTangents) {
            const View tangents = in.Accessor(attribute("TANGENT"), {TINYGLTF_TYPE_VEC4}, kFloat, primitiveAt + " TANGENT");
            sameCount(tangents, "TANGENT");
            for (std::size_t i = 0; i < count; ++i)
                mesh->tangents.push_back({-tangents.Get(i, 0, false), tangents.Get(i, 1, false), tangents.Get(i, 2, false),
                                          -tangents.Get(i, 3, false)});
        }
        // Adds exactly `count` entries when the channel is wanted, read or padded, and none
        // otherwise. So each uv array is either empty or as long as the vertices.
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
                // Opaque white is the neutral colour for a primitive without colours in a mesh
                // where another has them.
                mesh->colors.resize(mesh->colors.size() + count, Color(1, 1, 1, 1));
            } else {
                // Both RGB and RGBA are accepted; with three components there is no fourth to
                // read, and alpha becomes 1.
                const View colors = in.Accessor(attribute("COLOR_0"), {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, kFloatOrUnit, primitiveAt + " COLOR_0");
                sameCount(colors, "COLOR_0");
                for (std::size_t i = 0; i < count; ++i)
                    mesh->colors.push_back(Color(colors.Get(i, 0, true), colors.Get(i, 1, true), colors.Get(i, 2, true),
                                                 colors.components == 4 ? colors.Get(i, 3, true) : 1.0f));
            }
        }
        // Called for primitives without joints too, once any primitive of a skinned mesh has them:
        // it then adds default weights, so boneWeights keeps pace with the vertices.
        if (anySkin) ReadBoneWeights(in, primitive, count, jointCount, primitiveAt, *mesh);
        std::vector<int> triangles;
        if (primitive.indices >= 0) {
            const View indices = in.Accessor(primitive.indices, {TINYGLTF_TYPE_SCALAR}, kIndexComponents, primitiveAt + " indices");
            if (indices.count % 3 != 0) Fail(primitiveAt + ": " + std::to_string(indices.count) + " indices is not a whole number of triangles");
            triangles.reserve(indices.count);
            for (std::size_t i = 0; i < indices.count; ++i) {
                std::uint32_t index = indices.Index(i);
                // Compared with this primitive's own count, before base is added. Against the
                // whole array, a wrong index could pass and land on another primitive's vertex.
                if (index >= count)
                    Fail(primitiveAt + ": index " + std::to_string(index) + " names no vertex (it has " + std::to_string(count) + ")");
                triangles.push_back(static_cast<int>(base + index));
            }
        } else {
            // Without indices the vertices are the corners in order: six vertices at base 10 give
            // 10, 11, 12 and 13, 14, 15.
            if (count % 3 != 0) Fail(primitiveAt + ": " + std::to_string(count) + " vertices is not a whole number of triangles");
            for (std::size_t i = 0; i < count; ++i) triangles.push_back(static_cast<int>(base + i));
        }
        // Mirroring turns the winding: swap two corners of each triangle.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
        mesh->SetTriangles(std::move(triangles), static_cast<int>(p));
        // Called for its range check alone; the result is not used. ReadMaterial indexes the
        // materials without checking, so a bad index has to be stopped here.
        if (primitive.material >= 0) in.Item(in.m_Model.materials, primitive.material, primitiveAt + ": material");
        result.materials.push_back(primitive.material);
    }
    // These wait until every primitive is in. Normals come first, as a tangent frame is built on
    // them; without any uvs there is no texture direction to follow, and tangents are left out.
    if (!allNormals) mesh->RecalculateNormals();
    if (!allTangents && anyUv) mesh->RecalculateTangents();
    // Depends on the skin alone, not on anySkin: a mesh under a skin gets its bind poses even if
    // no primitive carries joints.
    if (skin) ReadBindposes(in, *skin, jointCount, *mesh);
    mesh->RecalculateBounds();
    result.mesh = std::move(mesh);
    return result;
}

namespace {

// Gives the asset name of a texture's image: its path from the asset folder, without extension.
// With m_Folder "models" and the uri "tex/Wood.png" that is "models/tex/Wood". An empty result
// means there is nothing to name, and the caller then leaves the property unset; an index out of
// range or a path that cannot be normalized fails the import.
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

}  // namespace

// `index` must already be in range, as ReadMesh makes sure for the materials its primitives name.
std::shared_ptr<Material> ReadMaterial(const Importer& in, int index) {
    const tinygltf::Material& source = in.m_Model.materials[static_cast<std::size_t>(index)];
    const std::string at = "material " + std::to_string(index);
    auto material = std::make_shared<Material>(source.name.empty() ? "Material" + std::to_string(index) : source.name, "Standard");
    const auto& pbr = source.pbrMetallicRoughness;
    // A missing or non-finite channel takes the fallback: an emissive factor of just {1, 0.5}
    // reads as (1, 0.5, 0). Base colour falls back to 1, emission to 0.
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
    // Black emission is not written, so the material has an "_EmissionColor" only if some channel
    // is above zero.
    if (emission.r > 0 || emission.g > 0 || emission.b > 0) material->SetColor("_EmissionColor", emission);
    material->SetFloat("_Metallic", std::isfinite(pbr.metallicFactor) ? static_cast<float>(pbr.metallicFactor) : 0.0f);
    // Glossiness is the reverse of roughness: 0.3 becomes 0.7. A value that is not finite gives 0,
    // fully rough.
    material->SetFloat("_Glossiness", std::isfinite(pbr.roughnessFactor) ? 1.0f - static_cast<float>(pbr.roughnessFactor) : 0.0f);
    // Our own additions: another shader than Standard (the Dissolve of bodies that burn away) and float properties.
    if (const auto* shader = Member(source.extras, "shader")) {
        const std::string name = Text(shader);
        if (name.empty()) Fail(at + ": extras \"shader\" is not a shader's name");
        material->shader = name;
    }
    if (const auto* floats = Member(source.extras, "floats")) {
        if (!floats->IsObject()) Fail(at + ": extras \"floats\" is not an object of property names and numbers");
        // Set after the factors above, so a "_Glossiness" listed here comes later than the one
        // derived from roughness.
        for (const std::string& key : floats->Keys()) {
            const tinygltf::Value& value = floats->Get(key);
            if (!value.IsNumber() || !std::isfinite(value.GetNumberAsDouble()))
                Fail(at + ": extras \"floats\" \"" + key + "\" is not a finite number");
            material->SetFloat(key, static_cast<float>(value.GetNumberAsDouble()));
        }
    }
    return material;
}

}  // namespace engine::gltf
