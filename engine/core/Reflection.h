// The reflection registry: for every component, asset and data-record type, its name, base, factory,
// fields (name, type, accessor) and operations callable by name. Copies, scene files and named calls all go
// through this one table. A type is described by what it is in memory; reading and writing fields as JSON
// belongs to the data module (engine/data/FieldJson.h).
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Argument.h"
#include "engine/core/ComponentPool.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Function.h"
#include "engine/core/MethodKey.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

class ClassInfo;
class Routine;

// A field value that does not fit its field; the loader adds where it happened.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReferenceMap;  // engine/core/ReferenceMap.h

// The registry cannot serve as it stands (two classes share a short name); says which.
struct RegistryError : std::logic_error {
    using std::logic_error::logic_error;
};

enum class FieldKind { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Curve, Enum, Reference, List, Table, Struct };

// What a value of one C++ type is in memory, with the type-erased operations that copies, re-pointing and
// the data module's readers and writers need to handle any field without knowing its type.
struct TypeDescriptor {
    std::string name;
    FieldKind kind;
    const std::type_info* type = nullptr;

    // Integers and enums: bytes and signedness of the stored number. Floats: 4 (float) or 8 (double).
    std::size_t size = 0;
    bool isSigned = false;

    // Enums named with TARROW_ENUM: the name as written in code, and (name, number) in the written order.
    const char* enumTypeName = nullptr;
    const std::vector<std::pair<std::string, long long>>* enumValues = nullptr;

    // Lists and tables: the element type (for tables, the type of the values).
    const TypeDescriptor* element = nullptr;
    std::size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, std::size_t size) = nullptr;  // new elements are value-initialised
    void* (*listElement)(void* list, std::size_t index) = nullptr;

    // Tables (text key → value, visited in key order).
    using EntryVisitor = void (*)(void* state, const std::string& key, const void* value);
    void (*forEachEntry)(const void* table, EntryVisitor visit, void* state) = nullptr;
    void* (*tableEntry)(void* table, const std::string& key) = nullptr;  // added, value-initialised, when missing

    // Structs: the registered fields. A struct held through a pointer (a shared record) also has
    // `heldRecord`: the record's address, or null when there is none.
    const ClassInfo* (*structInfo)() = nullptr;
    void* (*heldRecord)(const void* value) = nullptr;

    // References: the T of Ref<T>, and the referenced object. Setting an object that is not a T changes
    // nothing and returns false; null always fits.
    const std::type_info* referenceTarget = nullptr;
    Object* (*getReference)(const void* value) = nullptr;
    bool (*setReference)(void* value, Object* object) = nullptr;

    void (*copy)(void* destination, const void* source) = nullptr;
    void (*remap)(void* value, const ReferenceMap& map) = nullptr;  // null when the type holds no references
    // Lists, tables and held records: makes a fresh value, lets `fill` write it and moves it in only when
    // `fill` returns, so a failed read keeps the old value whole.
    using Filler = void (*)(void* state, void* fresh);
    void (*replace)(void* value, Filler fill, void* state) = nullptr;
};

template <class T>
const TypeDescriptor& DescribeType();

struct FieldInfo {
    std::string name;
    const TypeDescriptor* type;
    // The field inside an instance: for classes the instance is passed as Object*, for structs as the struct.
    Function<void*(void* instance)> address;
};

struct OperationInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    bool isRoutine = false;
    Function<void(Object&, const Argument&)> invoke;           // plain operations
    Function<Routine(Object&, const Argument&)> startRoutine;  // routines
    MethodKey method;  // plain operations without an argument: the member function, for typed calls
};

class ClassInfo {
public:
    std::string name;             // short name used in files ("FirstPersonCharacterController")
    std::string qualifiedName;    // as written in code
    std::type_index type{typeid(void)};
    bool isStruct = false;
    Function<std::unique_ptr<Object>()> create;  // empty for abstract classes and structs

    const ClassInfo* base() const;
    bool IsA(const ClassInfo& other) const;
    // Own fields and operations come after the base's, in registration order.
    const std::vector<const FieldInfo*>& AllFields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    // The operation registered for that member function (here or in a base), or null.
    const OperationInfo* FindOperation(const MethodKey& method) const;
    const std::vector<FieldInfo>& ownFields() const { return m_Fields; }

    std::vector<FieldInfo> m_Fields;
    std::vector<OperationInfo> m_Operations;
    std::type_index m_BaseType{typeid(void)};
    mutable const ClassInfo* m_Base = nullptr;
    mutable bool m_BaseResolved = false;
    mutable std::vector<const FieldInfo*> m_AllFields;
    mutable bool m_AllFieldsReady = false;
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
    // Throws RegistryError naming every pair of registered classes that share a short name (files could reach
    // only the first of each). Every world checks this as it is made, so such a build fails at its start.
    static void RequireDistinctNames();
};

// Copies every registered field of `source` into `destination` (same class).
void CopyFields(const ClassInfo& info, void* destination, const void* source);
// Re-points every reference field of `instance` found in `map`.
void RemapFields(const ClassInfo& info, void* instance, const ReferenceMap& map);
// Calls an operation by name with conversion of the argument; false when it does not exist.
bool CallOperation(Object& target, const OperationInfo& operation, const Argument& argument);

namespace detail {
std::string ShortTypeName(std::string_view qualified);
// A C++ type as a person reads it in a message: its registered name, else its demangled name without
// namespaces ("IDamage", not "N6Tarrow4Core7IDamageE").
std::string ReadableTypeName(const std::type_info& type);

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

const ClassInfo* StructInfoOf(const std::type_info& type);
// The copy `map` gives for `source`, or null when it has none.
Object* CopyOf(const ReferenceMap& map, Object* source);

template <class T>
void CopyValue(void* destination, const void* source) {
    *static_cast<T*>(destination) = *static_cast<const T*>(source);
}

template <class T>
void ReplaceValue(void* value, TypeDescriptor::Filler fill, void* state) {
    T fresh{};
    fill(state, &fresh);
    *static_cast<T*>(value) = std::move(fresh);
}

template <class T>
TypeDescriptor MakeDescriptor() {
    TypeDescriptor d;
    d.type = &typeid(T);
    d.copy = &CopyValue<T>;
    if constexpr (std::is_same_v<T, bool>) {
        d.name = "bool";
        d.kind = FieldKind::Bool;
    } else if constexpr (std::is_enum_v<T>) {
        using Number = std::underlying_type_t<T>;
        d.kind = FieldKind::Enum;
        d.size = sizeof(Number);
        d.isSigned = std::is_signed_v<Number>;
        if constexpr (HasEnumNames<T>::value) {
            d.name = ShortTypeName(EnumNames<T>::TypeName());
            d.enumTypeName = EnumNames<T>::TypeName();
            d.enumValues = &EnumNames<T>::Values();
        } else {
            d.name = "enum";
        }
    } else if constexpr (std::is_integral_v<T>) {
        d.name = "int";
        d.kind = FieldKind::Int;
        d.size = sizeof(T);
        d.isSigned = std::is_signed_v<T>;
    } else if constexpr (std::is_floating_point_v<T>) {
        static_assert(sizeof(T) == sizeof(float) || sizeof(T) == sizeof(double), "float and double fields only");
        d.name = "float";
        d.kind = FieldKind::Float;
        d.size = sizeof(T);
    } else if constexpr (std::is_same_v<T, std::string>) {
        d.name = "string";
        d.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
                         std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>) {
        if constexpr (std::is_same_v<T, Vector2>) d.name = "Vector2", d.kind = FieldKind::Vector2;
        if constexpr (std::is_same_v<T, Vector3>) d.name = "Vector3", d.kind = FieldKind::Vector3;
        if constexpr (std::is_same_v<T, Vector4>) d.name = "Vector4", d.kind = FieldKind::Vector4;
        if constexpr (std::is_same_v<T, Quaternion>) d.name = "Quaternion", d.kind = FieldKind::Quaternion;
        if constexpr (std::is_same_v<T, Color>) d.name = "Color", d.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        d.name = "AnimationCurve";
        d.kind = FieldKind::Curve;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        d.name = "reference";
        d.kind = FieldKind::Reference;
        d.referenceTarget = &typeid(Target);
        d.remap = [](void* v, const ReferenceMap& map) {
            auto& ref = *static_cast<T*>(v);
            if (Object* object = ref.object())
                if (Object* copy = CopyOf(map, object)) ref = CastFromObject<Target>(copy);
        };
        d.getReference = [](const void* v) { return static_cast<const T*>(v)->object(); };
        d.setReference = [](void* v, Object* object) {
            // Checked even for classes: a file may name an object of any type.
            Target* target = object ? dynamic_cast<Target*>(object) : nullptr;
            if (object && !target) return false;
            *static_cast<T*>(v) = target;
            return true;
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
        d.listSize = [](const void* v) { return static_cast<const T*>(v)->size(); };
        d.listResize = [](void* v, std::size_t size) { static_cast<T*>(v)->resize(size); };
        d.listElement = [](void* v, std::size_t index) -> void* { return &(*static_cast<T*>(v))[index]; };
        d.replace = &ReplaceValue<T>;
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
}  // namespace detail

template <class T>
const TypeDescriptor& DescribeType() {
    static const TypeDescriptor descriptor = detail::MakeDescriptor<T>();
    return descriptor;
}

// Builds one class's entry; used inside TARROW_REFLECT.
template <class T>
class ClassBuilder {
public:
    using Self = T;  // the class being registered, for TARROW_FIELD

    explicit ClassBuilder(ClassInfo& info) : m_Info(info) {}

    template <class F, class Owner>
    ClassBuilder& field(const char* fieldName, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        m_Info.m_Fields.push_back({fieldName, &DescribeType<F>(), [member](void* instance) -> void* {
                                       return &(Cast(instance)->*member);
                                   }});
        return *this;
    }

    template <class Owner>
    ClassBuilder& op(const char* operationName, void (Owner::*method)()) {
        OperationInfo operation{operationName, ArgumentKind::None, false, {}, {}, MethodKey::Of(method)};
        operation.invoke = [method](Object& target, const Argument&) { (static_cast<T&>(target).*method)(); };
        m_Info.m_Operations.push_back(std::move(operation));
        return *this;
    }
    template <class Owner, class A>
    ClassBuilder& op(const char* operationName, void (Owner::*method)(A)) {
        using Plain = std::remove_cvref_t<A>;
        OperationInfo operation{operationName, KindOf<Plain>(), false, {}, {}, {}};
        operation.invoke = [method](Object& target, const Argument& argument) {
            (static_cast<T&>(target).*method)(Extract<Plain>(argument));
        };
        m_Info.m_Operations.push_back(std::move(operation));
        return *this;
    }
    template <class Owner>
    ClassBuilder& routine(const char* operationName, Routine (Owner::*method)()) {
        OperationInfo operation{operationName, ArgumentKind::None, true, {}, {}, {}};
        operation.startRoutine = [method](Object& target, const Argument&) { return (static_cast<T&>(target).*method)(); };
        m_Info.m_Operations.push_back(std::move(operation));
        return *this;
    }
    template <class Owner, class A>
    ClassBuilder& routine(const char* operationName, Routine (Owner::*method)(A)) {
        using Plain = std::remove_cvref_t<A>;
        OperationInfo operation{operationName, KindOf<Plain>(), true, {}, {}, {}};
        operation.startRoutine = [method](Object& target, const Argument& argument) {
            return (static_cast<T&>(target).*method)(Extract<Plain>(argument));
        };
        m_Info.m_Operations.push_back(std::move(operation));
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

    ClassInfo& m_Info;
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
        if constexpr (!std::is_void_v<Base>) info->m_BaseType = typeid(Base);
        if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info->create = [] {
                if constexpr (std::is_base_of_v<Component, T>)
                    return std::unique_ptr<Object>(new (ComponentPoolTag{ComponentPool::Of<T>()}) T());
                else
                    return std::unique_ptr<Object>(new T());
            };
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

// Registers a field under its member's name, inside the builder lambda: TARROW_FIELD(m_WalkingForce);
// A field whose name in files differs from the member's is registered with c.field("name", &Class::member).
#define TARROW_FIELD(member) c.field(#member, &std::remove_reference_t<decltype(c)>::Self::member)

// Registers a plain data record usable as a field type. The struct must declare
// `static constexpr const char* kReflectedStruct = "Name";`.
#define TARROW_REFLECT_STRUCT(Struct, ...)                                                                  \
    static const ::engine::detail::Registrar<Struct, void> TARROW_REFLECT_CONCAT(tarrow_registrar_, __LINE__)( \
        #Struct, __VA_ARGS__, true)
