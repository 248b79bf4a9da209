// Shaders as materials and game code see them: a name ("Standard", "Hidden/BloodSplashEffect") whose description,
// shaders/<name>.json in the asset folders, names its GLSL files, its properties with their defaults and how it
// blends. Reading a description needs no GPU, so game code can ask whether a shader exists before making a
// material of it; the renderer builds the GLSL when the shader is first drawn (internal/ShaderLibrary.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

enum class ShaderPropertyType { Float, Color, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    float floatValue = 0;
    Color colorValue = Color::white();
    std::string textureValue = "white";  // a texture's name, or "white", "black", "gray", "bump"
    // A float read per copy drawn (the GLSL's `v_InstanceValue`), from the renderer's SetInstanceFloat, else its
    // material: copies with different values still draw together.
    bool perInstance = false;
};

enum class BlendMode { Off, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode { Back, Front, Off };

// What a shader file says, beyond its GLSL.
struct ShaderDescription {
    std::string name;
    std::string file;  // "shaders/Standard.json"
    std::string vertexFile, fragmentFile;
    std::vector<ShaderProperty> properties;
    int queue = 2000;  // Geometry 2000; 2500 and above draw after the opaque ones, sorted back to front
    BlendMode blend = BlendMode::Off;
    bool zWrite = true;
    bool zTest = true;
    CullMode cull = CullMode::Back;
    // Pulls the surface towards the camera in depth (glPolygonOffset factor, units): marks on walls.
    float offsetFactor = 0, offsetUnits = 0;
    bool isError = false;  // the stand-in for a shader that could not be had
    int instanceProperty = -1;  // the index of the perInstance property (at most one), or -1

    bool transparent() const { return queue >= 2500; }
};

// The shader's description, or null with the reason (naming the file) in `why`.
std::shared_ptr<ShaderDescription> ReadShaderDescription(const std::string& name, std::string& why);

class Shader {
public:
    // Whether a shader of that name has a readable description (a missing or broken one is logged once).
    static bool Exists(const std::string& name);
};

}  // namespace engine
