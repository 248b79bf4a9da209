#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace engine {

namespace {
struct RegistryTables {
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::unordered_map<std::string, ClassInfo*> byName;
    std::unordered_map<std::type_index, ClassInfo*> byType;
};
RegistryTables& Tables() {
    static RegistryTables tables;
    return tables;
}
}  // namespace

ClassInfo& Registry::Add(std::unique_ptr<ClassInfo> info) {
    auto& tables = Tables();
    ClassInfo& added = *info;
    // Files name classes by their short name, so two classes may not share one: the first keeps it.
    if (auto existing = tables.byName.find(added.name); existing != tables.byName.end())
        Log::Error("Two reflected classes are both named '{}' ({} and {}); files can reach only the first", added.name,
                   existing->second->qualifiedName, added.qualifiedName);
    else
        tables.byName[added.name] = &added;
    tables.byType[added.type] = &added;
    tables.classes.push_back(std::move(info));
    return added;
}

const ClassInfo* Registry::Find(std::string_view name) {
    auto& tables = Tables();
    auto found = tables.byName.find(std::string(name));
    return found == tables.byName.end() ? nullptr : found->second;
}

const ClassInfo* Registry::Find(const std::type_info& type) {
    auto& tables = Tables();
    auto found = tables.byType.find(std::type_index(type));
    return found == tables.byType.end() ? nullptr : found->second;
}

const ClassInfo* Registry::Find(std::type_index type) {
    auto& tables = Tables();
    auto found = tables.byType.find(type);
    return found == tables.byType.end() ? nullptr : found->second;
}

const ClassInfo* Registry::Of(const Object& object) { return Find(typeid(object)); }

std::vector<const ClassInfo*> Registry::All() {
    std::vector<const ClassInfo*> all;
    for (const auto& info : Tables().classes) all.push_back(info.get());
    return all;
}

const ClassInfo* ClassInfo::base() const {
    if (!m_baseResolved) {
        m_base = m_baseType == std::type_index(typeid(void)) ? nullptr : Registry::Find(m_baseType);
        m_baseResolved = m_base != nullptr || m_baseType == std::type_index(typeid(void));
    }
    return m_base;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
    for (const ClassInfo* info = this; info; info = info->base())
        if (info == &other) return true;
    return false;
}

const std::vector<const FieldInfo*>& ClassInfo::AllFields() const {
    // Registration is over before the first use, so the list is built once.
    if (!m_allFieldsReady) {
        std::vector<const ClassInfo*> chain;
        for (const ClassInfo* info = this; info; info = info->base()) chain.push_back(info);
        m_allFields.clear();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (const auto& field : (*it)->m_fields) m_allFields.push_back(&field);
        m_allFieldsReady = true;
    }
    return m_allFields;
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const ClassInfo* info = this; info; info = info->base())
        for (const auto& field : info->m_fields)
            if (field.name == fieldName) return &field;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view operationName) const {
    for (const ClassInfo* info = this; info; info = info->base())
        for (const auto& operation : info->m_operations)
            if (operation.name == operationName) return &operation;
    return nullptr;
}

namespace {
// Writes references as null: defaults never refer to anything.
class DefaultsContext final : public SerializationContext {
public:
    Object* ResolveReference(const Json&, const std::type_info&) override { return nullptr; }
    Json WriteReference(const Object*) override { return nullptr; }
};
}  // namespace

Json ClassInfo::DefaultValue(const FieldInfo& field) const {
    DefaultsContext context;
    if (create) {
        std::unique_ptr<Object> fresh = create();
        return field.type->save(field.address(fresh.get()), context);
    }
    return nullptr;
}

void CopyFields(const ClassInfo& info, void* destination, const void* source) {
    for (const FieldInfo* field : info.AllFields())
        field->type->copy(field->address(destination), field->address(const_cast<void*>(source)));
}

void RemapFields(const ClassInfo& info, void* instance, const ReferenceMap& map) {
    for (const FieldInfo* field : info.AllFields())
        if (field->type->remap) field->type->remap(field->address(instance), map);
}

namespace {
// Converts between the simple argument kinds the way a designer expects (an int where a float is wanted).
bool Convert(const Argument& argument, ArgumentKind kind, Argument& converted) {
    switch (kind) {
        case ArgumentKind::None: converted = std::monostate{}; return true;
        case ArgumentKind::Int:
            if (auto* i = std::get_if<int>(&argument)) return converted = *i, true;
            if (auto* f = std::get_if<float>(&argument)) return converted = static_cast<int>(*f), true;
            if (auto* b = std::get_if<bool>(&argument)) return converted = *b ? 1 : 0, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = 0, true;
            return false;
        case ArgumentKind::Float:
            if (auto* f = std::get_if<float>(&argument)) return converted = *f, true;
            if (auto* i = std::get_if<int>(&argument)) return converted = static_cast<float>(*i), true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = 0.0f, true;
            return false;
        case ArgumentKind::Bool:
            if (auto* b = std::get_if<bool>(&argument)) return converted = *b, true;
            if (auto* i = std::get_if<int>(&argument)) return converted = *i != 0, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = false, true;
            return false;
        case ArgumentKind::String:
            if (auto* s = std::get_if<std::string>(&argument)) return converted = *s, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = std::string(), true;
            return false;
        case ArgumentKind::Object:
            if (auto* o = std::get_if<Ref<Object>>(&argument)) return converted = *o, true;
            if (std::holds_alternative<std::monostate>(argument)) return converted = Ref<Object>(), true;
            return false;
    }
    return false;
}
}  // namespace

bool CallOperation(Object& target, const OperationInfo& operation, const Argument& argument) {
    Argument converted;
    if (!Convert(argument, operation.argument, converted)) {
        Log::Error("{}: the argument does not fit the operation's parameter", operation.name);
        return false;
    }
    if (operation.invoke) operation.invoke(target, converted);
    return true;
}

namespace detail {

std::string ShortTypeName(std::string_view qualified) {
    // Mangled names from typeid are never passed here unreadable: keep the last identifier.
    std::size_t colon = qualified.rfind("::");
    std::string_view shortName = colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
    while (!shortName.empty() && (shortName.front() == ' ')) shortName.remove_prefix(1);
    return std::string(shortName);
}

Json SaveVector(const float* values, int count) {
    Json array = Json::array();
    for (int i = 0; i < count; ++i) array.push_back(values[i]);
    return array;
}

void LoadVector(float* values, int count, const Json& json, const char* typeName) {
    if (!json.is_array() || static_cast<int>(json.size()) != count) ThrowWrongType(typeName, json);
    for (int i = 0; i < count; ++i) {
        if (!json[i].is_number()) ThrowWrongType(typeName, json);
        values[i] = ToFloat(json[i]);
    }
}

Json SaveCurve(const AnimationCurve& curve) {
    Json keys = Json::array();
    for (const Keyframe& key : curve.keys) keys.push_back({key.time, key.value, key.inTangent, key.outTangent});
    return keys;
}

AnimationCurve LoadCurve(const Json& json) {
    // A curve is a list of keys, each [time, value] or [time, value, inTangent, outTangent].
    if (!json.is_array()) ThrowWrongType("a list of curve keys", json);
    AnimationCurve curve;
    for (const Json& key : json) {
        if (!key.is_array() || (key.size() != 2 && key.size() != 4))
            throw FieldError("a curve key is [time, value] or [time, value, inTangent, outTangent]");
        for (const Json& number : key)
            if (!number.is_number()) throw FieldError("a curve key holds numbers only");
        Keyframe frame{ToFloat(key[0]), ToFloat(key[1]), 0.0f, 0.0f};
        if (key.size() == 4) {
            frame.inTangent = ToFloat(key[2]);
            frame.outTangent = ToFloat(key[3]);
        }
        curve.AddKey(frame);
    }
    return curve;
}

float ToFloat(const Json& number) {
    double value = number.get<double>();
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw FieldError("number " + number.dump() + " is out of range for a float");
    return static_cast<float>(value);
}

void ThrowWrongType(const char* expected, const Json& json) {
    throw FieldError(std::string("expected ") + expected + ", found " + json.type_name() +
                     (json.is_primitive() ? " " + json.dump() : std::string()));
}

const ClassInfo* StructInfoOf(const std::type_info& type) { return Registry::Find(type); }

Json SaveStruct(const ClassInfo& info, const void* value, SerializationContext& context) {
    Json object = Json::object();
    for (const FieldInfo* field : info.AllFields())
        object[field->name] = field->type->save(field->address(const_cast<void*>(value)), context);
    return object;
}

void LoadStruct(const ClassInfo& info, void* value, const Json& json, SerializationContext& context) {
    if (!json.is_object()) ThrowWrongType("an object", json);
    for (auto it = json.begin(); it != json.end(); ++it) {
        const FieldInfo* field = info.FindField(it.key());
        if (!field) throw FieldError("unknown field \"" + it.key() + "\" of " + info.name);
        try {
            field->type->load(field->address(value), it.value(), context);
        } catch (const FieldError& error) {
            throw FieldError(it.key() + ": " + error.what());
        }
    }
}

}  // namespace detail
}  // namespace engine
