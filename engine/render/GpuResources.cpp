/*
 * Turns the engine's meshes, baked animations, named images, coverage images and render textures
 * into OpenGL objects. Each is kept in a map under its instance id, address or name, and rebuilt
 * when its version, size or depth setting no longer matches. Per-draw data takes another path:
 * AddInstances gathers records on the CPU, UploadInstances sends them in one go, and
 * BindInstanceAttributes points the bound vertex array at a batch by its byte offset; UploadBones
 * sends m_Bones as a texture. Collect drops the meshes, baked animations and targets whose owners
 * are gone, and the destructor frees the rest. Everything here needs the GL context current, and
 * code that creates or refills a texture leaves it bound.
 */
#include "engine/render/internal/GpuResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/files/Files.h"
#include "engine/render/QualitySettings.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

// Compact vertex channels: a software rasteriser fetches every attribute of every vertex it shades, so each is
// stored as small as its values allow. Directions take 10 bits an axis, texture coordinates in [-1, 1] and
// colours in [0, 1] take 16 and 8 bits; anything outside those ranges stays in floats.
std::uint32_t PackSigned10(float x, float y, float z, float w) {
    // Clamps, scales to a signed integer and keeps the low bits as two's complement: -1 becomes
    // -511, stored as 513 (0x201). Without the mask the sign bits of a negative axis would spill
    // over the fields above it.
    auto bits = [](float v, float scale, std::uint32_t mask) {
        const float clamped = std::clamp(v, -1.0f, 1.0f);
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(clamped * scale))) & mask;
    };
    // The layout GL_INT_2_10_10_10_REV asks for: x in the lowest ten bits, then y, then z, with w
    // in the top two. Two signed bits are enough for a w of -1, 0 or 1.
    return bits(x, 511, 0x3FF) | bits(y, 511, 0x3FF) << 10 | bits(z, 511, 0x3FF) << 20 | bits(w, 1, 0x3) << 30;
}

// Converts a float to a 16-bit half by moving the exponent's bias from 127 to 15 and rounding the
// mantissa from 23 bits to 10. For example 0.5 has the stored exponent 126, which becomes 14 and
// gives 0x3800.
std::uint16_t HalfOf(float value) {
    std::uint32_t f;
    std::memcpy(&f, &value, 4);
    const std::uint32_t sign = (f >> 16) & 0x8000;
    const int exponent = static_cast<int>((f >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = f & 0x7FFFFF;
    // Too small for a normal half: the hidden leading one is made explicit and shifted down into a
    // subnormal. Below an exponent of -10 even rounding up could not reach the smallest subnormal,
    // so only the signed zero is left.
    if (exponent <= 0) {
        if (exponent < -10) return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000;
        const int shift = 14 - exponent;
        return static_cast<std::uint16_t>(sign | ((mantissa + (1u << (shift - 1))) >> shift));
    }
    // Too large for a half: becomes infinity of the same sign. A NaN ends here too, as its
    // exponent is the highest there is.
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7C00);
    // Round to nearest; a carry into the exponent is what rounding up means.
    return static_cast<std::uint16_t>(sign + ((static_cast<std::uint32_t>(exponent) << 10 | mantissa >> 13) + ((mantissa >> 12) & 1)));
}

// Within this range a half's steps are at most 1/2048, so rounding moves a coordinate by 1/4096 or
// less; the steps widen with larger values. A NaN fails the comparison and so sends the channel to
// floats.
bool WithinUnit(const std::vector<Vector2>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](const Vector2& v) { return std::fabs(v.x) <= 1.0f && std::fabs(v.y) <= 1.0f; });
}

}  // namespace

// The buffer and the bone texture are only names here: UploadInstances and UploadBones give them
// storage once sizes are known. `bufferTextures` decides whether BakedTexture makes buffer
// textures or 2D ones, and so which size limit it checks.
GpuResources::GpuResources(bool bufferTextures) : m_BufferTextures(bufferTextures) {
    glGenBuffers(1, &m_InstanceBuffer);
    glGenTextures(1, &m_BoneTexture);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);
}

// Must run while the GL context that made these objects is still current.
GpuResources::~GpuResources() {
    // An entry whose mesh was never uploaded still holds zeros, which GL ignores when deleting.
    for (auto& [id, mesh] : m_Meshes) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    }
    // Several names may share one texture, since Texture stores the fallback under the name that
    // failed. GL ignores the repeated deletions.
    for (auto& [name, texture] : m_Textures) glDeleteTextures(1, &texture);
    for (auto& [image, entry] : m_Coverage) glDeleteTextures(1, &entry.texture);
    for (auto& [id, entry] : m_Baked) FreeBaked(entry);
    for (auto& [id, entry] : m_Targets) FreeTarget(entry.target);
    for (auto& scratch : m_Scratch) FreeTarget(scratch);
    glDeleteBuffers(1, &m_InstanceBuffer);
    glDeleteTextures(1, &m_BoneTexture);
}

// Returns the mesh's GPU copy, uploading it when it is new or its version has moved on, or null
// when there is nothing to draw. An upload rewrites all channels and indices, so a change to a
// mesh is seen only if its version changes with it. It leaves no vertex array bound after an
// upload.
GpuMesh* GpuResources::Mesh(engine::Mesh& mesh) {
    GpuMesh& gpu = m_Meshes[mesh.GetInstanceID()];
    if (gpu.vertexArray && gpu.version == mesh.version() && gpu.mesh) return gpu.vertexCount ? &gpu : nullptr;
    if (gpu.vertexArray && !mesh.isReadable) return &gpu;  // data dropped after upload: keep what was sent
    gpu.mesh = &mesh;
    gpu.version = mesh.version();
    const std::size_t count = mesh.vertices.size();
    gpu.vertexCount = static_cast<int>(count);
    // An emptied mesh keeps its GL objects for a later refill. The version is already recorded, so
    // the next call with the same version also gives null.
    if (!count || mesh.triangles().empty()) {
        gpu.vertexCount = 0;
        return nullptr;
    }
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    // A channel counts only if it has one value per vertex; one of another length is left out
    // whole, as reading it would run past its end.
    gpu.hasNormals = mesh.normals.size() == count;
    gpu.hasTangents = mesh.tangents.size() == count;
    gpu.hasUV = mesh.uv.size() == count;
    gpu.hasUV2 = mesh.uv2.size() == count;
    gpu.hasColors = mesh.colors.size() == count;
    gpu.hasBones = mesh.boneWeights.size() == count;

    // The channels one after another in one buffer, each as compact as its values allow.
    std::vector<std::uint8_t> data;
    // Returns a byte offset, not a pointer, because growing `data` may move it. Every channel
    // takes a multiple of four bytes per vertex, so each offset stays aligned for floats.
    auto append = [&](const void* source, std::size_t bytes) {
        std::size_t at = data.size();
        data.resize(at + bytes);
        std::memcpy(data.data() + at, source, bytes);
        return at;
    };
    // The attribute locations are a contract with the shaders: 0 position, 1 normal, 2 tangent, 3
    // uv, 4 colour, 5 bone indices, 6 bone weights, 7 uv2, and 8 to 14 the per-instance values set
    // in BindInstanceAttributes.
    struct Channel {
        GLuint location;
        GLint size;
        GLenum type;
        GLboolean normalized;
        std::size_t offset;
    };
    std::vector<Channel> channels;
    // Positions are copied as they lie in memory and later read with stride 0, so Vector3 must be
    // exactly three floats with no padding. The same holds for Vector2 and Color where they are
    // sent as floats.
    channels.push_back({0, 3, GL_FLOAT, GL_FALSE, append(mesh.vertices.data(), count * sizeof(Vector3))});
    if (gpu.hasNormals) {
        std::vector<std::uint32_t> packed(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Normalised first, because packing clamps each axis to [-1, 1] by itself: a longer
            // vector such as (3, 1, 0) would become (1, 1, 0) and point elsewhere.
            const Vector3 n = mesh.normals[i].normalized();
            packed[i] = PackSigned10(n.x, n.y, n.z, 0);
        }
        channels.push_back({1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, append(packed.data(), count * 4)});
    }
    if (gpu.hasTangents) {
        std::vector<std::uint32_t> packed(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Vector4& t = mesh.tangents[i];
            const Vector3 axis = Vector3(t.x, t.y, t.z).normalized();
            // Only the sign of w is kept; a w of zero counts as positive.
            packed[i] = PackSigned10(axis.x, axis.y, axis.z, t.w < 0 ? -1.0f : 1.0f);
        }
        channels.push_back({2, 4, GL_INT_2_10_10_10_REV, GL_TRUE, append(packed.data(), count * 4)});
    }
    // Chooses halves or floats for the whole channel, since an attribute has one type for all
    // vertices: a single coordinate of 1.5 makes every vertex of it use floats, eight bytes
    // instead of four.
    auto texcoords = [&](GLuint location, const std::vector<Vector2>& uv) {
        if (!WithinUnit(uv)) {
            channels.push_back({location, 2, GL_FLOAT, GL_FALSE, append(uv.data(), count * sizeof(Vector2))});
            return;
        }
        std::vector<std::uint16_t> halves(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            halves[i * 2] = HalfOf(uv[i].x);
            halves[i * 2 + 1] = HalfOf(uv[i].y);
        }
        channels.push_back({location, 2, GL_HALF_FLOAT, GL_FALSE, append(halves.data(), count * 4)});
    };
    if (gpu.hasUV) texcoords(3, mesh.uv);
    if (gpu.hasColors) {
        const bool unit = std::all_of(mesh.colors.begin(), mesh.colors.end(), [](const Color& c) {
            return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1;
        });
        // Rounded to the nearest byte, so 0.5 becomes 128, which the shader reads back as about
        // 0.502. One component outside [0, 1] keeps the whole channel in floats, as bytes would
        // cut it off.
        if (unit) {
            std::vector<std::uint8_t> bytes(count * 4);
            for (std::size_t i = 0; i < count; ++i) {
                const Color& c = mesh.colors[i];
                const float rgba[4] = {c.r, c.g, c.b, c.a};
                for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<std::uint8_t>(std::lround(rgba[k] * 255));
            }
            channels.push_back({4, 4, GL_UNSIGNED_BYTE, GL_TRUE, append(bytes.data(), count * 4)});
        } else {
            channels.push_back({4, 4, GL_FLOAT, GL_FALSE, append(mesh.colors.data(), count * sizeof(Color))});
        }
    }
    if (gpu.hasUV2) texcoords(7, mesh.uv2);
    // Bone indices stay out of `channels`: they must reach the shader as integers, which takes
    // glVertexAttribIPointer instead of the call the other channels share.
    std::size_t boneIndices = 0;
    GLenum boneIndexType = GL_INT;
    gpu.boneInfluences = 1;
    if (gpu.hasBones) {
        // Each vertex's bones heaviest first, so that a shader reading only the first few reads those that count.
        std::vector<std::int32_t> sortedIndices(count * 4);
        std::vector<std::uint16_t> weights(count * 4);
        int highest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::pair<float, int> bones[4];
            int influences = 0;
            for (int k = 0; k < 4; ++k) {
                // A negative bone index is drawn as bone 0.
                bones[k] = {mesh.boneWeights[i].weight[k], std::max(0, mesh.boneWeights[i].boneIndex[k])};
                influences += bones[k].first > 0;
            }
            // Weights 0.2, 0.5, 0, 0.3 become 0.5, 0.3, 0.2, 0, each keeping its bone, and count
            // as three influences. Equal weights keep their order.
            std::stable_sort(std::begin(bones), std::end(bones), [](const auto& a, const auto& b) { return a.first > b.first; });
            // The largest count of any vertex in the mesh, at least 1. As positive weights come
            // first after the sort, a shader that reads this many bones per vertex misses none of
            // them.
            gpu.boneInfluences = std::max(gpu.boneInfluences, influences);
            for (int k = 0; k < 4; ++k) {
                sortedIndices[i * 4 + k] = bones[k].second;
                highest = std::max(highest, bones[k].second);
                // Spreads [0, 1] over 16 bits: 0.5 becomes 32768. The clamp keeps a value outside
                // that range from wrapping round.
                weights[i * 4 + k] = static_cast<std::uint16_t>(std::lround(std::clamp(bones[k].first, 0.0f, 1.0f) * 65535));
            }
        }
        // One byte per index is enough while the highest is 255 or less. Indices with zero weight
        // count towards the highest as well, since they are stored too.
        if (highest < 256) {
            std::vector<std::uint8_t> indices(sortedIndices.begin(), sortedIndices.end());
            boneIndices = append(indices.data(), indices.size());
            boneIndexType = GL_UNSIGNED_BYTE;
        } else {
            boneIndices = append(sortedIndices.data(), sortedIndices.size() * sizeof(std::int32_t));
        }
        channels.push_back({6, 4, GL_UNSIGNED_SHORT, GL_TRUE, append(weights.data(), weights.size() * 2)});
    }

    // The attribute pointers set from here on are recorded in this vertex array together with the
    // buffer bound at each call, so the vertex buffer must be bound before the loop below.
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
    // The vertex array is reused when a mesh changes. A channel the mesh had before and has no
    // longer would otherwise stay enabled, with an offset into the old layout.
    for (GLuint location : {1u, 2u, 3u, 4u, 6u, 7u}) glDisableVertexAttribArray(location);
    for (const Channel& c : channels) {
        glEnableVertexAttribArray(c.location);
        glVertexAttribPointer(c.location, c.size, c.type, c.normalized, 0, reinterpret_cast<const void*>(c.offset));
    }
    if (gpu.hasBones) {
        glEnableVertexAttribArray(5);
        glVertexAttribIPointer(5, 4, boneIndexType, 0, reinterpret_cast<const void*>(boneIndices));
    } else {
        glDisableVertexAttribArray(5);
    }
    gpu.vertexBytes = data.size();

    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.triangles().size());
    gpu.submeshes.clear();
    // Puts the submeshes one after another in a single index buffer, each recorded as first index
    // and count: two submeshes of 6 and 9 indices become (0, 6) and (6, 9). A mesh without
    // submeshes is treated as one that holds all its triangles.
    for (int submesh = 0; submesh < std::max(1, mesh.subMeshCount()); ++submesh) {
        std::vector<int> triangles = mesh.subMeshCount() ? mesh.GetTriangles(submesh) : mesh.triangles();
        const int first = static_cast<int>(indices.size());
        // An index outside the vertices is replaced by 0, so that the GPU does not read beyond the
        // buffer.
        for (int index : triangles)
            indices.push_back(index >= 0 && static_cast<std::size_t>(index) < count ? static_cast<std::uint32_t>(index) : 0u);
        gpu.submeshes.emplace_back(first, static_cast<int>(triangles.size()));
    }
    // The element buffer binding belongs to the vertex array, so this has to happen before the
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Enables the instance attributes in the new vertex array. The offset 0 is only a start; a
    // batch elsewhere in the instance buffer needs another call with its own offset.
    BindInstanceAttributes(0);
    glBindVertexArray(0);
    return &gpu;
}

// Points the bound vertex array at the instance records starting at byte `offset`, as returned by
// AddInstances. It changes whichever vertex array is bound, so bind the mesh's first. It also
// leaves the instance buffer as the current GL_ARRAY_BUFFER.
void GpuResources::BindInstanceAttributes(std::size_t offset) {
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    // An attribute holds at most four floats, so the sixteen at the start of InstanceData go out
    // as four columns; column 2 starts 32 bytes into the record. Moving them within InstanceData
    // would break this.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(8 + column);
        glVertexAttribPointer(8 + column, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<const void*>(offset + column * 4 * sizeof(float)));
        // A divisor of 1 moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(8 + column, 1);
    }
    glEnableVertexAttribArray(12);
    // The integer form of the call: the shader gets the offset as an int, not converted to float.
    glVertexAttribIPointer(12, 1, GL_INT, sizeof(InstanceData),
                           reinterpret_cast<const void*>(offset + offsetof(InstanceData, boneOffset)));
    glVertexAttribDivisor(12, 1);
    glEnableVertexAttribArray(13);
    glVertexAttribPointer(13, 2, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(offset + offsetof(InstanceData, bakedFrame)));
    glVertexAttribDivisor(13, 1);
    glEnableVertexAttribArray(14);
    glVertexAttribPointer(14, 1, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(offset + offsetof(InstanceData, instanceValue)));
    glVertexAttribDivisor(14, 1);
}

// Gives the texture that holds every frame's bone matrices, three RGBA texels a bone and one row a
// frame: 50 bones and 200 frames make 150 by 200 texels. A buffer texture holds the same rows end
// to end, so frame f of bone b starts at texel f * 150 + b * 3. Returns 0 when it is empty or does
// not fit.
GLuint GpuResources::BakedTexture(const BakedAnimation& baked) {
    BakedEntry& entry = m_Baked[baked.GetInstanceID()];
    // A failure is remembered too: the version is stored before the size check, so an animation
    // that does not fit returns 0 from here afterwards and is reported once per version.
    if (entry.version == baked.version() && entry.baked) return entry.texture;
    entry.version = baked.version();
    entry.baked = const_cast<BakedAnimation*>(&baked);
    const int width = baked.boneCount() * 3, height = baked.frameCount();
    // Widened before multiplying, so that a large product does not overflow an int; a negative
    // count becomes 0.
    const std::size_t texels = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    GLint largestBuffer = 0;
    if (m_BufferTextures) glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &largestBuffer);
    // A buffer texture is limited by its total number of texels, a 2D texture by each side. An
    // empty animation fails as well, but without an error in the log.
    const bool fits = texels > 0 && (m_BufferTextures ? texels <= static_cast<std::size_t>(largestBuffer)
                                                      : width <= m_MaxTextureSize && height <= m_MaxTextureSize);
    if (!fits) {
        if (texels > 0)
            Log::Error("Baked animation \"{}\": {} bones and {} frames do not fit the GPU's textures ({}); its copies "
                       "draw unanimated",
                       baked.name, baked.boneCount(), baked.frameCount(),
                       m_BufferTextures ? fmt::format("{} texels, at most {}", texels, largestBuffer)
                                        : fmt::format("{}×{}, at most {} a side", width, height, m_MaxTextureSize));
        FreeBaked(entry);
        return 0;
    }
    if (!entry.texture) glGenTextures(1, &entry.texture);
    if (m_BufferTextures) {
        if (!entry.buffer) glGenBuffers(1, &entry.buffer);
        glBindBuffer(GL_TEXTURE_BUFFER, entry.buffer);
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(baked.matrices().size() * sizeof(float)),
                     baked.matrices().data(), GL_STATIC_DRAW);
        glBindTexture(GL_TEXTURE_BUFFER, entry.texture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, entry.buffer);
        glBindBuffer(GL_TEXTURE_BUFFER, 0);
        return entry.texture;
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // Unpack alignment is state shared by all uploads, and others here set it to 1, so each upload
    // sets what it needs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, baked.matrices().data());
    // Nearest filtering, because blending neighbouring texels would mix rows of different
    // matrices.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return entry.texture;
}

// Clearing the names lets BakedTexture create new ones later and makes a second call do nothing.
void GpuResources::FreeBaked(BakedEntry& entry) {
    if (entry.texture) glDeleteTextures(1, &entry.texture);
    if (entry.buffer) glDeleteBuffers(1, &entry.buffer);
    entry.texture = entry.buffer = 0;
}

// Returns where the batch starts, in bytes, for BindInstanceAttributes. UploadInstances copies the
// whole list to the start of the buffer, so the offset holds there too. A batch must be added
// before that upload to be in the buffer.
std::size_t GpuResources::AddInstances(const InstanceData* instances, std::size_t count) {
    const std::size_t offset = m_Instances.size() * sizeof(InstanceData);
    m_Instances.insert(m_Instances.end(), instances, instances + count);
    return offset;
}

void GpuResources::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    const std::size_t bytes = m_Instances.size() * sizeof(InstanceData);
    // Grows to at least double, so that a slowly rising count does not reallocate each time: with
    // a capacity of 1000 bytes, a need of 1200 makes it 2000.
    if (bytes > m_InstanceCapacity) {
        m_InstanceCapacity = std::max(bytes, m_InstanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Asking for new storage of the same size lets the driver keep the old one for draws still
        // reading it, instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceCapacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Instances.data());
}

// Sends m_Bones to the bone texture, sixteen floats or four texels a matrix, and leaves it bound
// to texture unit `unit`. It may lengthen m_Bones with zeros or cut it short.
void GpuResources::UploadBones(int unit) {
    constexpr std::size_t kRowFloats = static_cast<std::size_t>(kBoneTextureWidth) * 4;
    // One zero matrix stands in when there are no bones, so the texture has at least one row of
    // storage.
    if (m_Bones.empty()) m_Bones.assign(16, 0.0f);
    const GLint largest = std::max(m_MaxTextureSize, 1);
    // Rounded up, so a partly filled last row counts as a row.
    std::size_t rows = (m_Bones.size() + kRowFloats - 1) / kRowFloats;
    if (rows > static_cast<std::size_t>(largest)) {
        // More bones in view than one texture holds: the last skinned draws read zeroes.
        if (!m_WarnedBoneRows)
            Log::Warning("Renderer: {} bone matrices in one pass exceed the GPU's {}×{} texture; some skinned "
                         "meshes collapse this frame",
                         m_Bones.size() / 16, kBoneTextureWidth, largest);
        m_WarnedBoneRows = true;
        rows = static_cast<std::size_t>(largest);
    }
    // The upload reads whole rows, so the vector must reach the end of the last one. When `rows`
    // was limited above, this same call drops the matrices beyond it.
    m_Bones.resize(rows * kRowFloats, 0.0f);  // the last row whole
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, m_BoneTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage is replaced only when it is too short, and then at least doubled up to the GPU's
    // limit: 5 rows needed with 4 present makes 8. Later, smaller uploads fill just the first
    // rows.
    if (static_cast<int>(rows) > m_BoneRows) {
        m_BoneRows = static_cast<int>(std::min(std::max(rows, static_cast<std::size_t>(m_BoneRows) * 2),
                                               static_cast<std::size_t>(largest)));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTextureWidth, m_BoneRows, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneTextureWidth, static_cast<GLsizei>(rows), GL_RGBA, GL_FLOAT,
                    m_Bones.data());
    // Back to unit 0, since the other methods bind to whichever unit is active and would otherwise
    // replace the bone texture.
    glActiveTexture(GL_TEXTURE0);
}

// A single pixel gives the same colour at any coordinate. The minifying filter has to be set, as
// GL's default expects mipmaps and the texture would count as incomplete without them.
GLuint GpuResources::Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    GLuint texture = 0;
    const std::uint8_t pixel[4] = {r, g, b, a};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

GLuint GpuResources::Checker() {
    constexpr int kSide = 8;
    std::uint8_t pixels[kSide * kSide * 4];
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = pixels + (y * kSide + x) * 4;
            // Cells of two by two pixels: (0, 0) and (1, 1) are magenta, (2, 0) is black. Four
            // cells a side is an even number, so the pattern continues across the edge when it
            // repeats.
            const bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

// Gives a one-channel texture of the image, uploaded again only when its version changes.
GLuint GpuResources::Coverage(const CoverageImage& image) {
    CoverageEntry& entry = m_Coverage[&image];
    if (entry.texture && entry.version == image.version()) return entry.texture;
    if (!entry.texture) {
        glGenTextures(1, &entry.texture);
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // Rows are one byte a pixel with no padding. With the default alignment of 4, a row 5 pixels
    // wide would be read as 8 bytes and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An image with no size, or fewer pixels than its size calls for, becomes a single zero pixel,
    // so that the upload does not read past the vector.
    const bool whole = image.width > 0 && image.height > 0 &&
                       image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height;
    if (!whole) {
        const std::uint8_t empty = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &empty);
        // Recorded as 1 by 1 to match the storage, so that the next whole image of another size
        // allocates anew instead of writing into it.
        entry.width = entry.height = 1;
    } else if (entry.width == image.width && entry.height == image.height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RED, GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE, image.pixels.data());
        entry.width = image.width;
        entry.height = image.height;
    }
    entry.version = image.version();
    return entry.texture;
}

// Loads an image file into a mipmapped texture, or returns 0 with the reason in `why`. A candidate
// that is not found passes to the next extension, but one that is found and cannot be read or
// decoded ends the search.
GLuint GpuResources::LoadImage(const std::string& name, std::string& why) {
    // Looks for a dot only after the last slash, so a folder such as "textures/v1.2/stone" does
    // not count as having an extension.
    const bool hasExtension = name.find('.', name.rfind('/') == std::string::npos ? 0 : name.rfind('/')) != std::string::npos;
    std::vector<std::string> candidates;
    if (hasExtension) candidates.push_back(name);
    else
        for (const char* extension : {".png", ".jpg", ".jpeg", ".tga"}) candidates.push_back(name + extension);
    for (const auto& candidate : candidates) {
        std::string reason;
        auto located = LocateAssetFile(AssetStore::Folder(), candidate, reason);
        if (!located || !Files::IsRegularFile(*located)) {
            if (!located) why = reason;
            continue;
        }
        auto bytes = Files::Read(*located, kMaxDataFileBytes, reason);
        if (!bytes) {
            why = candidate + ": " + reason;
            return 0;
        }
        int width = 0, height = 0, channels = 0;
        stbi_set_flip_vertically_on_load(1);  // uv (0, 0) is the image's bottom left
        // Asks for four channels whatever the file has, to match the GL_RGBA upload; `channels`
        // receives the file's own count and is not used.
        std::uint8_t* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                     static_cast<int>(bytes->size()), &width, &height, &channels, 4);
        if (!pixels) {
            why = candidate + ": not a readable image (" + stbi_failure_reason() + ")";
            return 0;
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // GL has copied the pixels by now, so they can go before the mipmaps are made.
        stbi_image_free(pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        // Counts the mip levels down to 1 by 1: a 300 by 200 image goes 300, 150, 75, 37, 18, 9,
        // 4, 2, 1, which is nine.
        int levels = 1;
        for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
        // The interface's pictures are drawn at their own size: halving them for speed only blurs them.
        const bool interface = name.rfind("textures/ui/", 0) == 0;
        // Remembered so that ApplyTextureQuality can adjust the texture later without loading it
        // again.
        m_Images[texture] = {levels, interface};
        // This leaves the texture bound, which the parameter calls below rely on.
        SetImageQuality(texture, m_Images[texture]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return texture;
    }
    if (why.empty()) why = "no image " + name + ".png or .jpg in the asset folders";
    return 0;
}

// Applies the current quality level's size limit and anisotropic filtering to one loaded image,
// and leaves it bound.
void GpuResources::SetImageQuality(GLuint texture, const ImageTexture& image) {
    const QualityLevel& quality = QualitySettings::current();
    // A negative value means the driver has not been asked yet. Without the extension it stays at
    // 1, which skips the filtering call below.
    if (m_MaxAnisotropy < 0) {
        m_MaxAnisotropy = 1;
        if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_MaxAnisotropy);
        if (m_MaxAnisotropy < quality.anisotropicFiltering)
            Log::Info("Textures: the graphics driver filters at most {}x anisotropically; the quality level \"{}\" "
                      "asks {}x",
                      m_MaxAnisotropy, quality.name, quality.anisotropicFiltering);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    const int limit = image.interface ? 0 : quality.textureLimit;
    // Skips the largest mip levels instead of shrinking the image: a limit of 2 makes a 256-pixel
    // image draw from its 64-pixel level. All levels stay loaded, so the limit can be lifted
    // again. The minimum keeps a small image from skipping past its last level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(limit, image.mipLevels - 1));
    if (m_MaxAnisotropy > 1)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::min(static_cast<float>(quality.anisotropicFiltering), m_MaxAnisotropy));
}

// Does nothing while both settings match those last applied, so it costs little to call often.
// Images loaded in between get the current quality from LoadImage.
void GpuResources::ApplyTextureQuality() {
    const QualityLevel& quality = QualitySettings::current();
    if (quality.textureLimit == m_AppliedTextureLimit && quality.anisotropicFiltering == m_AppliedAnisotropy) return;
    m_AppliedTextureLimit = quality.textureLimit;
    m_AppliedAnisotropy = quality.anisotropicFiltering;
    for (const auto& [texture, image] : m_Images) SetImageQuality(texture, image);
}

// Finds a texture by name: first those already made, then render textures, then the built-in
// colours, then image files. An empty name gives white.
GLuint GpuResources::Texture(const std::string& name, const std::string& fallback) {
    auto found = m_Textures.find(name);
    if (found != m_Textures.end()) return found->second;
    // Looked up afresh each time and not stored in m_Textures: Target may replace the colour
    // texture when the size changes, and the texture belongs to the target, which frees it.
    if (auto target = m_TargetsByName.find(name); target != m_TargetsByName.end() && target->second)
        return Target(*target->second).color;
    GLuint texture = 0;
    if (name == "white" || name.empty()) texture = Solid(255, 255, 255, 255);
    else if (name == "black") texture = Solid(0, 0, 0, 255);
    else if (name == "gray" || name == "grey") texture = Solid(128, 128, 128, 255);
    else if (name == "bump") texture = Solid(128, 128, 255, 255);
    else if (name == "missing") texture = Checker();
    else {
        std::string why;
        texture = LoadImage(name, why);
        if (!texture) {
            Log::Error("Texture \"{}\": {}; drawing {}", name, why,
                       fallback == "missing" ? std::string("a magenta checker in its place") : "it " + fallback);
            // A fallback equal to the name that just failed would recurse without end, so white,
            // which needs no file, takes its place.
            texture = Texture(fallback == name ? "white" : fallback);
            // Stored under the failed name as well, so the file is searched for and the error
            // logged only once.
            m_Textures[name] = texture;
            return texture;
        }
    }
    m_Textures[name] = texture;
    return texture;
}

// Replaces whatever the target held with a new colour texture and framebuffer, and leaves that
// framebuffer bound; Target and Scratch put the earlier binding back. The colour has no mipmaps,
// hence the plain linear filter.
void GpuResources::MakeTarget(GpuRenderTarget& target, int width, int height, bool depth) {
    FreeTarget(target);
    target.width = width;
    target.height = height;
    glGenTextures(1, &target.color);
    glBindTexture(GL_TEXTURE_2D, target.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
    // Depth and stencil share a renderbuffer, which can be drawn against but not sampled by a
    // shader.
    if (depth) {
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    }
}

void GpuResources::FreeTarget(GpuRenderTarget& target) {
    if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.color) glDeleteTextures(1, &target.color);
    if (target.depth) glDeleteRenderbuffers(1, &target.depth);
    // Resets the size along with the names, so the comparisons in Target and Scratch see that
    // nothing is there.
    target = {};
}

// Gives the framebuffer behind a render texture, making it anew when its size or its need for
// depth has changed. A colour name taken earlier is no longer valid after such a change.
GpuRenderTarget& GpuResources::Target(RenderTexture& texture) {
    TargetEntry& entry = m_Targets[texture.GetInstanceID()];
    // The clamped size is what gets stored and compared: a width of 10000 becomes 8192 each time
    // and matches, where comparing the raw value would rebuild the target on every call.
    const int width = std::clamp(texture.width, 1, 8192), height = std::clamp(texture.height, 1, 8192);
    if (!entry.target.framebuffer || entry.target.width != width || entry.target.height != height ||
        (entry.target.depth != 0) != texture.depthBuffer) {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        MakeTarget(entry.target, width, height, texture.depthBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    entry.texture = &texture;
    // This is how Texture learns of a render texture: its name can be found there only after
    // Target has been called for it.
    if (!texture.name.empty()) m_TargetsByName[texture.name] = &texture;
    return entry.target;
}

// A reusable target for passing results between passes. Its contents last only until the slot is
// used again, and asking one slot for alternating sizes rebuilds it each time. `slot` is used as
// an index unchecked, so it must be in range.
GpuRenderTarget& GpuResources::Scratch(int slot, int width, int height, bool depth) {
    GpuRenderTarget& target = m_Scratch[slot];
    if (!target.framebuffer || target.width != width || target.height != height || (target.depth != 0) != depth) {
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        MakeTarget(target, width, height, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    return target;
}

// Frees the GL objects of entries whose reference to their mesh, animation or render texture now
// reads null. Textures loaded by name are not visited. Deleting needs the GL context, so this
// belongs on the thread that has it current.
void GpuResources::Collect() {
    for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
        if (it->second.mesh) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vertexArray);
        glDeleteBuffers(1, &it->second.vertexBuffer);
        glDeleteBuffers(1, &it->second.indexBuffer);
        // erase returns the next entry, so the loop advances only where it keeps one.
        it = m_Meshes.erase(it);
    }
    for (auto it = m_Baked.begin(); it != m_Baked.end();) {
        if (it->second.baked) {
            ++it;
            continue;
        }
        FreeBaked(it->second);
        it = m_Baked.erase(it);
    }
    for (auto it = m_Targets.begin(); it != m_Targets.end();) {
        if (it->second.texture) {
            ++it;
            continue;
        }
        FreeTarget(it->second.target);
        it = m_Targets.erase(it);
    }
    // Names own no GL objects, so dropping the entry is enough; Texture then treats such a name as
    // a built-in or a file.
    std::erase_if(m_TargetsByName, [](const auto& entry) { return !entry.second; });
}

}  // namespace engine
