// The core's own reflected types, and the object operations that need the world.
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

GameObject* Object::Instantiate(const GameObject& original) {
    return original.world().Instantiate(original, nullptr, nullptr, nullptr);
}
GameObject* Object::Instantiate(const GameObject& original, Transform* parent) {
    return original.world().Instantiate(original, nullptr, nullptr, parent);
}
GameObject* Object::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    return original.world().Instantiate(original, &position, &rotation, parent);
}

namespace {
// A scene object goes through its own world, whichever is current: another world would keep no record of
// it and leave its own world holding a deleted object. Assets belong to the current world.
World& WorldOf(Object& object) {
    if (auto* gameObject = dynamic_cast<GameObject*>(&object)) return gameObject->world();
    if (auto* component = dynamic_cast<Component*>(&object)) return component->gameObject().world();
    return World::Current();
}
}  // namespace

void Object::Destroy(Object* object, float delaySeconds) {
    if (object) WorldOf(*object).Destroy(object, delaySeconds);
}
void Object::DestroyImmediate(Object* object) {
    if (object) WorldOf(*object).DestroyImmediate(object);
}
void Object::DontDestroyOnLoad(Object* object) {
    GameObject* gameObject = dynamic_cast<GameObject*>(object);
    if (!gameObject)
        if (auto* component = dynamic_cast<Component*>(object)) gameObject = &component->gameObject();
    if (!gameObject) return;
    GameObject& root = gameObject->transform().root().gameObject();
    if (&root != gameObject)
        Log::Warning("DontDestroyOnLoad only works for root objects: '{}' is kept through its root '{}'", gameObject->name,
                     root.name);
    root.m_DontDestroyOnLoad = true;
}

}  // namespace engine

TARROW_REFLECT(engine::Component, void, [](auto&) {});
TARROW_REFLECT(engine::Behaviour, engine::Component, [](auto& c) {
    c.field("enabled", &engine::Behaviour::m_Enabled);
    c.field("executionOrder", &engine::Behaviour::m_ExecutionOrder);
    // Lifecycle steps are operations too, so messages such as "Start" reach them.
    c.op("Awake", &engine::Behaviour::Awake);
    c.op("Start", &engine::Behaviour::Start);
    c.op("OnEnable", &engine::Behaviour::OnEnable);
    c.op("OnDisable", &engine::Behaviour::OnDisable);
});
TARROW_REFLECT_STRUCT(engine::EventCall, [](auto& c) {
    TARROW_FIELD(target);
    TARROW_FIELD(component);
    TARROW_FIELD(operation);
    TARROW_FIELD(argumentKind);
    TARROW_FIELD(intArgument);
    TARROW_FIELD(floatArgument);
    TARROW_FIELD(boolArgument);
    TARROW_FIELD(stringArgument);
    TARROW_FIELD(objectArgument);
});
TARROW_REFLECT_STRUCT(engine::EventList, [](auto& c) { TARROW_FIELD(calls); });
