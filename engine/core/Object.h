// The base of every engine object (game objects, components, assets) and safe references to them.
// A reference becomes empty when its object is destroyed, so no component ever holds a dangling pointer.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Object;
class GameObject;
class Transform;
class Component;
struct Vector3;
struct Quaternion;

namespace detail {
// Shared between an object and every reference to it; outlives the object while references remain.
struct Lifeline {
    Object* object = nullptr;
    std::uint32_t references = 0;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the process; assets and scene objects alike.
    int GetInstanceID() const { return m_InstanceId; }

    std::string name;

    // Copies a template object tree: every component with its field values, references inside the
    // tree pointing to the copies. The copy is placed at the top of the scene unless a parent is given.
    static GameObject* Instantiate(const GameObject& original);
    static GameObject* Instantiate(const GameObject& original, Transform* parent);
    static GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                   Transform* parent = nullptr);
    template <class T>
        requires std::is_base_of_v<Component, T>
    static T* Instantiate(const T& original);

    // Destroyed at the end of the frame, or `delaySeconds` of game time later.
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    static void DestroyImmediate(Object* object);
    // The object's root survives scene loads.
    static void DontDestroyOnLoad(Object* object);

    detail::Lifeline* lifeline();

private:
    int m_InstanceId;
    detail::Lifeline* m_Lifeline = nullptr;
};

namespace detail {
template <class T>
T* CastFromObject(Object* object) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<T*>(object);
    else
        return dynamic_cast<T*>(object);
}
template <class T>
Object* CastToObject(T* pointer) {
    if constexpr (std::is_base_of_v<Object, T>)
        return static_cast<Object*>(const_cast<std::remove_const_t<T>*>(pointer));
    else
        return dynamic_cast<Object*>(const_cast<std::remove_const_t<T>*>(pointer));
}
}  // namespace detail

// A reference to an object, or to a contract (interface) implemented by one, that reads as empty once the
// object is destroyed. Main thread only.
template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* pointer) { Reset(pointer); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }
    Ref(const Ref& other) : m_Pointer(other.m_Pointer), m_Line(other.m_Line) { Acquire(); }
    Ref(Ref&& other) noexcept : m_Pointer(other.m_Pointer), m_Line(other.m_Line) {
        other.m_Pointer = nullptr;
        other.m_Line = nullptr;
    }
    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Release();
            m_Pointer = other.m_Pointer;
            m_Line = other.m_Line;
            Acquire();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            m_Pointer = other.m_Pointer;
            m_Line = other.m_Line;
            other.m_Pointer = nullptr;
            other.m_Line = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* pointer) {
        Reset(pointer);
        return *this;
    }
    ~Ref() { Release(); }

    T* get() const { return (m_Line && m_Line->object) ? m_Pointer : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    // The object referred to, if it still lives.
    Object* object() const { return m_Line ? m_Line->object : nullptr; }

    void Reset(T* pointer = nullptr) {
        Release();
        if (!pointer) return;
        Object* object = detail::CastToObject(pointer);
        if (!object) return;
        m_Pointer = pointer;
        m_Line = object->lifeline();
        Acquire();
    }

private:
    void Acquire() {
        if (m_Line) ++m_Line->references;
    }
    void Release() {
        if (m_Line && --m_Line->references == 0 && !m_Line->object) delete m_Line;
        m_Line = nullptr;
        m_Pointer = nullptr;
    }

    T* m_Pointer = nullptr;
    detail::Lifeline* m_Line = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return a.object() == b.object();
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) {
    return !a;
}

}  // namespace engine
