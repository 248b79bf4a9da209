// What the frame renderer keeps on the GPU: meshes (uploaded on first draw and again when their version
// changes), textures by name (PNG/JPEG through stb_image, with mipmaps; a missing one is reported once and
// drawn white, or as the screen layer's checkered placeholder), render textures' frame buffers, baked animations'
// bone matrices, and the coverage images the program makes (glyph atlases). Needs a current OpenGL 3.3 core or
// ES 3.0 context; internal to render.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/BakedAnimation.h"
#include "engine/core/Object.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenLayer.h"

namespace engine {

// Bone matrices lie in rows of this many RGBA32F texels (256 matrices), within ES 3.0's least texture size.
constexpr int kBoneTextureWidth = 1024;

// Per-instance attributes of every mesh draw (locations 8–14): the model matrix, the first bone's index (for a
// baked crowd, where the frame before its time starts), how a baked copy blends to the next frame, and the
// shader's perInstance value.
struct InstanceData {
    float model[16];
    std::int32_t boneOffset;
    float bakedFrame[2];  // from that frame to the next (its stride, or 0 at the clip's end), and how far towards it
    float instanceValue;
};

struct GpuMesh {
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    unsigned version = ~0u;
    int vertexCount = 0;
    std::size_t vertexBytes = 0;  // of the vertex buffer: every channel, packed
    std::vector<std::pair<int, int>> submeshes;  // first index, index count
    bool hasNormals = false, hasTangents = false, hasUV = false, hasColors = false, hasBones = false, hasUV2 = false;
    int boneInfluences = 1;  // the most bones weighing on one vertex (1–4); each vertex's are uploaded heaviest first
    Ref<Mesh> mesh;  // to notice a destroyed mesh
};

struct GpuRenderTarget {
    GLuint framebuffer = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

class GpuResources {
public:
    // `bufferTextures`: the context has them (desktop OpenGL; ES 3.0 has not).
    explicit GpuResources(bool bufferTextures);
    ~GpuResources();

    // The mesh's GPU copy, uploaded or refreshed as needed; null for an empty or unreadable mesh.
    GpuMesh* Mesh(engine::Mesh& mesh);
    // The texture of that name: a render texture named so, else the image file (textures are named by their
    // asset path without extension: "textures/surfaces/concrete"), else one of the built-in "white", "black",
    // "gray", "bump" (a flat normal map), "missing" (a magenta and black checker). A missing file is reported once
    // and reads as `fallback`. Textures under "textures/ui/" keep their full size at every quality level.
    GLuint Texture(const std::string& name, const std::string& fallback = "white");
    // A coverage image's texture (one channel), uploaded again when its version has changed.
    GLuint Coverage(const CoverageImage& image);
    // A render texture's frame buffer, (re)made at its size.
    GpuRenderTarget& Target(RenderTexture& texture);
    // A scratch target of this size (slot 0 and 1 for image effects' ping-pong, 2 for screenshots, 3 for a frame
    // drawn at a render scale below 1).
    GpuRenderTarget& Scratch(int slot, int width, int height, bool depth);

    // Every instance's data for one draw pass goes here; returns the byte offset where `instances` start.
    void BeginInstances() { m_Instances.clear(); }
    std::size_t AddInstances(const InstanceData* instances, std::size_t count);
    void UploadInstances();
    GLuint instanceBuffer() const { return m_InstanceBuffer; }
    // Points the bound vertex array's instance attributes at the instances from this byte offset.
    void BindInstanceAttributes(std::size_t offset);

    // Bone matrices (bone → world) of the skinned draws of a pass, four RGBA32F texels each, in rows of
    // kBoneTextureWidth texels of a 2D texture (ES 3.0 has no buffer textures). Uploading leaves the texture
    // bound to `unit`.
    std::vector<float>& bones() { return m_Bones; }
    void UploadBones(int unit);
    GLuint boneTexture() const { return m_BoneTexture; }

    // Brings the image textures to the current quality level (mip levels skipped, anisotropic filtering) when it
    // changed since they were set: a level chosen while playing applies to what is loaded already.
    void ApplyTextureQuality();

    // The bone matrices of a baked animation as an RGBA32F texture, three texels a bone, a frame's bones one after
    // another: a buffer texture where the context has them, else a 2D texture of a row a frame (ES 3.0). Uploaded
    // on first use and again after a new bake; 0 (reported once) when it is larger than the GPU takes. Bound to
    // bakedTarget().
    GLuint BakedTexture(const BakedAnimation& baked);
    GLenum bakedTarget() const { return m_BufferTextures ? GL_TEXTURE_BUFFER : GL_TEXTURE_2D; }
    // What one frame of a baked animation is in the shader's units: texels in a buffer texture, a row in 2D.
    int BakedFrameStride(const BakedAnimation& baked) const { return m_BufferTextures ? baked.boneCount() * 3 : 1; }

    // Drops meshes, baked animations and render targets whose objects are gone.
    void Collect();
    std::size_t textureCount() const { return m_Textures.size(); }

private:
    GLuint Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    GLuint Checker();
    GLuint LoadImage(const std::string& name, std::string& why);
    struct ImageTexture;
    // Sets an image texture's sampling for the quality level: its first mip level and its anisotropy.
    void SetImageQuality(GLuint texture, const ImageTexture& image);
    struct BakedEntry;
    static void FreeBaked(BakedEntry& entry);
    static void MakeTarget(GpuRenderTarget& target, int width, int height, bool depth);
    static void FreeTarget(GpuRenderTarget& target);

    std::unordered_map<int, GpuMesh> m_Meshes;  // by mesh instance id
    std::unordered_map<std::string, GLuint> m_Textures;
    struct CoverageEntry {
        GLuint texture = 0;
        unsigned version = ~0u;
        int width = 0, height = 0;
    };
    std::unordered_map<const CoverageImage*, CoverageEntry> m_Coverage;
    struct ImageTexture {
        int mipLevels = 1;
        bool interface = false;  // the interface's pictures keep every level
    };
    std::unordered_map<GLuint, ImageTexture> m_Images;  // the textures made from image files
    int m_AppliedTextureLimit = -1, m_AppliedAnisotropy = -1;
    float m_MaxAnisotropy = -1;  // what the driver allows; 1 without the extension; -1 until asked
    struct BakedEntry {
        GLuint texture = 0, buffer = 0;
        unsigned version = ~0u;
        Ref<BakedAnimation> baked;
    };
    std::unordered_map<int, BakedEntry> m_Baked;  // by baked animation instance id
    struct TargetEntry {
        GpuRenderTarget target;
        Ref<RenderTexture> texture;
    };
    std::unordered_map<int, TargetEntry> m_Targets;
    std::unordered_map<std::string, Ref<RenderTexture>> m_TargetsByName;
    GpuRenderTarget m_Scratch[4];
    std::vector<InstanceData> m_Instances;
    GLuint m_InstanceBuffer = 0;
    std::size_t m_InstanceCapacity = 0;
    std::vector<float> m_Bones;
    GLuint m_BoneTexture = 0;
    int m_BoneRows = 0;  // rows the bone texture has room for
    bool m_WarnedBoneRows = false;
    GLint m_MaxTextureSize = 0;
    bool m_BufferTextures = false;
};

}  // namespace engine
