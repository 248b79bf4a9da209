// Materials: a shader name and named float, colour and texture properties that renderers draw with.
// Textures are named by their asset name, as terrain layers name theirs. Also a named asset file:
// {"type": "Material", "fields": {"shader": "Decal", "textures": {"_MainTex": "decals/wood_mark_1"}, ...}}.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {

class Material : public Object {
public:
    std::string shader = "Standard";

    Material() = default;
    explicit Material(std::string materialName, std::string shaderName = "Standard");
    // A copy with the same shader and property values (what a renderer's own material starts as).
    static std::shared_ptr<Material> CopyOf(const Material& original);

    bool HasProperty(const std::string& property) const;
    // Reading a property that was never set gives 0, black or an empty name.
    float GetFloat(const std::string& property) const;
    void SetFloat(const std::string& property, float value);
    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, Color value);
    std::string GetTexture(const std::string& property) const;
    void SetTexture(const std::string& property, const std::string& textureName);

    // The usual main colour and texture ("_Color", "_MainTex").
    Color color() const { return GetColor("_Color"); }
    void SetMainColor(Color value) { SetColor("_Color", value); }
    std::string mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::string textureName) { SetTexture("_MainTex", std::move(textureName)); }

    const std::map<std::string, float>& floats() const { return m_Floats; }
    const std::map<std::string, Color>& colors() const { return m_Colors; }
    const std::map<std::string, std::string>& textures() const { return m_Textures; }

private:
    friend struct MaterialFields;  // the reflection registry's access to the property tables
    std::map<std::string, float> m_Floats;
    std::map<std::string, Color> m_Colors;
    std::map<std::string, std::string> m_Textures;
};

}  // namespace engine
