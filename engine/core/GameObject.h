// Scene objects: a name, tag, layer, active flag and components, one of which is always the Transform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class World;
namespace detail {
struct ObjectTraits;
}  // namespace detail

class GameObject final : public Object {
public:
    // Created in the current world, active, at the top of the scene.
    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;

    Transform& transform() const { return *m_Transform; }
    World& world() const { return *m_World; }

    const std::string& tag() const { return m_Tag; }
    // An undefined tag is refused with an error; the tag stays as it was.
    void SetTag(const std::string& tag);
    bool CompareTag(const std::string& tag) const { return m_Tag == tag; }
    int layer() const { return m_Layer; }
    void SetLayer(int layer);
    bool isStatic = false;

    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(AttachComponent(
            std::unique_ptr<Component>(new (ComponentPoolTag{ComponentPool::Of<T>()}) T(std::forward<Args>(args)...))));
    }
    // Adds a component made elsewhere (by a factory of the registry, say); it runs Awake if the object is active.
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& component : m_Components)
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : m_Components)
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        return found;
    }
    // Depth first, this object included. Inactive children are searched only with `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : m_Transform->children())
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    // This object first, then each ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = m_Transform; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

    // Calls the operation on every behaviour of this object that has it, enabled or not.
    void SendMessage(const std::string& operation, const Argument& argument = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessage(const std::string& operation, SendMessageOptions options) const {
        SendMessage(operation, {}, options);
    }
    void BroadcastMessage(const std::string& operation, const Argument& argument = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    // Lookups in the current world.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static GameObject* FindGameObjectWithTag(const std::string& tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    bool dontDestroyOnLoad() const { return m_DontDestroyOnLoad; }
    // Set by the scene manager: which loaded scene the object belongs to.
    int sceneHandle = 0;

private:
    friend class World;
    friend class Object;
    friend class Transform;
    friend class ObjectIndex;
    friend struct detail::ObjectTraits;
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        for (const auto& component : m_Components)
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        for (Transform* child : m_Transform->children()) child->gameObject().CollectInChildren<T>(found, includeInactive);
    }
    void UpdateActiveInHierarchy(bool parentActive);

    World* m_World;
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_DontDestroyOnLoad = false;
    bool m_Destroying = false;
    bool m_DestroyQueued = false;
    std::size_t m_WorldSlot = 0;
    std::uint64_t m_CreationSequence = 0;  // the world's creation order, which look-ups answer in
    int m_TagSlot = -1;                    // place in the world's index of its tag
};

inline Transform& Component::transform() const { return m_GameObject->transform(); }
inline const std::string& Component::tag() const { return m_GameObject->tag(); }
inline bool Component::CompareTag(const std::string& tag) const { return m_GameObject->CompareTag(tag); }
template <class T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return m_GameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_GameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_GameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return m_GameObject->GetComponentInParent<T>();
}
inline void Component::SendMessage(const std::string& operation) const { m_GameObject->SendMessage(operation); }

template <class T>
    requires std::is_base_of_v<Component, T>
T* Object::Instantiate(const T& original) {
    GameObject* copy = Instantiate(original.gameObject());
    // The copy's components stand in the same order as the original's.
    const auto& source = original.gameObject().components();
    for (std::size_t i = 0; i < source.size(); ++i)
        if (source[i].get() == &original) return static_cast<T*>(copy->components()[i].get());
    return nullptr;
}

// Tags and layer names are project-wide settings.
namespace Tags {
void Define(const std::string& tag);
bool IsDefined(const std::string& tag);
std::vector<std::string> All();
}  // namespace Tags

namespace Layers {
constexpr int kCount = 32;
// -1 for a name no layer has.
int NameToLayer(const std::string& name);
std::string LayerToName(int layer);
void SetName(int layer, const std::string& name);
}  // namespace Layers

}  // namespace engine
