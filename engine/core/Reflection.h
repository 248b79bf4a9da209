// The reflection registry: for every component, asset and data-record type, its name, base, factory,
// fields (name, type, default, accessor) and operations callable by name. Copies, scene files and named
// calls all go through this one table.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

using Json = nlohmann::json;
class ClassInfo;
class Routine;

// A field value that does not fit its field; the loader adds where it happened.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Supplied by whoever reads or writes fields as JSON (the scene loader): turns references into
// objects and back.
class SerializationContext {
public:
    virtual ~SerializationContext() = default;
    // `reference` is the JSON written for a reference field; `target` the referenced C++ type.
    // Throws FieldError when it cannot be resolved.
    virtual Object* ResolveReference(const Json& reference, const std::type_info& target) = 0;
    virtual Json WriteReference(const Object* object) = 0;
};

// Source object → copy, used to re-point references inside a copied tree.
using ReferenceMap = std::unordered_map<const Object*, Object*>;

enum class FieldKind { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Curve, Enum, Reference, List, Struct };

// How values of one C++ type are copied, re-pointed, written and read.
struct TypeDescriptor {
    std::string name;
    FieldKind kind;
    const std::type_info* type = nullptr;
    const TypeDescriptor* element = nullptr;             // lists: the element type
    const std::type_info* referenceTarget = nullptr;     // references: the T of Ref<T>
    const ClassInfo* (*structInfo)() = nullptr;          // reflected structs
    const std::vector<std::pair<std::string, long long>>* enumValues = nullptr;
    void (*copy)(void* destination, const void* source) = nullptr;
    void (*remap)(void* value, const ReferenceMap& map) = nullptr;  // null when the type holds no references
    Json (*save)(const void* value, SerializationContext& context) = nullptr;
    void (*load)(void* value, const Json& json, SerializationContext& context) = nullptr;
};

template <class T>
const TypeDescriptor& DescribeType();

// Enums are registered with their names (TARROW_ENUM) so files can name their values.
template <class E>
struct EnumNames;

struct FieldInfo {
    std::string name;
    const TypeDescriptor* type;
    // The field inside an instance: for classes the instance is passed as Object*, for structs as the struct.
    std::function<void*(void* instance)> address;
};

// The argument of an operation called by name: none, or one simple value.
using Argument = std::variant<std::monostate, int, float, bool, std::string, Ref<Object>>;
enum class ArgumentKind { None, Int, Float, Bool, String, Object };

struct OperationInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    bool isRoutine = false;
    std::function<void(Object&, const Argument&)> invoke;           // plain operations
    std::function<Routine(Object&, const Argument&)> startRoutine;  // routines
};

class ClassInfo {
public:
    std::string name;             // short name used in files ("FirstPersonCharacterController")
    std::string qualifiedName;    // as written in code
    std::type_index type{typeid(void)};
    bool isStruct = false;
    std::function<std::unique_ptr<Object>()> create;  // empty for abstract classes and structs

    const ClassInfo* base() const;
    bool IsA(const ClassInfo& other) const;
    // Own fields and operations come after the base's, in registration order.
    const std::vector<const FieldInfo*>& AllFields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    const std::vector<FieldInfo>& ownFields() const { return m_fields; }
    // A fresh instance's value of the field, as JSON (references and assets read as null).
    Json DefaultValue(const FieldInfo& field) const;

    std::vector<FieldInfo> m_fields;
    std::vector<OperationInfo> m_operations;
    std::type_index m_baseType{typeid(void)};
    mutable const ClassInfo* m_base = nullptr;
    mutable bool m_baseResolved = false;
    mutable std::vector<const FieldInfo*> m_allFields;
    mutable bool m_allFieldsReady = false;
};

class Registry {
public:
    static const ClassInfo* Find(std::string_view name);
    static const ClassInfo* Find(const std::type_info& type);
    static const ClassInfo* Find(std::type_index type);
    // The class of an object's most derived type, or null when it was never registered.
    static const ClassInfo* Of(const Object& object);
    template <class T>
    static const ClassInfo* Get() {
        return Find(typeid(T));
    }
    static std::vector<const ClassInfo*> All();

    static ClassInfo& Add(std::unique_ptr<ClassInfo> info);
};

// Copies every registered field of `source` into `destination` (same class).
void CopyFields(const ClassInfo& info, void* destination, const void* source);
// Re-points every reference field of `instance` found in `map`.
void RemapFields(const ClassInfo& info, void* instance, const ReferenceMap& map);
// Calls an operation by name with conversion of the argument; false when it does not exist.
bool CallOperation(Object& target, const OperationInfo& operation, const Argument& argument);

namespace detail {
std::string ShortTypeName(std::string_view qualified);

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T, class = void>
struct IsReflectedStruct : std::false_type {};
template <class T>
struct IsReflectedStruct<T, std::void_t<decltype(T::kReflectedStruct)>> : std::true_type {};
template <class T, class = void>
struct HasEnumNames : std::false_type {};
template <class T>
struct HasEnumNames<T, std::void_t<decltype(EnumNames<T>::Values())>> : std::true_type {};

Json SaveVector(const float* values, int count);
void LoadVector(float* values, int count, const Json& json, const char* typeName);
Json SaveCurve(const AnimationCurve& curve);
AnimationCurve LoadCurve(const Json& json);
[[noreturn]] void ThrowWrongType(const char* expected, const Json& json);
// A JSON number as a float; one beyond the float range is an error (it would read as infinity).
float ToFloat(const Json& number);
const ClassInfo* StructInfoOf(const std::type_info& type);

template <class T>
void CopyValue(void* destination, const void* source) {
    *static_cast<T*>(destination) = *static_cast<const T*>(source);
}

template <class T>
TypeDescriptor MakeDescriptor() {
    TypeDescriptor d;
    d.type = &typeid(T);
    d.copy = &CopyValue<T>;
    if constexpr (std::is_same_v<T, bool>) {
        d.name = "bool";
        d.kind = FieldKind::Bool;
        d.save = [](const void* v, SerializationContext&) { return Json(*static_cast<const bool*>(v)); };
        d.load = [](void* v, const Json& j, SerializationContext&) {
            if (!j.is_boolean()) ThrowWrongType("a boolean", j);
            *static_cast<bool*>(v) = j.get<bool>();
        };
    } else if constexpr (std::is_enum_v<T>) {
        d.kind = FieldKind::Enum;
        if constexpr (HasEnumNames<T>::value) {
            d.name = ShortTypeName(EnumNames<T>::TypeName());
            d.enumValues = &EnumNames<T>::Values();
        } else {
            d.name = "enum";
        }
        d.save = [](const void* v, SerializationContext&) {
            long long value = static_cast<long long>(*static_cast<const T*>(v));
            if constexpr (HasEnumNames<T>::value)
                for (const auto& [name, number] : EnumNames<T>::Values())
                    if (number == value) return Json(name);
            return Json(value);
        };
        d.load = [](void* v, const Json& j, SerializationContext&) {
            if constexpr (HasEnumNames<T>::value) {
                if (j.is_string()) {
                    for (const auto& [name, number] : EnumNames<T>::Values())
                        if (name == j.get<std::string>()) {
                            *static_cast<T*>(v) = static_cast<T>(number);
                            return;
                        }
                    std::string known;
                    for (const auto& [name, number] : EnumNames<T>::Values()) known += (known.empty() ? "" : ", ") + name;
                    throw FieldError("unknown " + std::string(EnumNames<T>::TypeName()) + " value \"" +
                                     j.get<std::string>() + "\" (known: " + known + ")");
                }
            }
            if (j.is_number_integer()) {
                *static_cast<T*>(v) = static_cast<T>(j.get<long long>());
                return;
            }
            ThrowWrongType("an enum name", j);
        };
    } else if constexpr (std::is_integral_v<T>) {
        d.name = "int";
        d.kind = FieldKind::Int;
        d.save = [](const void* v, SerializationContext&) { return Json(*static_cast<const T*>(v)); };
        d.load = [](void* v, const Json& j, SerializationContext&) {
            if (!j.is_number_integer()) ThrowWrongType("an integer", j);
            // Out of the field's range is an error, not a silent wrap.
            bool fits = j.is_number_unsigned()
                            ? j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<T>::max())
                            : j.get<long long>() >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                                  (j.get<long long>() < 0 ||
                                   static_cast<unsigned long long>(j.get<long long>()) <=
                                       static_cast<unsigned long long>(std::numeric_limits<T>::max()));
            if (!fits) throw FieldError("integer " + j.dump() + " is out of range");
            *static_cast<T*>(v) = j.get<T>();
        };
    } else if constexpr (std::is_floating_point_v<T>) {
        d.name = "float";
        d.kind = FieldKind::Float;
        d.save = [](const void* v, SerializationContext&) { return Json(*static_cast<const T*>(v)); };
        d.load = [](void* v, const Json& j, SerializationContext&) {
            if (!j.is_number()) ThrowWrongType("a number", j);
            *static_cast<T*>(v) = static_cast<T>(ToFloat(j));
        };
    } else if constexpr (std::is_same_v<T, std::string>) {
        d.name = "string";
        d.kind = FieldKind::String;
        d.save = [](const void* v, SerializationContext&) { return Json(*static_cast<const std::string*>(v)); };
        d.load = [](void* v, const Json& j, SerializationContext&) {
            if (!j.is_string()) ThrowWrongType("a text", j);
            *static_cast<std::string*>(v) = j.get<std::string>();
        };
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
                         std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>) {
        constexpr int count = sizeof(T) / sizeof(float);
        if constexpr (std::is_same_v<T, Vector2>) d.name = "Vector2", d.kind = FieldKind::Vector2;
        if constexpr (std::is_same_v<T, Vector3>) d.name = "Vector3", d.kind = FieldKind::Vector3;
        if constexpr (std::is_same_v<T, Vector4>) d.name = "Vector4", d.kind = FieldKind::Vector4;
        if constexpr (std::is_same_v<T, Quaternion>) d.name = "Quaternion", d.kind = FieldKind::Quaternion;
        if constexpr (std::is_same_v<T, Color>) d.name = "Color", d.kind = FieldKind::Color;
        d.save = [](const void* v, SerializationContext&) {
            return SaveVector(reinterpret_cast<const float*>(v), count);
        };
        d.load = [](void* v, const Json& j, SerializationContext&) {
            LoadVector(reinterpret_cast<float*>(v), count, j, count == 2 ? "2 numbers" : count == 3 ? "3 numbers" : "4 numbers");
        };
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        d.name = "AnimationCurve";
        d.kind = FieldKind::Curve;
        d.save = [](const void* v, SerializationContext&) { return SaveCurve(*static_cast<const AnimationCurve*>(v)); };
        d.load = [](void* v, const Json& j, SerializationContext&) { *static_cast<AnimationCurve*>(v) = LoadCurve(j); };
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        d.name = "reference";
        d.kind = FieldKind::Reference;
        d.referenceTarget = &typeid(Target);
        d.remap = [](void* v, const ReferenceMap& map) {
            auto& ref = *static_cast<T*>(v);
            if (Object* object = ref.object()) {
                auto found = map.find(object);
                if (found != map.end()) ref = CastFromObject<Target>(found->second);
            }
        };
        d.save = [](const void* v, SerializationContext& context) {
            return context.WriteReference(static_cast<const T*>(v)->object());
        };
        d.load = [](void* v, const Json& j, SerializationContext& context) {
            auto& ref = *static_cast<T*>(v);
            if (j.is_null()) {
                ref = nullptr;
                return;
            }
            Object* object = context.ResolveReference(j, typeid(Target));
            // Checked even for classes: a file may name an object of any type.
            Target* target = object ? dynamic_cast<Target*>(object) : nullptr;
            if (object && !target) throw FieldError("the referenced object is not a " + ShortTypeName(typeid(Target).name()));
            ref = target;
        };
    } else if constexpr (IsVector<T>::value) {
        using Element = typename IsVector<T>::Element;
        d.name = "list";
        d.kind = FieldKind::List;
        d.element = &DescribeType<Element>();
        if (d.element->remap)
            d.remap = [](void* v, const ReferenceMap& map) {
                const TypeDescriptor& element = DescribeType<Element>();
                for (auto& item : *static_cast<T*>(v)) element.remap(&item, map);
            };
        d.save = [](const void* v, SerializationContext& context) {
            const TypeDescriptor& element = DescribeType<Element>();
            Json array = Json::array();
            for (const auto& item : *static_cast<const T*>(v)) array.push_back(element.save(&item, context));
            return array;
        };
        d.load = [](void* v, const Json& j, SerializationContext& context) {
            if (!j.is_array()) ThrowWrongType("a list", j);
            const TypeDescriptor& element = DescribeType<Element>();
            T result(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                try {
                    element.load(&result[i], j[i], context);
                } catch (const FieldError& error) {
                    throw FieldError("[" + std::to_string(i) + "]: " + error.what());
                }
            }
            *static_cast<T*>(v) = std::move(result);
        };
    } else if constexpr (IsReflectedStruct<T>::value) {
        d.name = ShortTypeName(T::kReflectedStruct);
        d.kind = FieldKind::Struct;
        d.structInfo = [] { return StructInfoOf(typeid(T)); };
        d.remap = [](void* v, const ReferenceMap& map) { RemapFields(*StructInfoOf(typeid(T)), v, map); };
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
    return d;
}

Json SaveStruct(const ClassInfo& info, const void* value, SerializationContext& context);
void LoadStruct(const ClassInfo& info, void* value, const Json& json, SerializationContext& context);
}  // namespace detail

template <class T>
const TypeDescriptor& DescribeType() {
    static const TypeDescriptor descriptor = [] {
        TypeDescriptor d = detail::MakeDescriptor<T>();
        if constexpr (detail::IsReflectedStruct<T>::value) {
            d.save = [](const void* v, SerializationContext& context) {
                return detail::SaveStruct(*detail::StructInfoOf(typeid(T)), v, context);
            };
            d.load = [](void* v, const Json& j, SerializationContext& context) {
                detail::LoadStruct(*detail::StructInfoOf(typeid(T)), v, j, context);
            };
        }
        return d;
    }();
    return descriptor;
}

// Builds one class's entry; used inside TARROW_REFLECT.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    template <class F, class Owner>
    ClassBuilder& field(const char* fieldName, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        m_info.m_fields.push_back({fieldName, &DescribeType<F>(), [member](void* instance) -> void* {
                                       return &(Cast(instance)->*member);
                                   }});
        return *this;
    }

    template <class Owner>
    ClassBuilder& op(const char* operationName, void (Owner::*method)()) {
        OperationInfo operation{operationName, ArgumentKind::None, false, {}, {}};
        operation.invoke = [method](Object& target, const Argument&) { (static_cast<T&>(target).*method)(); };
        m_info.m_operations.push_back(std::move(operation));
        return *this;
    }
    template <class Owner, class A>
    ClassBuilder& op(const char* operationName, void (Owner::*method)(A)) {
        using Plain = std::remove_cvref_t<A>;
        OperationInfo operation{operationName, KindOf<Plain>(), false, {}, {}};
        operation.invoke = [method](Object& target, const Argument& argument) {
            (static_cast<T&>(target).*method)(Extract<Plain>(argument));
        };
        m_info.m_operations.push_back(std::move(operation));
        return *this;
    }
    template <class Owner>
    ClassBuilder& routine(const char* operationName, Routine (Owner::*method)()) {
        OperationInfo operation{operationName, ArgumentKind::None, true, {}, {}};
        operation.startRoutine = [method](Object& target, const Argument&) { return (static_cast<T&>(target).*method)(); };
        m_info.m_operations.push_back(std::move(operation));
        return *this;
    }
    template <class Owner, class A>
    ClassBuilder& routine(const char* operationName, Routine (Owner::*method)(A)) {
        using Plain = std::remove_cvref_t<A>;
        OperationInfo operation{operationName, KindOf<Plain>(), true, {}, {}};
        operation.startRoutine = [method](Object& target, const Argument& argument) {
            return (static_cast<T&>(target).*method)(Extract<Plain>(argument));
        };
        m_info.m_operations.push_back(std::move(operation));
        return *this;
    }

private:
    static T* Cast(void* instance) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(static_cast<Object*>(instance));
        else
            return static_cast<T*>(instance);
    }
    template <class A>
    static constexpr ArgumentKind KindOf() {
        if constexpr (std::is_same_v<A, bool>) return ArgumentKind::Bool;
        else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>) return ArgumentKind::Int;
        else if constexpr (std::is_floating_point_v<A>) return ArgumentKind::Float;
        else if constexpr (std::is_same_v<A, std::string>) return ArgumentKind::String;
        else return ArgumentKind::Object;
    }
    template <class A>
    static A Extract(const Argument& argument) {
        if constexpr (std::is_same_v<A, bool>) return std::get<bool>(argument);
        else if constexpr (std::is_enum_v<A>) return static_cast<A>(std::get<int>(argument));
        else if constexpr (std::is_integral_v<A>) return static_cast<A>(std::get<int>(argument));
        else if constexpr (std::is_floating_point_v<A>) return static_cast<A>(std::get<float>(argument));
        else if constexpr (std::is_same_v<A, std::string>) return std::get<std::string>(argument);
        else {
            using Target = std::remove_pointer_t<A>;
            Object* object = std::get<Ref<Object>>(argument).get();
            return object ? detail::CastFromObject<Target>(object) : nullptr;
        }
    }

    ClassInfo& m_info;
};

namespace detail {
template <class T, class Base>
struct Registrar {
    template <class Builder>
    Registrar(const char* qualifiedName, Builder&& build, bool isStruct) {
        auto info = std::make_unique<ClassInfo>();
        info->qualifiedName = qualifiedName;
        info->name = ShortTypeName(qualifiedName);
        info->type = typeid(T);
        info->isStruct = isStruct;
        if constexpr (!std::is_void_v<Base>) info->m_baseType = typeid(Base);
        if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info->create = [] { return std::unique_ptr<Object>(new T()); };
        ClassInfo& added = Registry::Add(std::move(info));
        ClassBuilder<T> builder(added);
        build(builder);
    }
};
}  // namespace detail

}  // namespace engine

#define TARROW_REFLECT_CONCAT_INNER(a, b) a##b
#define TARROW_REFLECT_CONCAT(a, b) TARROW_REFLECT_CONCAT_INNER(a, b)

// Registers a class with its base (void for none) and a builder lambda taking `auto& c`; once, in a .cpp file.
#define TARROW_REFLECT(Class, Base, ...)                                                                   \
    static const ::engine::detail::Registrar<Class, Base> TARROW_REFLECT_CONCAT(tarrow_registrar_, __LINE__)( \
        #Class, __VA_ARGS__, false)

// Registers a plain data record usable as a field type. The struct must declare
// `static constexpr const char* kReflectedStruct = "Name";`.
#define TARROW_REFLECT_STRUCT(Struct, ...)                                                                  \
    static const ::engine::detail::Registrar<Struct, void> TARROW_REFLECT_CONCAT(tarrow_registrar_, __LINE__)( \
        #Struct, __VA_ARGS__, true)

// Names an enum's values for files and tools; in a header, at global scope.
//   TARROW_ENUM(MotionState, {{"Idle", MotionState::Idle}, {"Walking", MotionState::Walking}})
#define TARROW_ENUM(Enum, ...)                                                                           \
    template <>                                                                                          \
    struct engine::EnumNames<Enum> {                                                                     \
        static const char* TypeName() { return #Enum; }                                                  \
        static const std::vector<std::pair<std::string, long long>>& Values() {                         \
            static const std::vector<std::pair<std::string, long long>> values = [] {                   \
                std::vector<std::pair<std::string, Enum>> typed = __VA_ARGS__;                           \
                std::vector<std::pair<std::string, long long>> plain;                                    \
                for (auto& [name, value] : typed) plain.emplace_back(name, static_cast<long long>(value)); \
                return plain;                                                                            \
            }();                                                                                         \
            return values;                                                                               \
        }                                                                                                \
    }
