/*
 * Hands out copies by name and takes them back; the library holds the entries, and this class
 * decides what happens when an entry cannot serve. Start merges the presets and builds the
 * library. Acquire then tries the entry, a plain copy of its template and a stored asset, in that
 * order, as the flags permit. Release finds the entry by the object's name, so that name must not
 * change while the object is out. Delayed releases wait in a list that LateUpdate counts down.
 */
#include "game/pooling/ObjectPoolManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/Data.h"
#include "game/core/SceneNames.h"

using Cinder::PoolLibraryNode;
using Cinder::RaisePoolError;
namespace Messages = Cinder::PoolMessages;

ObjectPoolManager& ObjectPoolManager::Instance() {
    // Remembered in the current world's registry, so a pool of another world (a finished test's, a scratch
    // world's) is never this world's; a destroyed one reads as none and is looked up again.
    engine::World* world = engine::World::CurrentOrNull();
    ObjectPoolManager* pool = world ? world->services().Get<ObjectPoolManager>() : nullptr;
    if (!pool && world) {
        engine::GameObject* holder = world->Find(Tarrow::Core::ObjectNames::k_ObjectPool);
        if (holder && holder->activeInHierarchy()) pool = holder->GetComponent<ObjectPoolManager>();
        if (pool) world->services().Set(pool);
    }
    // Also reached when there is no current world. A miss is not remembered, so the next call
    // searches again.
    if (!pool) RaisePoolError(Messages::kNoObjectPool);
    return *pool;
}

void ObjectPoolManager::Start() {
    if (m_persistent) engine::Object::DontDestroyOnLoad(&gameObject());
    m_timedReleaseObjects.clear();
    if (m_usePreset) {
        // Nodes are copied, so filling them does not fill the preset's own. They are appended
        // after the entries already here, and the stable sort keeps that order among equal names,
        // so Find returns the earlier entry.
        for (const engine::Ref<ObjectPoolPreset>& preset : m_presets)
            if (preset)
                for (const PoolLibraryNode& node : preset->m_library.m_nodes) m_poolLibrary.m_nodes.push_back(node);
    }
    // Must precede Initialize, which parents each new container to this object.
    m_poolLibrary.SetPool(&gameObject());
    m_poolLibrary.SortByName();
    m_poolLibrary.Initialize();
    m_Initialized = true;
}

engine::GameObject* ObjectPoolManager::Acquire(const std::string& name) {
    return AcquireAt(name, transform().position(), transform().rotation(), false);
}

engine::GameObject* ObjectPoolManager::Acquire(const std::string& name, const engine::Vector3& position,
                                               const engine::Quaternion& rotation) {
    return AcquireAt(name, position, rotation, true);
}

engine::GameObject* ObjectPoolManager::AcquireAt(const std::string& name, const engine::Vector3& position,
                                                 const engine::Quaternion& rotation, bool nameFallbackCopy) {
    engine::GameObject* result = nullptr;
    PoolLibraryNode* node = m_poolLibrary.Find(name);
    if (node) result = node->Acquire(position, rotation);
    if (!result && !m_enforcePooling && node && node->Template()) {
        // Outside the entry: released later, it is destroyed.
        result = engine::Object::Instantiate(*node->Template(), position, rotation);
        if (nameFallbackCopy) result->name = name;
    }
    // The entry's name doubles as an asset path here, so a name without an entry can still be
    // served. This is tried under strict pooling too.
    if (!result && m_allowInstantiation) result = Instantiate(name, position, rotation);
    if (result && m_detach) result->transform().SetParent(nullptr);
    if (result) return result;
    if (m_enforcePooling) return nullptr;
    RaisePoolError(Messages::kCouldNotAcquire);
}

void ObjectPoolManager::Release(engine::GameObject* sceneObject) {
    if (!sceneObject) return;
    PoolLibraryNode* node = m_poolLibrary.Find(sceneObject->name);
    if (node) {
        if (node->Release(sceneObject, transform().position(), transform().rotation())) return;
        // The entry did not know the object as one of its copies. Strict pooling raises and leaves
        // the object in the scene; otherwise it is taken for a fallback copy and destroyed.
        if (m_enforcePooling) RaisePoolError(Messages::kFailedToRelease);
        engine::Object::Destroy(sceneObject);
        return;
    }
    // With no entry of that name and instantiation not allowed, the object is left as it is.
    if (m_allowInstantiation) engine::Object::Destroy(sceneObject);
}

void ObjectPoolManager::Release(engine::GameObject* sceneObject, float time) {
    m_timedReleaseObjects.emplace_back(sceneObject, time);
}

void ObjectPoolManager::LateUpdate() {
    const float deltaTime = engine::Time::deltaTime();
    // Newest first, so a release that adds another pending one leaves this walk alone.
    for (std::size_t i = m_timedReleaseObjects.size(); i-- > 0;) {
        // An earlier release in this walk may have shortened the list, and the index counts down
        // without looking at the size.
        if (i >= m_timedReleaseObjects.size()) continue;
        DelayedReleaseObject& pending = m_timedReleaseObjects[i];
        // Time is added before the test, so a delay of 0.5 with frames of 0.2 reads 0.2, 0.4, 0.6
        // and is released in the third frame. A delay of 0 ends at the first pass.
        pending.SetCurrentTime(pending.CurrentTime() + deltaTime);
        if (pending.Delay() > pending.CurrentTime()) continue;
        engine::GameObject* sceneObject = pending.SceneObject();
        // The object is read out first because erasing invalidates `pending`. Erasing before the
        // release means an entry is not tried again if that release raises.
        m_timedReleaseObjects.erase(m_timedReleaseObjects.begin() + static_cast<std::ptrdiff_t>(i));
        // An object destroyed while it waited has nothing left to return.
        if (sceneObject) Release(sceneObject);
    }
}

void ObjectPoolManager::Add(engine::GameObject* templateObject, const std::string& name, int amount) {
    m_poolLibrary.m_nodes.emplace_back(amount, name, templateObject);
    if (!m_poolLibrary.Pool()) m_poolLibrary.SetPool(&gameObject());
    // Has to run before the sort, which may move the new entry away from the back. An entry added
    // before Start gets its container here, and Initialize then skips it.
    m_poolLibrary.InitializeNode(m_poolLibrary.m_nodes.back());
    m_poolLibrary.SortByName();
}

void ObjectPoolManager::Remove(const std::string& name) {
    auto& nodes = m_poolLibrary.m_nodes;
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (it->Name() != name) continue;
        // Done before the erase, since the entry holds the list of its copies.
        it->DestroyInstances();
        nodes.erase(it);
        return;
    }
    engine::Log::Warning("ObjectPoolManager: no pool entry named '{}' to remove", name);
}

engine::GameObject* ObjectPoolManager::Instantiate(engine::GameObject* original) {
    return original ? engine::Object::Instantiate(*original) : nullptr;
}

engine::GameObject* ObjectPoolManager::Instantiate(engine::GameObject* original, const engine::Vector3& position,
                                                   const engine::Quaternion& rotation) {
    return original ? engine::Object::Instantiate(*original, position, rotation) : nullptr;
}

engine::GameObject* ObjectPoolManager::Instantiate(const std::string& path) {
    engine::GameObject* stored = engine::Assets::LoadTemplate(path);
    return stored ? engine::Object::Instantiate(*stored) : nullptr;
}

engine::GameObject* ObjectPoolManager::Instantiate(const std::string& path, const engine::Vector3& position,
                                                   const engine::Quaternion& rotation) {
    engine::GameObject* stored = engine::Assets::LoadTemplate(path);
    return stored ? engine::Object::Instantiate(*stored, position, rotation) : nullptr;
}

void ObjectPoolManager::Destroy(engine::GameObject* sceneObject) { engine::Object::Destroy(sceneObject); }

void ObjectPoolManager::Destroy(engine::GameObject* sceneObject, float time) {
    engine::Object::Destroy(sceneObject, time);
}

void ObjectPoolManager::OnDisable() {
    for (PoolLibraryNode& node : m_poolLibrary.m_nodes) {
        node.DestroyInstances();
        if (engine::GameObject* container = node.HierarchyNode()) engine::Object::Destroy(container);
        // Initialize skips entries that have a container, so clearing this lets the entry be built
        // again.
        node.SetHierarchyNode(nullptr);
    }
}

TARROW_REFLECT(ObjectPoolManager, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_persistent);
    TARROW_FIELD(m_usePreset);
    TARROW_FIELD(m_enforcePooling);
    TARROW_FIELD(m_allowInstantiation);
    TARROW_FIELD(m_detach);
    TARROW_FIELD(m_presets);
    TARROW_FIELD(m_poolLibrary);
    c.op("Remove", &ObjectPoolManager::Remove);
});
