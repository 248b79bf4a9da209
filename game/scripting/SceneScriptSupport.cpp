/*
 * Gives scene scripts shared, null-tolerant operations on references that level data may have left
 * out. Nearly every operation first passes its references through Assigned, which answers whether
 * to go on and logs a gap once, so callers need no checks of their own. The memory of what was
 * logged belongs to the world's services, not to this class, whose methods are static. Random
 * choices, a write to a registered field and access to the render settings build on the same
 * pattern or stand beside it.
 */
#include "game/scripting/SceneScriptSupport.h"

#include <set>
#include <utility>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/core/surface/SurfaceType.h"

namespace {

// The (component, field) pairs warned about in this world.
struct ToldMissing {
    // Keyed by the component's instance ID and field name, so two components of one class each get
    // their own warning.
    std::set<std::pair<int, std::string>> m_Told;
};

}  // namespace

std::string SceneScriptSupport::ClassName(const engine::Behaviour& component) {
    // A class that is not registered has no info, hence the fallback name.
    const engine::ClassInfo* info = engine::Registry::Of(component);
    return info ? info->name : std::string("component");
}

bool SceneScriptSupport::Assigned(const engine::Object* reference, const engine::Behaviour& owner,
                                  const char* field, const char* consequence) {
    if (reference) return true;
    auto& told = engine::ServicesOf(owner.gameObject()).State<ToldMissing>().m_Told;
    // The insertion succeeds only the first time for a pair. A list with three gaps under one
    // field name therefore logs one warning, and a script that asks every frame does not flood the
    // log.
    if (told.emplace(owner.GetInstanceID(), field).second)
        engine::Log::Warning("{} on \"{}\": {} was not assigned; {}", ClassName(owner), owner.gameObject().name,
                             field, consequence);
    return false;
}

void SceneScriptSupport::SetShown(const engine::Ref<engine::GameObject>& object, bool shown,
                                  const engine::Behaviour& owner, const char* field) {
    if (Assigned(object, owner, field, shown ? "nothing is shown" : "nothing is hidden")) object->SetActive(shown);
}

void SceneScriptSupport::SetShown(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown,
                                  const engine::Behaviour& owner, const char* field) {
    // A gap skips only its own entry; the entries after it are still handled.
    for (const auto& object : objects)
        if (Assigned(object, owner, field, "its gaps are skipped")) object->SetActive(shown);
}

void SceneScriptSupport::FlipEnabled(const std::vector<engine::Ref<engine::Behaviour>>& components,
                                     const engine::Behaviour& owner, const char* field) {
    // The state is read at the moment of the flip, so a component listed twice is flipped twice
    // and ends as it began.
    for (const auto& component : components)
        if (Assigned(component, owner, field, "its gaps are skipped")) component->SetEnabled(!component->enabled());
}

void SceneScriptSupport::MoveTo(const engine::Ref<engine::Transform>& moved,
                                const engine::Ref<engine::Transform>& place, const engine::Behaviour& owner,
                                const char* movedField, const char* placeField) {
    // The second check runs only if the first passes, so with both references missing just the
    // moved one is warned about in this call.
    if (Assigned(moved, owner, movedField, "it moves nothing") &&
        Assigned(place, owner, placeField, "it moves nothing there"))
        moved->SetPosition(place->position());
}

void SceneScriptSupport::PlayRandomClip(const std::vector<engine::Ref<engine::AnimationClip>>& clips,
                                        const engine::Ref<engine::Animator>& animator,
                                        const engine::Behaviour& owner, const char* clipsField,
                                        const char* animatorField) {
    // An empty list returns before the animator is checked, so it gives no warning.
    if (clips.empty() || !Assigned(animator, owner, animatorField, "no animation plays")) return;
    const auto& clip = clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    // A gap that is drawn plays nothing this time; no second draw is made.
    if (Assigned(clip, owner, clipsField, "a gap of the list plays nothing")) animator->Play(clip->name);
}

void SceneScriptSupport::PlayRandomSound(std::vector<engine::Ref<engine::AudioClip>>& sounds,
                                         const engine::Ref<engine::AudioSource>& source,
                                         const engine::Behaviour& owner, const char* soundsField,
                                         const char* sourceField) {
    if (sounds.empty() || !Assigned(source, owner, sourceField, "no sound plays")) return;
    // The choice may reorder the list, which is why it is taken by non-const reference and why
    // callers must not rely on its order.
    engine::AudioClip* sound = Tarrow::Core::Surface::ChooseWithoutRepeat(sounds);
    if (Assigned(sound, owner, soundsField, "a gap of the list plays nothing")) source->PlayOneShot(sound);
}

bool SceneScriptSupport::SetFloatField(engine::Behaviour& target, const char* field, float value,
                                       const engine::Behaviour& owner) {
    const engine::ClassInfo* info = engine::Registry::Of(target);
    const engine::FieldInfo* found = info ? info->FindField(field) : nullptr;
    // Kind and size are both checked because the write below goes through an untyped address; a
    // field of another type would have its memory overwritten with float bits.
    if (!found || found->type->kind != engine::FieldKind::Float || found->type->size != sizeof(float)) {
        engine::Log::Warning("{} on \"{}\": {} on \"{}\" has no number {}; it stays as it was", ClassName(owner),
                             owner.gameObject().name, ClassName(target), target.gameObject().name, field);
        return false;
    }
    *static_cast<float*>(found->address(static_cast<engine::Object*>(&target))) = value;
    return true;
}

// With a length of 2 the share is 0.5 at 0.5 s, stays at 1 from 1 s to 3 s while the ping-pong
// value is above 1, and is back to 0.5 at 3.5 s.
float SceneScriptSupport::EaseShare(float length) {
    return engine::Mathf::Clamp01(engine::Mathf::PingPong(engine::Time::time(), length));
}

// Looked up on each call instead of being kept, so the reference belongs to the settings current
// at that moment.
engine::RenderSettings& SceneScriptSupport::SceneRenderSettings() {
    if (engine::RenderSettings* settings = engine::RenderSettings::Current()) return *settings;
    return *engine::World::Current().CreateGameObject("RenderSettings")->AddComponent<engine::RenderSettings>();
}
