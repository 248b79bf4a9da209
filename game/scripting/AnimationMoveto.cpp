/*
 * Slides an object towards finalPosition while its button is out of use and puts it back at
 * initialPosition while the button is interactable. turnOffButtons sets off the slide by disabling
 * ThisButton and enabling the weapon buttons.
 */
#include "game/scripting/AnimationMoveto.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void AnimationMoveto::Awake() { initialPosition = Position(); }

void AnimationMoveto::Update() {
    if (!SceneScriptSupport::Assigned(ThisButton, *this, "ThisButton", "it stays where it is")) return;
    if (!ThisButton->interactable) {
        const engine::Vector3 at = Position();
        // Covers a share of the distance still left, so the steps shrink as the target nears.
        SetPosition(at + (finalPosition - at) * k_ShareOfTheWay);
    }
    // Written on every frame at rest, which overrides any other movement of the object.
    if (ThisButton->interactable) SetPosition(initialPosition);
}

void AnimationMoveto::turnOffButtons() {
    // Recorded before the slide begins, so the object later returns to where it stood at this
    // call.
    initialPosition = Position();
    if (SceneScriptSupport::Assigned(ThisButton, *this, "ThisButton", "no button is taken out of use"))
        ThisButton->interactable = false;
    for (const engine::Ref<engine::Button>& button : weapon)
        if (SceneScriptSupport::Assigned(button, *this, "weapon", "that button is left as it is"))
            button->interactable = true;
}

// With a RectTransform the coordinates are anchored ones with z at 0, so finalPosition must be
// given in those too; SetPosition makes the same choice.
engine::Vector3 AnimationMoveto::Position() const {
    if (const auto* rect = gameObject().GetComponent<engine::RectTransform>())
        return engine::Vector3(rect->anchoredPosition.x, rect->anchoredPosition.y, 0.0f);
    return transform().position();
}

void AnimationMoveto::SetPosition(const engine::Vector3& position) {
    if (auto* rect = gameObject().GetComponent<engine::RectTransform>())
        rect->anchoredPosition = engine::Vector2(position.x, position.y);
    else transform().SetPosition(position);
}

TARROW_REFLECT(AnimationMoveto, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(finalPosition);
    TARROW_FIELD(initialPosition);
    TARROW_FIELD(ThisButton);
    TARROW_FIELD(weapon);
    c.op("turnOffButtons", &AnimationMoveto::turnOffButtons);
});
