/*
 * Keeps a game object's components, tag, layer and active state, and passes changes on to its
 * world, which indexes components and tags and activates behaviours. An object's effective state
 * is its own flag combined with its parent's effective state; SetActive recomputes it and carries
 * it down the hierarchy. Messages reach behaviours through the registry by operation name. The tag
 * and layer tables at the end are shared by the whole process and are used under one lock.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

// The transform is an ordinary entry of m_Components, which owns it; m_Transform is a plain
// pointer to the same object. The world adopts the object only once its transform is in place.
GameObject::GameObject(std::string objectName) : m_World(&World::Current()) {
    name = std::move(objectName);
    std::unique_ptr<Transform> transform(new (ComponentPoolTag{ComponentPool::Of<Transform>()}) Transform());
    transform->m_GameObject = this;
    m_Transform = transform.get();
    m_Components.push_back(std::move(transform));
    m_World->Adopt(this);
}

GameObject::~GameObject() = default;

// Takes ownership. The back pointer is set and the component indexed before activation, so the
// world gets a behaviour that already knows its object. On an inactive object the behaviour is
// left for UpdateActiveInHierarchy to activate later.
Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* attached = component.get();
    attached->m_GameObject = this;
    m_Components.push_back(std::move(component));
    m_World->m_Index.AddComponent(*attached);
    if (auto* behaviour = dynamic_cast<Behaviour*>(attached); behaviour && m_ActiveInHierarchy)
        m_World->Activate(*behaviour);
    return attached;
}

// An undefined tag leaves the old one in place. The index gets the previous tag as well, since
// m_Tag already holds the new one by then.
void GameObject::SetTag(const std::string& tag) {
    if (!Tags::IsDefined(tag)) {
        Log::Error("Tag: {} is not defined.", tag);
        return;
    }
    if (m_Tag == tag) return;
    std::string previous = std::move(m_Tag);
    m_Tag = tag;
    m_World->m_Index.TagChanged(*this, previous);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::kCount) {
        Log::Error("A game object's layer must be in [0, 31]; '{}' keeps layer {}", name, m_Layer);
        return;
    }
    m_Layer = layer;
}

// Under an inactive parent this changes just the object's own flag: the effective state stays
// false, and the new flag counts once the parent becomes active. An object without a parent is
// treated as if its parent were active.
void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    Transform* parent = m_Transform->parent();
    UpdateActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool active = parentActive && m_ActiveSelf;
    // An object being destroyed keeps its state here, so its behaviours are not activated or
    // deactivated by this walk.
    if (active != m_ActiveInHierarchy && !m_Destroying) {
        m_ActiveInHierarchy = active;
        // Components may be added or removed by these calls: walk by index and re-check.
        for (std::size_t i = 0; i < m_Components.size(); ++i) {
            auto* behaviour = dynamic_cast<Behaviour*>(m_Components[i].get());
            if (!behaviour) continue;
            if (active) {
                m_World->Activate(*behaviour);
            } else {
                // Routines end with the object's deactivation, before the behaviour itself is
                // deactivated.
                m_World->StopRoutines(*behaviour, nullptr);
                m_World->Deactivate(*behaviour);
            }
            // The nested change has done its own walk over components and children with the newer
            // state; going on would apply the outdated one over it.
            if (m_ActiveInHierarchy != active) return;  // a call changed it again
        }
    }
    const auto children = m_Transform->children();
    // A child whose own flag is off stays inactive when this object turns on, and so does
    // everything below it.
    for (Transform* child : children) child->gameObject().UpdateActiveInHierarchy(m_ActiveInHierarchy);
}

// Every behaviour whose class has the operation gets the message, not just the first, and the
// object's active state is not checked. Components that are not behaviours are passed over. The
// size is read again on each pass because an operation may add components.
void GameObject::SendMessage(const std::string& operation, const Argument& argument, SendMessageOptions options) const {
    bool received = false;
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(m_Components[i].get());
        if (!behaviour) continue;
        const ClassInfo* info = Registry::Of(*behaviour);
        const OperationInfo* found = info ? info->FindOperation(operation) : nullptr;
        if (!found) continue;
        received = true;
        if (found->isRoutine) {
            Argument none = argument;
            behaviour->StartCoroutine(found->name, none);
        } else {
            CallOperation(*behaviour, *found, argument);
        }
    }
    if (!received && options == SendMessageOptions::RequireReceiver)
        Log::Error("SendMessage {} has no receiver!", operation);
}

void GameObject::BroadcastMessage(const std::string& operation, const Argument& argument,
                                  SendMessageOptions options) const {
    // The object itself comes first, then each child with its whole subtree before the next child.
    SendMessage(operation, argument, SendMessageOptions::DontRequireReceiver);
    const auto children = m_Transform->children();
    for (Transform* child : children) child->gameObject().BroadcastMessage(operation, argument, SendMessageOptions::DontRequireReceiver);
    (void)options;
}

// The static searches look in the current world, which need not be the one a given object belongs
// to.
GameObject* GameObject::Find(const std::string& nameOrPath) { return World::Current().Find(nameOrPath); }
GameObject* GameObject::FindWithTag(const std::string& tag) { return World::Current().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    return World::Current().FindGameObjectsWithTag(tag);
}

// ---- tags and layers ------------------------------------------------------------------------------------

namespace {
// Read by loading threads as they build objects, written at start-up and by the build list: one lock for both tables.
std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}
// Made on first use, so tags can be defined during static initialisation. Callers must hold
// TableLock.
std::set<std::string>& TagTable() {
    static std::set<std::string> tags{"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    return tags;
}
// Slots not named here, such as 3, hold an empty string, which marks an unnamed layer. Callers
// must hold TableLock.
std::array<std::string, Layers::kCount>& LayerTable() {
    static std::array<std::string, Layers::kCount> layers = [] {
        std::array<std::string, Layers::kCount> names;
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        return names;
    }();
    return layers;
}
}  // namespace

void Tags::Define(const std::string& tag) {
    std::lock_guard hold(TableLock());
    if (!tag.empty()) TagTable().insert(tag);
}
bool Tags::IsDefined(const std::string& tag) {
    std::lock_guard hold(TableLock());
    return TagTable().count(tag) > 0;
}
// Returns a copy in sorted order, so the caller can walk it after the lock is released.
std::vector<std::string> Tags::All() {
    std::lock_guard hold(TableLock());
    return {TagTable().begin(), TagTable().end()};
}

int Layers::NameToLayer(const std::string& name) {
    // Without this check an empty name would match the first unnamed layer, 3 in the initial
    // table.
    if (name.empty()) return -1;
    std::lock_guard hold(TableLock());
    const auto& layers = LayerTable();
    for (int i = 0; i < kCount; ++i)
        if (layers[i] == name) return i;
    return -1;
}
// A layer out of range gives the same empty string as an unnamed one.
std::string Layers::LayerToName(int layer) {
    std::lock_guard hold(TableLock());
    return layer >= 0 && layer < kCount ? LayerTable()[layer] : std::string();
}
// An empty name makes the layer unnamed again; an index out of range is ignored.
void Layers::SetName(int layer, const std::string& name) {
    std::lock_guard hold(TableLock());
    if (layer >= 0 && layer < kCount) LayerTable()[layer] = name;
}

}  // namespace engine
