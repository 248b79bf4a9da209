// Shaders by name, for the frame renderer: "Standard" is shaders/Standard.json in the asset folders, a small
// description (the GLSL files of its two stages, its named properties with their defaults, how it blends and
// where it queues) compiled on first use, once per variant. A shader that is missing or does not build is
// reported once, naming the file and the reason, and drawn with the magenta error shader instead.
// Needs a current OpenGL 3.3 core or OpenGL ES 3.0 context; internal to the render module.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Shader.h"

namespace engine {

// The GLSL a context compiles: one shader source serves both, behind the prelude the library puts first.
enum class GlslDialect { Core330, Es300 };

// The version line (and, for ES, the default precisions) that starts every stage in that dialect.
std::string GlslPrelude(GlslDialect dialect);

// Variant bits: a program is built once per shader and combination.
// kVariantNormalMap: the material sets a normal map ("_BumpMap"); shaders that read one define NORMAL_MAP,
// and without it skip the tangent frame (less work per vertex). kVariantBaked: a baked-animation crowd (BAKED),
// posed from the bone matrices of `_BakedBones` at each copy's frame.
enum ShaderVariant : unsigned { kVariantNone = 0, kVariantSkinned = 1, kVariantNormalMap = 2, kVariantBaked = 4 };
// Skinned and baked variants read as many bones a vertex as the mesh has at most (BONE_INFLUENCES, 1–4; the
// weights are uploaded heaviest first): a mesh of one bone a vertex fetches one matrix, not four.
inline unsigned InfluenceVariant(int influences) {
    return static_cast<unsigned>(4 - std::clamp(influences, 1, 4)) << 3;
}
inline int InfluencesOf(unsigned variant) { return 4 - static_cast<int>((variant >> 3) & 3u); }

struct ShaderProgram {
    GLuint id = 0;
    std::shared_ptr<const ShaderDescription> description;
    // The material properties' uniform locations, in description order (-1: the GLSL does not use it).
    std::vector<GLint> propertyLocations;
    std::vector<int> textureUnits;  // per property; -1 for non-textures

    GLint Uniform(const char* name);

private:
    // Looked up by the caller's text as it is: a frame asks for its uniforms without making strings.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> m_Uniforms;
};

class ShaderLibrary {
public:
    explicit ShaderLibrary(GlslDialect dialect);
    ~ShaderLibrary();

    GlslDialect dialect() const { return m_Dialect; }

    // The program of the named shader and variant; the error shader's when it cannot be had. Never null.
    ShaderProgram& Get(const std::string& name, unsigned variant = kVariantNone);
    // True when the named shader loads and builds (its error, if any, logged once).
    bool Has(const std::string& name);
    // The magenta stand-in itself.
    ShaderProgram& ErrorProgram(unsigned variant);
    // The depth-only program of the shadow pass.
    ShaderProgram& ShadowCaster(unsigned variant);
    // Why the shader could not be had: "" when it builds.
    std::string ErrorOf(const std::string& name);
    // Drops every program (shader files are read again on next use).
    void Clear();

private:
    struct Entry {
        std::shared_ptr<const ShaderDescription> description;
        std::string error;
        std::map<unsigned, std::unique_ptr<ShaderProgram>> programs;
    };
    Entry& Find(const std::string& name);
    std::unique_ptr<ShaderProgram> Build(const ShaderDescription& description, unsigned variant, std::string& error);

    GlslDialect m_Dialect;
    std::unordered_map<std::string, Entry> m_Entries;
    std::map<unsigned, std::unique_ptr<ShaderProgram>> m_ErrorPrograms;
    std::map<unsigned, std::unique_ptr<ShaderProgram>> m_ShadowPrograms;
};

}  // namespace engine
