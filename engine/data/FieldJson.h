// Reflected field values as JSON: how any field the registry describes is written to and read from scene,
// template and asset files. References go through a context that knows the file's objects.
#pragma once

#include <typeinfo>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Reflection.h"

namespace simdjson::dom {
class element;
}  // namespace simdjson::dom

namespace engine {

using Json = nlohmann::json;           // values as written to files
using JsonValue = simdjson::dom::element;  // values as read from files (engine/data/JsonDocument.h)

class ClassInfo;
class Object;
struct FieldInfo;
struct TypeDescriptor;

// Supplied by whoever reads or writes fields as JSON (the tree builder, the object writer): turns
// references into objects and back.
class SerializationContext {
public:
    virtual ~SerializationContext() = default;
    // `reference` is the JSON written for a reference field; `target` the referenced C++ type.
    // Throws FieldError when it cannot be resolved.
    virtual Object* ResolveReference(const JsonValue& reference, const std::type_info& target) = 0;
    virtual Json WriteReference(const Object* object) = 0;
};

// The JSON of a value of `type` at `value`.
Json SaveValue(const TypeDescriptor& type, const void* value, SerializationContext& context);
// Reads `json` into the value of `type` at `value`. Throws FieldError saying what does not fit; the place
// ("[2]: ", "m_Speed: ") is put in front of errors from inside lists, tables and structs.
void LoadValue(const TypeDescriptor& type, void* value, const JsonValue& json, SerializationContext& context);

// The fields of a registered struct as a JSON object, and back (fields not named keep their values).
Json SaveStruct(const ClassInfo& info, const void* value, SerializationContext& context);
void LoadStruct(const ClassInfo& info, void* value, const JsonValue& json, SerializationContext& context);

// A fresh instance's value of the field, as JSON (references and assets read as null); null for classes
// that cannot be made.
Json DefaultValue(const ClassInfo& info, const FieldInfo& field);

}  // namespace engine
