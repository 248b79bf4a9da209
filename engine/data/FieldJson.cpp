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
#include "engine/data/JsonDocument.h"

namespace engine {
namespace {

// Shared by the loaders below for a value of the wrong JSON type. The message carries the value
// itself unless it is structured, so a large array or object does not flood the log: "expected a
// boolean, found number 3", but just "expected a boolean, found array".
[[noreturn]] void ThrowWrongType(const char* expected, const JsonValue& json) {
    throw FieldError(std::string("expected ") + expected + ", found " + TypeNameOf(json) +
                     (!IsStructured(json) ? " " + Dump(json) : std::string()));
}

// A JSON number as a float; one beyond the float range is an error (it would read as infinity).
float ToFloat(const JsonValue& number) {
    double value = NumberOf(number);
    // The comparison is written so that the valid range must be proven: 3e38 passes, 1e39 throws,
    // and a NaN would throw too because it compares false with everything.
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw FieldError("number " + Dump(number) + " is out of range for a float");
    return static_cast<float>(value);
}

// Calls `use` with a value of the C++ integer type of the given size and signedness.
template <class Use>
decltype(auto) WithIntegerType(const TypeDescriptor& type, Use&& use) {
    // The argument handed to `use` is a zero that serves as a type tag; callers take its type with
    // decltype and ignore its value. `use` must return the same type for all eight integer types,
    // or the deduced return type does not compile.
    switch (type.size) {
        case 1: return type.isSigned ? use(std::int8_t{}) : use(std::uint8_t{});
        case 2: return type.isSigned ? use(std::int16_t{}) : use(std::uint16_t{});
        case 4: return type.isSigned ? use(std::int32_t{}) : use(std::uint32_t{});
        default: return type.isSigned ? use(std::int64_t{}) : use(std::uint64_t{});
    }
}

// Reading at the exact width and signedness matters: the byte 0xC8 is written as 200 for an
// unsigned field and as -56 for a signed one.
Json SaveInteger(const TypeDescriptor& type, const void* value) {
    return WithIntegerType(type, [value](auto number) {
        using Number = decltype(number);
        return Json(*static_cast<const Number*>(value));
    });
}

// Widens the enum to long long so that it can be compared with the numbers in enumValues, whatever
// the size of its underlying type.
long long ReadEnumNumber(const TypeDescriptor& type, const void* value) {
    return WithIntegerType(type, [value](auto number) {
        using Number = decltype(number);
        return static_cast<long long>(*static_cast<const Number*>(value));
    });
}

// Writes exactly as many bytes as the enum's integer type has, so the memory next to the field is
// not touched.
void WriteEnumNumber(const TypeDescriptor& type, void* value, long long number) {
    WithIntegerType(type, [value, number](auto tag) {
        using Number = decltype(tag);
        *static_cast<Number*>(value) = static_cast<Number>(number);
    });
}

void LoadInteger(const TypeDescriptor& type, void* value, const JsonValue& j) {
    if (!IsInteger(j)) ThrowWrongType("an integer", j);
    WithIntegerType(type, [value, &j](auto tag) {
        using T = decltype(tag);
        // Out of the field's range is an error, not a silent wrap.
        if (j.is_uint64() && !j.is_int64()) {
            // Numbers above 9223372036854775807 come here, since smaller ones also read as int64.
            // An unsigned 64-bit field can hold them; for every narrower or signed type the limit
            // check throws.
            const unsigned long long number = j.get_uint64().value_unsafe();
            if (number > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                throw FieldError("integer " + Dump(j) + " is out of range");
            *static_cast<T*>(value) = static_cast<T>(number);
            return;
        }
        // The integer check at the top and the branch above leave just numbers that fit int64, so
        // the value is taken without looking at the error code.
        const long long number = j.get_int64().value_unsafe();
        // The upper limit is compared unsigned because the maximum of a uint64 field would turn
        // into -1 as a long long and refuse everything. Negative numbers skip that half, as they
        // would look huge unsigned. For a uint8 field, 300 passes the lower limit 0 but fails 300
        // <= 255, and -1 fails the lower limit at once; for an int8 field, -128 passes both.
        bool fits = number >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                    (number < 0 || static_cast<unsigned long long>(number) <=
                                       static_cast<unsigned long long>(std::numeric_limits<T>::max()));
        if (!fits) throw FieldError("integer " + Dump(j) + " is out of range");
        *static_cast<T*>(value) = static_cast<T>(number);
    });
}

// When several names share a number, the first in enumValues is written. A number without a name
// is written as an integer, which LoadEnum accepts back.
Json SaveEnum(const TypeDescriptor& type, const void* value) {
    long long number = ReadEnumNumber(type, value);
    if (type.enumValues)
        for (const auto& [name, known] : *type.enumValues)
            if (known == number) return Json(name);
    return Json(number);
}

// Takes a name or an integer. Names must match exactly, including case, and an unknown one is an
// error that lists the known names. An integer need not belong to a name.
void LoadEnum(const TypeDescriptor& type, void* value, const JsonValue& j) {
    if (type.enumValues && j.is_string()) {
        const std::string_view text = TextOf(j);
        for (const auto& [name, number] : *type.enumValues)
            if (name == text) {
                WriteEnumNumber(type, value, number);
                return;
            }
        std::string known;
        for (const auto& [name, number] : *type.enumValues) known += (known.empty() ? "" : ", ") + name;
        throw FieldError("unknown " + std::string(type.enumTypeName) + " value \"" + std::string(text) +
                         "\" (known: " + known + ")");
    }
    if (IsInteger(j)) {
        WriteEnumNumber(type, value, IntegerOf(j));
        return;
    }
    // A string also ends up here when the type has no table of names.
    ThrowWrongType("an enum name", j);
}

// Vector4, Quaternion and Color all fall through to 4; callers pass just the five kinds made of
// floats.
int FloatCount(FieldKind kind) { return kind == FieldKind::Vector2 ? 2 : kind == FieldKind::Vector3 ? 3 : 4; }

Json SaveFloats(const float* values, int count) {
    Json array = Json::array();
    for (int i = 0; i < count; ++i) array.push_back(values[i]);
    return array;
}

// The length must match exactly, so a colour of three numbers is refused instead of getting a
// default alpha. Numbers are stored as they are read: if the third is wrong, the first two have
// already been replaced.
void LoadFloats(float* values, int count, const JsonValue& json) {
    const char* typeName = count == 2 ? "2 numbers" : count == 3 ? "3 numbers" : "4 numbers";
    if (!json.is_array() || static_cast<int>(SizeOf(json)) != count) ThrowWrongType(typeName, json);
    int i = 0;
    for (JsonValue number : ArrayOf(json)) {
        if (!number.is_number()) ThrowWrongType(typeName, json);
        values[i++] = ToFloat(number);
    }
}

// Writes the long form with both tangents for every key, so a curve read from the short form comes
// back as four numbers per key.
Json SaveCurve(const AnimationCurve& curve) {
    Json keys = Json::array();
    for (const Keyframe& key : curve.keys) keys.push_back({key.time, key.value, key.inTangent, key.outTangent});
    return keys;
}

AnimationCurve LoadCurve(const JsonValue& json) {
    // A curve is a list of keys, each [time, value] or [time, value, inTangent, outTangent].
    if (!json.is_array()) ThrowWrongType("a list of curve keys", json);
    // The keys are gathered in a local curve, and LoadValue assigns it after this returns, so a
    // bad key leaves the field's old curve whole.
    AnimationCurve curve;
    for (JsonValue key : ArrayOf(json)) {
        const std::size_t size = SizeOf(key);
        if (!key.is_array() || (size != 2 && size != 4))
            throw FieldError("a curve key is [time, value] or [time, value, inTangent, outTangent]");
        // The size check above admits two or four numbers, which keeps `n` inside this array.
        JsonValue numbers[4];
        std::size_t n = 0;
        for (JsonValue number : ArrayOf(key)) {
            if (!number.is_number()) throw FieldError("a curve key holds numbers only");
            numbers[n++] = number;
        }
        // The short form gets zero tangents: [0.5, 2] becomes time 0.5, value 2 and flat on both
        // sides.
        Keyframe frame{ToFloat(numbers[0]), ToFloat(numbers[1]), 0.0f, 0.0f};
        if (size == 4) {
            frame.inTangent = ToFloat(numbers[2]);
            frame.outTangent = ToFloat(numbers[3]);
        }
        curve.AddKey(frame);
    }
    return curve;
}

// A null clears the reference without asking the context. Anything else is resolved by the
// context, which throws when it finds nothing suitable.
void LoadReference(const TypeDescriptor& type, void* value, const JsonValue& j, SerializationContext& context) {
    if (j.is_null()) {
        type.setReference(value, nullptr);
        return;
    }
    Object* object = context.ResolveReference(j, *type.referenceTarget);
    // setReference does the final type check and returns false for an object of another class.
    if (!type.setReference(value, object))
        throw FieldError("the referenced object is not a " + detail::ReadableTypeName(*type.referenceTarget));
}

// Runs `fill` on a fresh value of `type`, moved in only when it returns.
template <class Fill>
void Replace(const TypeDescriptor& type, void* value, Fill&& fill) {
    // `replace` takes a plain function and a state pointer, so the lambda captures nothing and
    // casts the state back to the caller's `fill`. That pointer is to a callable that lives just
    // for this call.
    type.replace(
        value, [](void* state, void* fresh) { (*static_cast<std::remove_reference_t<Fill>*>(state))(fresh); },
        &fill);
}

// Each element goes back through SaveValue, so lists of structs, tables or other lists nest
// without further code.
Json SaveList(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    Json array = Json::array();
    void* list = const_cast<void*>(value);  // only read
    for (std::size_t i = 0, count = type.listSize(value); i < count; ++i)
        array.push_back(SaveValue(*type.element, type.listElement(list, i), context));
    return array;
}

void LoadList(const TypeDescriptor& type, void* value, const JsonValue& j, SerializationContext& context) {
    if (!j.is_array()) ThrowWrongType("a list", j);
    Replace(type, value, [&](void* list) {
        // Resized before the loop so that each element has its address to be read into and none
        // moves while the others are filled.
        type.listResize(list, SizeOf(j));
        std::size_t i = 0;
        for (JsonValue item : ArrayOf(j)) {
            try {
                LoadValue(*type.element, type.listElement(list, i), item, context);
            } catch (const FieldError& error) {
                // Each level puts its own place in front as the error travels outwards, so a bad
                // third element of m_Speeds reads "m_Speeds: [2]: expected a number, found string
                // "x"".
                throw FieldError("[" + std::to_string(i) + "]: " + error.what());
            }
            ++i;
        }
    });
}

// A table is written as a JSON object from key to value: {"_Color": [1, 1, 1, 1]}.
Json SaveTable(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    // forEachEntry passes its callback a single state pointer, so all that the callback needs is
    // bundled here.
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
    // A member of a local is not moved on return by itself; without the move the whole table would
    // be copied.
    return std::move(writing.table);
}

void LoadTable(const TypeDescriptor& type, void* value, const JsonValue& j, SerializationContext& context) {
    if (!j.is_object()) ThrowWrongType("an object from property name to value", j);
    // Filling a fresh table means entries of the old one that the JSON does not name are gone
    // afterwards, whereas LoadStruct keeps unnamed fields.
    Replace(type, value, [&](void* table) {
        // Members come in key order, not file order, so with errors under both "b" and "a" the one
        // reported is "a", wherever it stands in the file.
        for (const SortedMembers::Entry& member : SortedMembers(j)) {
            const std::string key(member.key);
            try {
                LoadValue(*type.element, type.tableEntry(table, key), member.value, context);
            } catch (const FieldError& error) {
                throw FieldError("\"" + key + "\": " + error.what());
            }
        }
    });
}

// Without heldRecord the struct lies at `value` itself; with it, `value` is a holder that may be
// empty, and an empty one is written as null.
Json SaveStructValue(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    const ClassInfo& info = *type.structInfo();
    if (!type.heldRecord) return SaveStruct(info, value, context);
    const void* record = type.heldRecord(value);
    return record ? SaveStruct(info, record, context) : Json();
}

void LoadStructValue(const TypeDescriptor& type, void* value, const JsonValue& j, SerializationContext& context) {
    const ClassInfo& info = *type.structInfo();
    // A plain struct is filled in place, so unnamed fields keep their values and an error midway
    // leaves the earlier members changed. For a held record, unnamed fields keep what a fresh
    // record has, not what the old one had.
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
    // Required by the interface; DefaultValue saves and never loads, so nothing here calls it.
    Object* ResolveReference(const JsonValue&, const std::type_info&) override { return nullptr; }
    Json WriteReference(const Object*) override { return nullptr; }
};

}  // namespace

// The kind decides which C++ type the pointer is cast to, with no check at run time: `type` must
// describe exactly what lies at `value`. Lists, tables and structs recurse back into this function
// with the same context.
Json SaveValue(const TypeDescriptor& type, const void* value, SerializationContext& context) {
    switch (type.kind) {
        case FieldKind::Bool: return Json(*static_cast<const bool*>(value));
        case FieldKind::Int: return SaveInteger(type, value);
        case FieldKind::Float:
            // Float and double share one kind and are told apart by size.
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

// The counterpart of SaveValue, with the same demand on `type` and `value`. The JSON type is
// tested before anything is written, so a value of the wrong type leaves the field as it was.
void LoadValue(const TypeDescriptor& type, void* value, const JsonValue& j, SerializationContext& context) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!j.is_bool()) ThrowWrongType("a boolean", j);
            *static_cast<bool*>(value) = j.get_bool().value_unsafe();
            return;
        case FieldKind::Int: LoadInteger(type, value, j); return;
        case FieldKind::Float:
            if (!j.is_number()) ThrowWrongType("a number", j);
            if (type.size == sizeof(float)) *static_cast<float*>(value) = ToFloat(j);
            else *static_cast<double*>(value) = static_cast<double>(ToFloat(j));
            return;
        case FieldKind::String:
            if (!j.is_string()) ThrowWrongType("a text", j);
            // The text is a view into the parsed document, so it is copied for the field to
            // outlive that document.
            static_cast<std::string*>(value)->assign(TextOf(j));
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

// Writes every field listed by AllFields, including those that still have their default value.
Json SaveStruct(const ClassInfo& info, const void* value, SerializationContext& context) {
    Json object = Json::object();
    for (const FieldInfo* field : info.AllFields())
        object[field->name] = SaveValue(*field->type, field->address(const_cast<void*>(value)), context);
    return object;
}

// Driven by the members of the JSON, not by the fields. They are read in key order, and those
// before a failing one have already been stored.
void LoadStruct(const ClassInfo& info, void* value, const JsonValue& json, SerializationContext& context) {
    if (!json.is_object()) ThrowWrongType("an object", json);
    for (const SortedMembers::Entry& member : SortedMembers(json)) {
        const FieldInfo* field = info.FindField(member.key);
        // An unknown name is refused, so a misspelt field does not silently keep its old value.
        // Thrown outside the try, it gets no prefix at this level, as the message already names
        // the key.
        if (!field) throw FieldError("unknown field \"" + std::string(member.key) + "\" of " + info.name);
        try {
            LoadValue(*field->type, field->address(value), member.value, context);
        } catch (const FieldError& error) {
            throw FieldError(std::string(member.key) + ": " + error.what());
        }
    }
}

// Makes a whole new object on each call to read one field, so callers that compare many fields pay
// for it each time. `field` must belong to the class of `info`, since its address is worked out on
// that object.
Json DefaultValue(const ClassInfo& info, const FieldInfo& field) {
    DefaultsContext context;
    if (info.create) {
        // The object is destroyed on return; the JSON holds copies of its values and does not
        // point into it.
        std::unique_ptr<Object> fresh = info.create();
        return SaveValue(*field.type, field.address(fresh.get()), context);
    }
    return nullptr;
}

}  // namespace engine
