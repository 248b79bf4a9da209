/*
 * Turns shader names into linked GL programs. ReadShaderDescription parses and checks a JSON
 * description without touching GL; ShaderLibrary reads the GLSL files it names, puts the engine's
 * own text before them and compiles one program for each variant asked for. Find loads a name once
 * and keeps the outcome, good or bad, and Get serves further variants from that entry, building
 * each on first use. A shader or variant that fails is logged and drawn with the magenta error
 * program. Shader::Exists keeps its own locked table, apart from the library's maps, which take no
 * lock here. Calls that build or delete programs need a current GL context.
 */
#include "engine/render/internal/ShaderLibrary.h"

#include "engine/render/internal/GpuResources.h"

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/files/Files.h"

#include <mutex>

namespace engine {
namespace {

// Goes into both stages of every asset shader, so without it no asset shader builds. The built-in
// error and shadow programs do not use it.
constexpr const char* kCommonInclude = "shaders/include/Common.glsl";

// The vertex stage of the built-in programs (error, shadow caster), independent of the asset folder so that
// they build whatever is missing there. Attribute locations are those every mesh is uploaded with.
constexpr const char* kBuiltinVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 5) in ivec4 a_BoneIndices;
layout(location = 6) in vec4 a_BoneWeights;
layout(location = 8) in mat4 a_Model;
layout(location = 12) in int a_BoneOffset;
layout(location = 13) in vec2 a_BakedFrame;
uniform mat4 _ViewProjection;
void main() {
#ifdef SKINNED
    mat4 skin = BoneMatrix(a_BoneOffset + a_BoneIndices[0]) * a_BoneWeights[0];
    for (int i = 1; i < BONE_INFLUENCES; ++i) skin += BoneMatrix(a_BoneOffset + a_BoneIndices[i]) * a_BoneWeights[i];
    vec4 world = skin * vec4(a_Position, 1.0);
#elif defined(BAKED)
    vec4 world = a_Model * (BakedSkin(a_BoneIndices, a_BoneWeights, a_BoneOffset, a_BakedFrame) * vec4(a_Position, 1.0));
#else
    vec4 world = a_Model * vec4(a_Position, 1.0);
#endif
    gl_Position = _ViewProjection * world;
}
)";
// Put before the vertex stage of a skinned variant, of the asset shaders and the built-in ones alike: the bone
// matrices of the pass (bone → world), four texels (columns) each in rows of a 2D float texture, since ES 3.0
// has no buffer textures.
const std::string kBoneMatrix = std::string(R"(
uniform sampler2D _Bones;
mat4 BoneMatrix(int bone) {
    int first = bone * 4;
    ivec2 texel = ivec2(first % )") + std::to_string(kBoneTextureWidth) + ", first / " +
                                std::to_string(kBoneTextureWidth) + R"();
    return mat4(texelFetch(_Bones, texel, 0), texelFetch(_Bones, texel + ivec2(1, 0), 0),
                texelFetch(_Bones, texel + ivec2(2, 0), 0), texelFetch(_Bones, texel + ivec2(3, 0), 0));
}
)";
// Put before the vertex stage of a baked-animation variant (BAKED), of the asset shaders and the built-in ones:
// the pose of a crowd copy, read from the baked bone matrices at the copy's time. Each bone's 3×4 matrix is three
// texels of _BakedBones, a frame's bones one after another: a buffer texture where the context has them
// (BAKED_BUFFER: `frame` counts texels), else rows of a 2D texture, a row a frame (ES 3.0: `frame` counts rows).
// `frame` is where the frame before the copy's time starts, `next` (how far on the frame after it starts, how far
// the time is towards it): the two frames are blended, then the vertex's bones (BONE_INFLUENCES) by their weights.
constexpr const char* kBakedSkin = R"(
#ifdef BAKED_BUFFER
uniform samplerBuffer _BakedBones;
vec4 BakedTexel(int frame, int texel) { return texelFetch(_BakedBones, frame + texel); }
#else
uniform sampler2D _BakedBones;
vec4 BakedTexel(int frame, int texel) { return texelFetch(_BakedBones, ivec2(texel, frame), 0); }
#endif
mat4 BakedSkin(ivec4 bones, vec4 weights, int frame, vec2 next) {
    int a = frame;
    int b = frame + int(next.x);
    float blend = next.y;
    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
    for (int i = 0; i < BONE_INFLUENCES; ++i) {
        float w = weights[i];
        int texel = bones[i] * 3;
        r0 += w * mix(BakedTexel(a, texel), BakedTexel(b, texel), blend);
        r1 += w * mix(BakedTexel(a, texel + 1), BakedTexel(b, texel + 1), blend);
        r2 += w * mix(BakedTexel(a, texel + 2), BakedTexel(b, texel + 2), blend);
    }
    return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}
)";

// Reads no property and no texture, so it depends on nothing a material could fail to supply.
constexpr const char* kErrorFragment = R"(
out vec4 o_Color;
void main() { o_Color = vec4(1.0, 0.0, 1.0, 1.0); }
)";
// Declares no colour output: depth is written by the fixed part of the pipeline. With no discard
// either, every fragment the mesh covers counts, whatever the cut-outs in the mesh's own shader.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// The #define lines for a set of variant bits; the plain variant gives an empty string. They have
// to come before VertexPrelude's text, whose baked loop runs to BONE_INFLUENCES.
std::string VariantDefines(unsigned variant) {
    std::string defines;
    if (variant & kVariantSkinned) defines += "#define SKINNED 1\n";
    if (variant & kVariantNormalMap) defines += "#define NORMAL_MAP 1\n";
    if (variant & kVariantBaked) defines += "#define BAKED 1\n";
    // Only the two bone variants get a count, since only their vertex code loops over bones.
    if (variant & (kVariantSkinned | kVariantBaked))
        defines += "#define BONE_INFLUENCES " + std::to_string(InfluencesOf(variant)) + "\n";
    return defines;
}

// What the engine puts before a vertex stage's own text in this variant.
std::string VertexPrelude(unsigned variant, GlslDialect dialect) {
    // Skinned is tested first, the same order as the #ifdef chain in kBuiltinVertex, so with both
    // bits set the text supplied here and the branch taken there still agree.
    if (variant & kVariantSkinned) return kBoneMatrix;
    // The #define must stand before kBakedSkin, which picks its texture type by it. The choice
    // also fixes what a_BoneOffset means in a baked draw: a texel on desktop GL, a row on ES.
    if (variant & kVariantBaked) return (dialect == GlslDialect::Core330 ? "#define BAKED_BUFFER 1\n" : "") + std::string(kBakedSkin);
    return {};
}

// Compiles the parts as one source, joined in order with nothing between them, so each part must
// bring its own line breaks. Returns 0 on failure with the compiler's message in `log`; on success
// `log` is left as it was. The caller owns the shader returned.
GLuint Compile(GLenum stage, const std::vector<std::string>& parts, std::string& log) {
    std::vector<const char*> sources;
    // These pointers reach into `parts`, which outlives the glShaderSource call. The null length
    // array there means that each string ends at its NUL.
    for (const auto& part : parts) sources.push_back(part.c_str());
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing NUL and may be 0 when there is no message; at
        // least one character is kept so that data() has room. The loop below then strips the NUL
        // and trailing newlines, so the text can end a log line.
        log.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes over both shaders, whether linking succeeds or not: the caller must not use or delete them
// afterwards. Returns 0 on failure, with the linker's message in `log`.
GLuint Link(GLuint vertex, GLuint fragment, std::string& log) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // A shader still attached is only marked for deletion; GL frees it once the program goes.
    // Deleting here means that dropping the program later is the whole clean-up.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        log.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Reads a text file from the asset folder, or gives nullopt with the reason in `why`. The reason
// may lack the path, as "missing file" does, so Build puts the path in front of it.
std::optional<std::string> ReadAsset(const std::string& path, std::string& why) {
    auto located = LocateAssetFile(AssetStore::Folder(), path, why);
    if (!located) return std::nullopt;
    // A path can be located and still not be a regular file, such as a folder; that is reported as
    // missing too.
    if (!Files::IsRegularFile(*located)) {
        why = "missing file";
        return std::nullopt;
    }
    return ReadTextFile(*located, why);
}

// Reads [r, g, b] or [r, g, b, a]; without the fourth number alpha is 1, so [0.5, 0, 0] becomes
// (0.5, 0, 0, 1). Values are not clamped. Every component is checked before `color` is written, so
// a refused value leaves it unchanged.
bool ReadColor(const Json& value, Color& color) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return false;
    for (const auto& component : value)
        if (!component.is_number()) return false;
    color = Color(value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                  value.size() == 4 ? value[3].get<float>() : 1.0f);
    return true;
}

}  // namespace

// Has to begin every source, since GLSL allows nothing but blanks and comments before #version.
// That is why the variant's defines are appended to it and not put in front.
std::string GlslPrelude(GlslDialect dialect) {
    if (dialect == GlslDialect::Core330) return "#version 330 core\n";
    // ES has no default precision for floats in fragment stages nor for most samplers, and a uniform both
    // stages declare must agree in precision: everything is highp, which every ES 3.0 GPU offers in both.
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler3D;\n"
           "precision highp samplerCube;\n"
           "precision highp sampler2DShadow;\n"
           "precision highp sampler2DArray;\n"
           "precision highp isampler2D;\n"
           "precision highp usampler2D;\n";
}

// Starts from the defaults in ShaderDescription and overwrites what the file states. The first bad
// value ends the read: each failing return uses the comma operator, which sets `why` first and
// then yields null, so a half-filled description never gets out.
std::shared_ptr<ShaderDescription> ReadShaderDescription(const std::string& name, std::string& why) {
    const std::string file = "shaders/" + name + ".json";
    if (name.empty()) return why = "no shader name given", nullptr;
    auto text = ReadAsset(file, why);
    if (!text) return nullptr;
    DataError parseError;
    auto json = ParseJson(*text, file, parseError);
    if (!json) {
        why = parseError.ToString();
        return nullptr;
    }
    if (!json->is_object()) {
        why = "a shader description is a JSON object";
        return nullptr;
    }
    auto description = std::make_shared<ShaderDescription>();
    description->name = name;
    description->file = file;
    // GLSL paths are relative to the description's own folder: for "Hidden/Blood" the file is
    // "shaders/Hidden/Blood.json" and the folder "shaders/Hidden/", so "Blood.frag" becomes
    // "shaders/Hidden/Blood.frag", while "include/Quad.vert" becomes "shaders/include/Quad.vert".
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    for (const auto& [key, value] : json->items()) {
        if (key == "vertex" || key == "fragment") {
            if (!value.is_string()) return why = "\"" + key + "\" names a GLSL file", nullptr;
            std::string path = value.get<std::string>();
            // "include/…" files are shared by every shader; others sit beside the description.
            path = path.rfind("include/", 0) == 0 ? "shaders/" + path : folder + path;
            (key == "vertex" ? description->vertexFile : description->fragmentFile) = path;
        } else if (key == "queue") {
            // Any whole number is taken as it is. AlphaTest's 2450 stays below the 2500 at which
            // transparent() begins, so cut-out shaders count as opaque; Transparent and Overlay do
            // not.
            if (value.is_number_integer()) description->queue = value.get<int>();
            else if (value == "Background") description->queue = 1000;
            else if (value == "Geometry") description->queue = 2000;
            else if (value == "AlphaTest") description->queue = 2450;
            else if (value == "Transparent") description->queue = 3000;
            else if (value == "Overlay") description->queue = 4000;
            else return why = "\"queue\" is a number or Background, Geometry, AlphaTest, Transparent, Overlay", nullptr;
        } else if (key == "blend") {
            static const std::map<std::string, BlendMode> kModes = {{"Off", BlendMode::Off},
                                                                    {"Alpha", BlendMode::Alpha},
                                                                    {"Additive", BlendMode::Additive},
                                                                    {"Premultiplied", BlendMode::Premultiplied},
                                                                    {"Multiply", BlendMode::Multiply}};
            // A value that is not a string is sent to end(), so it gets the same message as an
            // unknown mode name.
            auto found = value.is_string() ? kModes.find(value.get<std::string>()) : kModes.end();
            if (found == kModes.end()) return why = "\"blend\" is Off, Alpha, Additive, Premultiplied or Multiply", nullptr;
            description->blend = found->second;
        } else if (key == "cull") {
            static const std::map<std::string, CullMode> kModes = {
                {"Back", CullMode::Back}, {"Front", CullMode::Front}, {"Off", CullMode::Off}};
            auto found = value.is_string() ? kModes.find(value.get<std::string>()) : kModes.end();
            if (found == kModes.end()) return why = "\"cull\" is Back, Front or Off", nullptr;
            description->cull = found->second;
        } else if (key == "zWrite" || key == "zTest") {
            if (!value.is_boolean()) return why = "\"" + key + "\" is true or false", nullptr;
            (key == "zWrite" ? description->zWrite : description->zTest) = value.get<bool>();
        } else if (key == "properties") {
            if (!value.is_object()) return why = "\"properties\" maps property names to {type, default}", nullptr;
            for (const auto& [propertyName, spec] : value.items()) {
                ShaderProperty property;
                property.name = propertyName;
                const std::string where = "property \"" + propertyName + "\": ";
                if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
                    return why = where + "needs a \"type\" (Float, Color or Texture)", nullptr;
                const std::string type = spec["type"].get<std::string>();
                // Null when no default is given; the property then keeps the one in
                // ShaderProperty: 0, white or "white". The pointer reaches into `json`, which
                // lives until the function returns.
                const Json* fallback = spec.contains("default") ? &spec["default"] : nullptr;
                // "Range" is an alias of Float here: the property gets no limits from it.
                if (type == "Float" || type == "Range") {
                    property.type = ShaderPropertyType::Float;
                    if (fallback && !fallback->is_number()) return why = where + "a Float's default is a number", nullptr;
                    if (fallback) property.floatValue = fallback->get<float>();
                } else if (type == "Color") {
                    property.type = ShaderPropertyType::Color;
                    if (fallback && !ReadColor(*fallback, property.colorValue))
                        return why = where + "a Color's default is [r, g, b] or [r, g, b, a]", nullptr;
                } else if (type == "Texture") {
                    property.type = ShaderPropertyType::Texture;
                    if (fallback && !fallback->is_string())
                        return why = where + "a Texture's default is a texture name or white, black, gray, bump", nullptr;
                    // The name is not looked up here, so a texture that does not exist still
                    // passes as a default.
                    if (fallback) property.textureValue = fallback->get<std::string>();
                } else {
                    return why = where + "unknown type \"" + type + "\" (Float, Color or Texture)", nullptr;
                }
                if (spec.contains("perInstance")) {
                    const Json& perInstance = spec["perInstance"];
                    if (!perInstance.is_boolean()) return why = where + "\"perInstance\" is true or false", nullptr;
                    property.perInstance = perInstance.get<bool>();
                }
                if (property.perInstance) {
                    if (property.type != ShaderPropertyType::Float)
                        return why = where + "only a Float can be read per instance", nullptr;
                    // instanceProperty doubles as the sign that one was already found: it is -1
                    // until then. The message names the property that came first.
                    if (description->instanceProperty >= 0)
                        return why = where + "only one property can be read per instance, and \"" +
                                     description->properties[static_cast<std::size_t>(description->instanceProperty)].name +
                                     "\" is",
                               nullptr;
                    // The property is added just below, so the present size is the index it will
                    // have: with two properties already in the list, this stores 2.
                    description->instanceProperty = static_cast<int>(description->properties.size());
                }
                description->properties.push_back(std::move(property));
            }
        } else if (key == "depthOffset") {
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
                return why = "\"depthOffset\" is [factor, units]", nullptr;
            description->offsetFactor = value[0].get<float>();
            description->offsetUnits = value[1].get<float>();
        } else if (key == "description") {
            // Free text for whoever reads the file.
        } else {
            // A misspelt key, such as "zwrite" for "zWrite", makes the whole description fail
            // instead of leaving a default silently in place.
            return why = "unknown key \"" + key + "\"", nullptr;
        }
    }
    // Checked after the loop because the keys may come in any order.
    if (description->vertexFile.empty() || description->fragmentFile.empty())
        return why = "needs \"vertex\" and \"fragment\" GLSL files", nullptr;
    return description;
}

// Answers from a table kept until the process ends, so a file added or mended after the first
// question does not change the answer, and ShaderLibrary::Clear has no effect on it. Only the
// description is judged: a shader can exist here and still fail to compile in the library.
bool Shader::Exists(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    // Held while the file is read too, so two threads asking for the same new name cause one read
    // and one log line; the second waits and finds the answer.
    std::lock_guard lock(mutex);
    auto found = known.find(name);
    if (found != known.end()) return found->second;
    std::string why;
    const bool exists = ReadShaderDescription(name, why) != nullptr;
    // Some reasons already start with a path; the prefix is added only to those that do not, so
    // the path is not printed twice.
    if (!exists) Log::Error("Shader \"{}\": {}", name, why.rfind("shaders/", 0) == 0 ? why : "shaders/" + name + ".json: " + why);
    known[name] = exists;
    return exists;
}

// Remembers each location by name, including the -1 GL gives for a uniform the program lacks, so
// an absent name is also asked for once. GL ignores a glUniform call on location -1.
GLint ShaderProgram::Uniform(const char* name) {
    auto found = m_Uniforms.find(std::string_view(name));
    if (found != m_Uniforms.end()) return found->second;
    GLint location = glGetUniformLocation(id, name);
    m_Uniforms.emplace(name, location);
    return location;
}

ShaderLibrary::ShaderLibrary(GlslDialect dialect) : m_Dialect(dialect) {}
// Deletes GL programs, so the context that made them must still be current when the library is
// destroyed.
ShaderLibrary::~ShaderLibrary() { Clear(); }

// Forgets every program, description and recorded error, so the next request reads the files
// again; this is how a failed shader gets another try. References handed out by Get, ErrorProgram
// or ShadowCaster are dangling afterwards.
void ShaderLibrary::Clear() {
    auto drop = [](std::map<unsigned, std::unique_ptr<ShaderProgram>>& programs) {
        // A variant that failed to build is stored as null, and a built-in program that failed has
        // id 0; neither has anything to delete.
        for (auto& [variant, program] : programs)
            if (program && program->id) glDeleteProgram(program->id);
        programs.clear();
    };
    for (auto& [name, entry] : m_Entries) drop(entry.programs);
    m_Entries.clear();
    drop(m_ErrorPrograms);
    drop(m_ShadowPrograms);
}

// Loads a shader on the first request and returns the stored entry afterwards. A null description
// marks it as unusable, for Has and Get alike.
ShaderLibrary::Entry& ShaderLibrary::Find(const std::string& name) {
    auto found = m_Entries.find(name);
    if (found != m_Entries.end()) return found->second;
    // Entered before anything is read, so a failure is stored as well: a missing shader costs one
    // read and one log line, not one for each draw.
    Entry& entry = m_Entries[name];
    const std::string file = "shaders/" + name + ".json";
    std::string why;
    if (name.empty()) {
        why = "a material names no shader";
    } else if (auto description = ReadShaderDescription(name, why)) {
        entry.description = description;
        // Build the plain variant now, so a broken shader is reported when first asked for.
        if (auto program = Build(*description, kVariantNone, why)) entry.programs[kVariantNone] = std::move(program);
        else entry.description = nullptr;
    }
    if (!entry.description) {
        // Puts the description's path in front unless the reason starts with it. A GLSL error
        // starts with the GLSL file instead, giving "shaders/A.json: shaders/A.vert: does not
        // compile…", which shows both the description and the stage at fault.
        entry.error = why.rfind(file, 0) == 0 ? why : file + ": " + why;
        Log::Error("Shader \"{}\": {}; drawing with the magenta error shader", name, entry.error);
    }
    return entry;
}

// Stricter than Shader::Exists: the plain variant must have compiled and linked, so the first
// question about a name may build a program.
bool ShaderLibrary::Has(const std::string& name) { return Find(name).description != nullptr; }

// Empty for a usable shader. A variant that fails later in Get is logged but not recorded here.
std::string ShaderLibrary::ErrorOf(const std::string& name) { return Find(name).error; }

// Always returns a program object, falling back to the error program of the same variant, so a
// skinned or baked mesh keeps its pose while drawn in magenta.
ShaderProgram& ShaderLibrary::Get(const std::string& name, unsigned variant) {
    Entry& entry = Find(name);
    if (!entry.description) return ErrorProgram(variant);
    auto found = entry.programs.find(variant);
    // A null slot means that this variant was tried and failed; it is not built again.
    if (found != entry.programs.end()) return found->second ? *found->second : ErrorProgram(variant);
    std::string why;
    auto program = Build(*entry.description, variant, why);
    if (!program) Log::Error("Shader \"{}\" (variant {}): {}; drawing with the magenta error shader", name, variant, why);
    auto& slot = entry.programs[variant];
    // Stored even when null, which is what keeps the failure from being repeated and logged on
    // each draw.
    slot = std::move(program);
    return slot ? *slot : ErrorProgram(variant);
}

// Reads the GLSL afresh for each variant, compiles both stages and links them. On failure it
// returns null with `error` naming the file concerned, and leaves no GL object behind.
std::unique_ptr<ShaderProgram> ShaderLibrary::Build(const ShaderDescription& description, unsigned variant,
                                                    std::string& error) {
    std::string why;
    auto common = ReadAsset(kCommonInclude, why);
    if (!common) return error = std::string(kCommonInclude) + ": " + why, nullptr;
    auto vertexSource = ReadAsset(description.vertexFile, why);
    if (!vertexSource) return error = description.vertexFile + ": " + why, nullptr;
    auto fragmentSource = ReadAsset(description.fragmentFile, why);
    if (!fragmentSource) return error = description.fragmentFile + ": " + why, nullptr;

    // Line numbers in compiler messages count from the top of each file: source 1 is the common include,
    // source 2 the stage's own file.
    const std::string header = GlslPrelude(m_Dialect) + VariantDefines(variant);
    std::string log;
    // The #version line comes first, then the defines that the prelude and the files test. The
    // newline before the second #line guards against an include whose last line is not ended: a
    // directive must start on a line of its own.
    GLuint vertex = Compile(GL_VERTEX_SHADER,
                            {header + "#define VERTEX 1\n", VertexPrelude(variant, m_Dialect), "#line 1 1\n", *common,
                             "\n#line 1 2\n", *vertexSource},
                            log);
    if (!vertex) return error = description.vertexFile + ": does not compile (source 2 is this file, 1 is " +
                                kCommonInclude + "): " + log,
                  nullptr;
    GLuint fragment = Compile(
        GL_FRAGMENT_SHADER, {header + "#define FRAGMENT 1\n", "#line 1 1\n", *common, "\n#line 1 2\n", *fragmentSource}, log);
    if (!fragment) {
        // Link has not run yet, so the vertex shader still belongs to this function.
        glDeleteShader(vertex);
        return error = description.fragmentFile + ": does not compile (source 2 is this file, 1 is " +
                       kCommonInclude + "): " + log,
               nullptr;
    }
    GLuint id = Link(vertex, fragment, log);
    if (!id) return error = description.file + ": its stages do not link: " + log, nullptr;

    auto program = std::make_unique<ShaderProgram>();
    program->id = id;
    // The program keeps its own copy, so it does not depend on the caller's description staying
    // alive.
    program->description = std::shared_ptr<const ShaderDescription>(
        std::make_shared<ShaderDescription>(description));
    // glUniform1i writes to the program in use, so this one must be bound before the samplers are
    // set. It stays bound on return.
    glUseProgram(id);
    int unit = 0;
    // Fills two lists parallel to description.properties. Texture units count textures only: for
    // texture, float, texture the units are 0, -1, 1. A texture the GLSL does not use still takes
    // its unit, so the numbering follows from the description alone and is the same in every
    // variant.
    for (const auto& property : description.properties) {
        GLint location = glGetUniformLocation(id, property.name.c_str());
        program->propertyLocations.push_back(location);
        if (property.type == ShaderPropertyType::Texture) {
            program->textureUnits.push_back(unit);
            if (location >= 0) glUniform1i(location, unit);
            ++unit;
        } else {
            program->textureUnits.push_back(-1);
        }
    }
    return program;
}

// Built on first use for each variant from text compiled into the engine, so it works when the
// asset folder does not. The slot is filled even if the build fails, with id 0, so the failure is
// logged once.
ShaderProgram& ShaderLibrary::ErrorProgram(unsigned variant) {
    auto& slot = m_ErrorPrograms[variant];
    if (!slot) {
        std::string log;
        const std::string header = GlslPrelude(m_Dialect) + VariantDefines(variant);
        GLuint vertex = Compile(GL_VERTEX_SHADER, {header, VertexPrelude(variant, m_Dialect), kBuiltinVertex}, log);
        GLuint fragment = Compile(GL_FRAGMENT_SHADER, {header, kErrorFragment}, log);
        slot = std::make_unique<ShaderProgram>();
        slot->id = vertex && fragment ? Link(vertex, fragment, log) : 0;
        if (!slot->id) Log::Error("The built-in error shader does not build: {}", log);
        auto description = std::make_shared<ShaderDescription>();
        description->name = "Hidden/InternalErrorShader";
        description->isError = true;
        slot->description = description;
    }
    return *slot;
}

// One depth-only program per variant, shared by all shaders. It uses the same built-in vertex
// stage as the error program, so a shadow follows the skinned or baked pose. Like ErrorProgram, it
// keeps a failed build as id 0.
ShaderProgram& ShaderLibrary::ShadowCaster(unsigned variant) {
    auto& slot = m_ShadowPrograms[variant];
    if (!slot) {
        std::string log;
        const std::string header = GlslPrelude(m_Dialect) + VariantDefines(variant);
        GLuint vertex = Compile(GL_VERTEX_SHADER, {header, VertexPrelude(variant, m_Dialect), kBuiltinVertex}, log);
        GLuint fragment = Compile(GL_FRAGMENT_SHADER, {header, kShadowFragment}, log);
        slot = std::make_unique<ShaderProgram>();
        slot->id = vertex && fragment ? Link(vertex, fragment, log) : 0;
        if (!slot->id) Log::Error("The built-in shadow caster shader does not build: {}", log);
        slot->description = std::make_shared<ShaderDescription>();
    }
    return *slot;
}

}  // namespace engine
