/*
 * Keeps a material's values in three maps keyed by property name, with getters that leave the maps
 * untouched and setters that create or overwrite an entry. The rest describes those maps for
 * reflection: PropertyTable builds a descriptor per value type, the DescribeType specializations
 * hand it out, and the registration at the end names the fields. The specializations stand before
 * that registration because a template must be specialized before anything instantiates it.
 */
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

// A name found in one table is enough. A float set to 0 counts as present here, though GetFloat
// returns the same 0 for a missing one.
bool Material::HasProperty(const std::string& property) const {
    return m_Floats.count(property) || m_Colors.count(property) || m_Textures.count(property);
}

float Material::GetFloat(const std::string& property) const {
    // find rather than operator[], which would insert the missing name and cannot be called on a
    // const map.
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
void Material::SetTexture(const std::string& property, const std::string& textureName) {
    // Effects set their textures every frame: the same name again costs no copy.
    std::string& slot = m_Textures[property];
    if (slot != textureName) slot = textureName;
}

}  // namespace engine

namespace engine {

// Material's friend, so it can form pointers to the private maps, which the registration below
// passes on.
struct MaterialFields {
    static constexpr auto floats = &Material::m_Floats;
    static constexpr auto colors = &Material::m_Colors;
    static constexpr auto textures = &Material::m_Textures;
};

namespace {
// A property table: property name → value, written as a JSON object ({"_Color": [1, 1, 1, 1]}).
template <class Value>
TypeDescriptor PropertyTable(const char* typeName) {
    using Table = std::map<std::string, Value>;
    TypeDescriptor d;
    d.name = typeName;
    d.kind = FieldKind::Table;
    d.type = &typeid(Table);
    d.element = &DescribeType<Value>();
    d.copy = &detail::CopyValue<Table>;
    d.replace = &detail::ReplaceValue<Table>;
    // Visits in name order, as std::map is sorted. The visitor gets a pointer into the map, not a
    // copy.
    d.forEachEntry = [](const void* value, TypeDescriptor::EntryVisitor visit, void* state) {
        for (const auto& [property, v] : *static_cast<const Table*>(value)) visit(state, property, &v);
    };
    // operator[] adds a missing name with a zero, default or empty value, so the caller can fill
    // the entry in place. Later insertions do not move it.
    d.tableEntry = [](void* value, const std::string& property) -> void* {
        return &(*static_cast<Table*>(value))[property];
    };
    return d;
}
}  // namespace

}  // namespace engine

template <>
const engine::TypeDescriptor& engine::DescribeType<std::map<std::string, float>>() {
    // Built on the first call and kept, so every caller gets the same object.
    static const TypeDescriptor descriptor = PropertyTable<float>("FloatProperties");
    return descriptor;
}
template <>
const engine::TypeDescriptor& engine::DescribeType<std::map<std::string, engine::Color>>() {
    static const TypeDescriptor descriptor = PropertyTable<Color>("ColorProperties");
    return descriptor;
}
template <>
const engine::TypeDescriptor& engine::DescribeType<std::map<std::string, std::string>>() {
    static const TypeDescriptor descriptor = PropertyTable<std::string>("TextureProperties");
    return descriptor;
}

TARROW_REFLECT(engine::Material, engine::Object, [](auto& c) {
    TARROW_FIELD(shader);
    c.field("floats", engine::MaterialFields::floats);
    c.field("colors", engine::MaterialFields::colors);
    c.field("textures", engine::MaterialFields::textures);
});
