// Field values ↔ JSON by the kind of the field's type. Messages name what was expected and what was found;
// the caller adds the file, the object and the field.
#include "engine/data/FieldJson.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

namespace engine {
namespace {

[[noreturn]] void ThrowWrongType(const char* expected, const Json& json) {
    throw FieldError(std::string("expected ") + expected + ", found " + json.type_name() +
                     (json.is_primitive() ? " " + json.dump() : std::string()));
}

// A JSON number as a float; one beyond the float range is an error (it would read as infinity).
float ToFloat(const Json& number) {
    double value = number.get<double>();
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw FieldError("number " + number.dump() + " is out of range for a float");
    return static_cast<float>(value);
}

// Calls `use` with a value of the C++ integer type of the given size and signedness.
template <class Use>
decltype(auto) WithIntegerType(const TypeDescriptor& type, Use&& use) {
    switch (type.size) {
        case 1: return type.isSigned ? use(std::int8_t{}) : use(std::uint8_t{});
        case 2: return type.isSigned ? use(std::int16_t{}) : use(std::uint16_t{});
        case 4: return type.isSigned ? use(std::int32_t{}) : use(std::uint32_t{});
        default: return type.isSigned ? use(std::int64_t{}) : use(std::uint64_t{});
    }
}

Json SaveInteger(const TypeDescriptor& type, const void* value) {
    return WithIntegerType(type, [value](auto number) {
        using Number = decltype(number);
        return Json(*static_cast<const Number*>(value));
    });
}

long long ReadEnumNumber(const TypeDescriptor& type, const void* value) {
    return WithIntegerType(type, [value](auto number) {
        using Number = decltype(number);
        return static_cast<long long>(*static_cast<const Number*>(value));
    });
}

void WriteEnumNumber(const TypeDescriptor& type, void* value, long long number) {
    WithIntegerType(type, [value, number](auto tag) {
        using Number = decltype(tag);
        *static_cast<Number*>(value) = static_cast<Number>(number);
    });
}

void LoadInteger(const TypeDescriptor& type, void* value, const Json& j) {
    if (!j.is_number_integer()) ThrowWrongType("an integer", j);
    WithIntegerType(type, [value, &j](auto tag) {
        using T = decltype(tag);
        // Out of the field's range is an error, not a silent wrap.
        bool fits = j.is_number_unsigned()
                        ? j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<T>::max())
                        : j.get<long long>() >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                              (j.get<long long>() < 0 ||
                               static_cast<unsigned long long>(j.get<long long>()) <=
                                   static_cast<unsigned long long>(std::numeric_limits<T>::max()));
        if (!fits) throw FieldError("integer " + j.dump() + " is out of range");
        *static_cast<T*>(value) = j.get<T>();
    });
}

Json SaveEnum(const TypeDescriptor& type, const void* value) {
    long long number = ReadEnumNumber(type, value);
    if (type.enumValues)
        for (const auto& [name, known] : *type.enumValues)
            if (known == number) return Json(name);
    return Json(number);
}

void LoadEnum(const TypeDescriptor& type, void* value, const Json& j) {
    if (type.enumValues && j.is_string()) {
        for (const auto& [name, number] : *type.enumValues)
            if (name == j.get<std::string>()) {
                WriteEnumNumber(type, value, number);
                return;
            }
        std::string known;
        for (const auto& [name, number] : *type.enumValues) known += (known.empty() ? "" : ", ") + name;
        throw FieldError("unknown " + std::string(type.enumTypeName) + " value \"" + j.get<std::string>() +
                         "\" (known: " + known + ")");
    }
    if (j.is_number_integer()) {
        WriteEnumNumber(type, value, j.get<long long>());
        return;
    }
    ThrowWrongType("an enum name", j);
}

int FloatCount(FieldKind kind) { return kind == FieldKind::Vector2 ? 2 : kind == FieldKind::Vector3 ? 3 : 4; }

Json SaveFloats(const float* values, int count) {
    Json array = Json::array();
    for (int i = 0; i < count; ++i) array.push_back(values[i]);
    return array;
}

void LoadFloats(float* values, int count, const Json& json) {
    const char* typeName = count == 2 ? "2 numbers" : count == 3 ? "3 numbers" : "4 numbers";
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

void LoadReference(const TypeDescriptor& type, void* value, const Json& j, SerializationContext& context) {
    if (j.is_null()) {
        type.setReference(value, nullptr);
        return;
    }
    Object* object = context.ResolveReference(j, *type.referenceTarget);
    if (!type.setReference(value, object))
        throw FieldError("the referenced object is not a " + detail::ReadableTypeName(*type.referenceTarget));
}

// Runs `fill` on a fresh value of `type`, moved in only when it returns.
template <class Fill>
void Replace(const TypeDescriptor& type, void* value, Fill&& fill) {
    type.replace(
        value, [](void* state, void* fresh) { (*static_cast<std::remove_reference_t<Fill>*>(state))(fresh); },
        &fill);
}

Json SaveList(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    Json array = Json::array();
    void* list = const_cast<void*>(value);  // only read
    for (std::size_t i = 0, count = type.listSize(value); i < count; ++i)
        array.push_back(SaveValue(*type.element, type.listElement(list, i), context));
    return array;
}

void LoadList(const TypeDescriptor& type, void* value, const Json& j, SerializationContext& context) {
    if (!j.is_array()) ThrowWrongType("a list", j);
    Replace(type, value, [&](void* list) {
        type.listResize(list, j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                LoadValue(*type.element, type.listElement(list, i), j[i], context);
            } catch (const FieldError& error) {
                throw FieldError("[" + std::to_string(i) + "]: " + error.what());
            }
        }
    });
}

// A table is written as a JSON object from key to value: {"_Color": [1, 1, 1, 1]}.
Json SaveTable(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    struct Writing {
        const TypeDescriptor& element;
        SerializationContext& context;
        Json table = Json::object();
    } writing{*type.element, context};
    type.forEachEntry(
        value,
        [](void* state, const std::string& key, const void* entry) {
            auto& w = *static_cast<Writing*>(state);
            w.table[key] = SaveValue(w.element, entry, w.context);
        },
        &writing);
    return std::move(writing.table);
}

void LoadTable(const TypeDescriptor& type, void* value, const Json& j, SerializationContext& context) {
    if (!j.is_object()) ThrowWrongType("an object from property name to value", j);
    Replace(type, value, [&](void* table) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                LoadValue(*type.element, type.tableEntry(table, it.key()), it.value(), context);
            } catch (const FieldError& error) {
                throw FieldError("\"" + it.key() + "\": " + error.what());
            }
        }
    });
}

Json SaveStructValue(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    const ClassInfo& info = *type.structInfo();
    if (!type.heldRecord) return SaveStruct(info, value, context);
    const void* record = type.heldRecord(value);
    return record ? SaveStruct(info, record, context) : Json();
}

void LoadStructValue(const TypeDescriptor& type, void* value, const Json& j, SerializationContext& context) {
    const ClassInfo& info = *type.structInfo();
    if (!type.heldRecord) {
        LoadStruct(info, value, j, context);
        return;
    }
    // A held record is read into a record of its own, so whatever else holds the old one keeps it.
    Replace(type, value, [&](void* fresh) { LoadStruct(info, type.heldRecord(fresh), j, context); });
}

// Writes references as null: defaults never refer to anything.
class DefaultsContext final : public SerializationContext {
public:
    Object* ResolveReference(const Json&, const std::type_info&) override { return nullptr; }
    Json WriteReference(const Object*) override { return nullptr; }
};

}  // namespace

Json SaveValue(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    switch (type.kind) {
        case FieldKind::Bool: return Json(*static_cast<const bool*>(value));
        case FieldKind::Int: return SaveInteger(type, value);
        case FieldKind::Float:
            return type.size == sizeof(float) ? Json(*static_cast<const float*>(value))
                                              : Json(*static_cast<const double*>(value));
        case FieldKind::String: return Json(*static_cast<const std::string*>(value));
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Quaternion:
        case FieldKind::Color: return SaveFloats(static_cast<const float*>(value), FloatCount(type.kind));
        case FieldKind::Curve: return SaveCurve(*static_cast<const AnimationCurve*>(value));
        case FieldKind::Enum: return SaveEnum(type, value);
        case FieldKind::Reference: return context.WriteReference(type.getReference(value));
        case FieldKind::List: return SaveList(type, value, context);
        case FieldKind::Table: return SaveTable(type, value, context);
        case FieldKind::Struct: return SaveStructValue(type, value, context);
    }
    return nullptr;
}

void LoadValue(const TypeDescriptor& type, void* value, const Json& j, SerializationContext& context) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) ThrowWrongType("a boolean", j);
            *static_cast<bool*>(value) = j.get<bool>();
            return;
        case FieldKind::Int: LoadInteger(type, value, j); return;
        case FieldKind::Float:
            if (!j.is_number()) ThrowWrongType("a number", j);
            if (type.size == sizeof(float)) *static_cast<float*>(value) = ToFloat(j);
            else *static_cast<double*>(value) = static_cast<double>(ToFloat(j));
            return;
        case FieldKind::String:
            if (!j.is_string()) ThrowWrongType("a text", j);
            *static_cast<std::string*>(value) = j.get<std::string>();
            return;
        case FieldKind::Vector2:
        case FieldKind::Vector3:
        case FieldKind::Vector4:
        case FieldKind::Quaternion:
        case FieldKind::Color: LoadFloats(static_cast<float*>(value), FloatCount(type.kind), j); return;
        case FieldKind::Curve: *static_cast<AnimationCurve*>(value) = LoadCurve(j); return;
        case FieldKind::Enum: LoadEnum(type, value, j); return;
        case FieldKind::Reference: LoadReference(type, value, j, context); return;
        case FieldKind::List: LoadList(type, value, j, context); return;
        case FieldKind::Table: LoadTable(type, value, j, context); return;
        case FieldKind::Struct: LoadStructValue(type, value, j, context); return;
    }
}

Json SaveStruct(const ClassInfo& info, const void* value, SerializationContext& context) {
    Json object = Json::object();
    for (const FieldInfo* field : info.AllFields())
        object[field->name] = SaveValue(*field->type, field->address(const_cast<void*>(value)), context);
    return object;
}

void LoadStruct(const ClassInfo& info, void* value, const Json& json, SerializationContext& context) {
    if (!json.is_object()) ThrowWrongType("an object", json);
    for (auto it = json.begin(); it != json.end(); ++it) {
        const FieldInfo* field = info.FindField(it.key());
        if (!field) throw FieldError("unknown field \"" + it.key() + "\" of " + info.name);
        try {
            LoadValue(*field->type, field->address(value), it.value(), context);
        } catch (const FieldError& error) {
            throw FieldError(it.key() + ": " + error.what());
        }
    }
}

Json DefaultValue(const ClassInfo& info, const FieldInfo& field) {
    DefaultsContext context;
    if (info.create) {
        std::unique_ptr<Object> fresh = info.create();
        return SaveValue(*field.type, field.address(fresh.get()), context);
    }
    return nullptr;
}

}  // namespace engine
