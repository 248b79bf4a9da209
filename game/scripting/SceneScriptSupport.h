// What the scene scripting helpers share: one warning, once, for a reference their level data left out; showing
// and hiding lists of objects; writing a number another component registers by name; and the scene's render
// settings, made when the scene has none.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/RenderSettings.h"

class SceneScriptSupport {
public:
    // Whether `reference` is set. When it is not, warns once per component and field, naming the class, the
    // object, the field and what follows: `EnableObj on "Door": turnOn was not assigned; enab() shows nothing`.
    static bool Assigned(const engine::Object* reference, const engine::Behaviour& owner, const char* field,
                         const char* consequence);
    template <class T>
    static bool Assigned(const engine::Ref<T>& reference, const engine::Behaviour& owner, const char* field,
                         const char* consequence) {
        return Assigned(reference.get(), owner, field, consequence);
    }

    // Shows or hides the object, if it was assigned (warned once otherwise).
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown, const engine::Behaviour& owner,
                         const char* field);
    // Every object of the list that is there; the gaps are warned about once.
    static void SetShown(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown,
                         const engine::Behaviour& owner, const char* field);
    // Switches each component of the list that is there off if it was on, on if it was off.
    static void FlipEnabled(const std::vector<engine::Ref<engine::Behaviour>>& components,
                            const engine::Behaviour& owner, const char* field);
    // Moves `moved` to where `place` is, when both were assigned.
    static void MoveTo(const engine::Ref<engine::Transform>& moved, const engine::Ref<engine::Transform>& place,
                       const engine::Behaviour& owner, const char* movedField, const char* placeField);

    // Plays a clip of the list, each as likely as the others, on the animator by the clip's name (the state
    // that plays it). Nothing for an empty list.
    static void PlayRandomClip(const std::vector<engine::Ref<engine::AnimationClip>>& clips,
                               const engine::Ref<engine::Animator>& animator, const engine::Behaviour& owner,
                               const char* clipsField, const char* animatorField);
    // Plays a sound of the list once on the source, never the one it played last (the list's order changes).
    static void PlayRandomSound(std::vector<engine::Ref<engine::AudioClip>>& sounds,
                                const engine::Ref<engine::AudioSource>& source, const engine::Behaviour& owner,
                                const char* soundsField, const char* sourceField);

    // Writes the float field `field` of `target` as its class registers it; false, with a warning naming both
    // classes, when it has none.
    static bool SetFloatField(engine::Behaviour& target, const char* field, float value,
                              const engine::Behaviour& owner);

    // The share of the way left that a colour eased each frame moves: pingpong(game time, length), clamped to
    // [0, 1]. Overwritten each frame, the colour thus converges on its end.
    static float EaseShare(float length);

    // The current world's render settings; a scene without any gets a "RenderSettings" object with the
    // defaults, so that what a script writes shows.
    static engine::RenderSettings& SceneRenderSettings();

    // The class name a warning gives: the registered short name, or "component".
    static std::string ClassName(const engine::Behaviour& component);
};
