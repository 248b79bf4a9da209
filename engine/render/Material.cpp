#include "engine/render/Material.h"

#include "engine/core/Reflection.h"

namespace engine {

Material::Material(std::string materialName, std::string shaderName) : shader(std::move(shaderName)) {
    name = std::move(materialName);
}

std::shared_ptr<Material> Material::CopyOf(const Material& original) {
    auto copy = std::make_shared<Material>(original.name, original.shader);
    copy->m_Floats = original.m_Floats;
    copy->m_Colors = original.m_Colors;
    copy->m_Textures = original.m_Textures;
    return copy;
}

bool Material::HasProperty(const std::string& property) const {
    return m_Floats.count(property) || m_Colors.count(property) || m_Textures.count(property);
}

float Material::GetFloat(const std::string& property) const {
    auto found = m_Floats.find(property);
    return found == m_Floats.end() ? 0.0f : found->second;
}
void Material::SetFloat(const std::string& property, float value) { m_Floats[property] = value; }

Color Material::GetColor(const std::string& property) const {
    auto found = m_Colors.find(property);
    return found == m_Colors.end() ? Color(0, 0, 0, 0) : found->second;
}
void Material::SetColor(const std::string& property, Color value) { m_Colors[property] = value; }

std::string Material::GetTexture(const std::string& property) const {
    auto found = m_Textures.find(property);
    return found == m_Textures.end() ? std::string() : found->second;
}
void Material::SetTexture(const std::string& property, std::string textureName) { m_Textures[property] = std::move(textureName); }

}  // namespace engine

TARROW_REFLECT(engine::Material, engine::Object, [](auto& c) { c.field("shader", &engine::Material::shader); });
