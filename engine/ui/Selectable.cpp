// Controls' states and tints, automatic navigation between them on the screen, and the button, slider and toggle.
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// ---- Selectable ----------------------------------------------------------------------------------------

void Selectable::Awake() {
    // The back pointer lets code that holds the rect reach its control. OnDestroy takes it away
    // again.
    RectTransform::Of(gameObject()).m_Selectable = this;
    // A graphic already assigned is kept. Only an empty reference falls back to the object's own
    // graphic.
    if (!targetGraphic) targetGraphic = RectTransform::Of(gameObject()).graphic();
}

// FindSelectable picks from the list this joins, so a control is a navigation candidate only
// between here and OnDisable.
void Selectable::OnEnable() { UiSystem::Of(gameObject().world()).Add(*this); }

// The pointer flags are dropped so that a control enabled again does not start out highlighted or
// pressed. m_Selected is left to OnDeselect.
void Selectable::OnDisable() {
    m_PointerInside = m_PointerDown = false;
    // The subsystem is looked up rather than demanded, as there may be none. The selection is
    // cleared only when this object holds it.
    if (auto* ui = gameObject().world().FindSubsystem<UiSystem>()) {
        ui->Remove(*this);
        if (EventSystem* events = ui->eventSystem(); events && events->currentSelectedGameObject() == &gameObject())
            events->SetSelectedGameObject(nullptr);
    }
    // White over zero seconds takes the state tint off at once, since a disabled control should
    // not leave its last tint behind.
    if (Graphic* target = Target()) target->CrossFadeColor(Color::white(), 0);
}

// The pointer is cleared only while it still names this control, because a later Awake on the same
// object may have replaced it.
void Selectable::OnDestroy() {
    if (RectTransform* rect = RectTransform::Find(gameObject()); rect && rect->selectable() == this)
        rect->m_Selectable = nullptr;
}

// Looked up on every call, so a graphic that appears after Awake, when targetGraphic is empty, is
// still found.
Graphic* Selectable::Target() const {
    if (Graphic* target = targetGraphic.get()) return target;
    const RectTransform* rect = RectTransform::Find(gameObject());
    return rect ? rect->graphic() : nullptr;
}

// Walks from the control's own object to the root, nearest group first, so a group on the control
// itself counts. A disabled group is passed over, its ignoreParentGroups included. With a blocking
// group at the root and an interactable one below it that ignores its parents, the walk stops at
// the lower one and the control stays usable.
bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* up = &transform(); up; up = up->parent()) {
        const RectTransform* rect = RectTransform::Find(up->gameObject());
        const CanvasGroup* group = rect ? rect->group() : nullptr;
        if (!group || !group->enabled()) continue;
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

// Only asks the event system; m_Selected changes when OnSelect arrives. Without a current event
// system nothing happens.
void Selectable::Select() {
    if (EventSystem* events = EventSystem::current()) events->SetSelectedGameObject(&gameObject());
}

// The order of the tests is the priority: disabled, pressed, highlighted, selected, normal. A
// press dragged off the control loses the pressed tint and gets it back when the pointer returns,
// because both flags are needed. The flash is timed in unscaled time, as the fades are, so time
// scaling does not stretch it.
Color Selectable::StateColor() const {
    if (!IsInteractable()) return colors.disabledColor;
    const double now = gameObject().world().time().unscaledTime;
    if ((m_PointerDown && m_PointerInside) || now < m_FlashUntil) return colors.pressedColor;
    if (m_PointerInside) return colors.highlightedColor;
    if (m_Selected) return colors.selectedColor;
    return colors.normalColor;
}

void Selectable::UpdateVisuals() {
    Graphic* target = Target();
    // With any transition but ColorTint the target's colour is left alone.
    if (!target || transition != SelectionTransition::ColorTint) return;
    target->CrossFadeColor(StateColor() * colors.colorMultiplier, colors.fadeDuration);
}

// The flash lasts as long as one fade: at time 5 with the default 0.1 it ends at 5.1. A
// fadeDuration of 0 gives no flash, since StateColor tests for strictly earlier.
void Selectable::FlashPressed() { m_FlashUntil = gameObject().world().time().unscaledTime + colors.fadeDuration; }

void Selectable::OnPointerEnter(PointerEventData*) { m_PointerInside = true; }
void Selectable::OnPointerExit(PointerEventData*) { m_PointerInside = false; }

void Selectable::OnPointerDown(PointerEventData* data) {
    // A call without data counts as the primary button.
    if (data && data->button != PointerButton::Left) return;
    // Selecting needs a usable control, but the press is recorded either way; StateColor tests for
    // disabled first, so the flag does not show until the control is usable.
    if (IsInteractable() && navigation.mode != NavigationMode::None) Select();
    m_PointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData* data) {
    if (data && data->button != PointerButton::Left) return;
    m_PointerDown = false;
}

void Selectable::OnSelect() { m_Selected = true; }
void Selectable::OnDeselect() { m_Selected = false; }

// Does not look at this control's own navigation mode; the four methods below do that. The
// direction may have any length but zero, which gives null.
Selectable* Selectable::FindSelectable(Vector2 direction) const {
    const float length = direction.magnitude();
    if (length <= 0) return nullptr;
    direction = direction * (1.0f / length);
    UiSystem& ui = UiSystem::Of(gameObject().world());
    // The bounds compared below come from the layout, so it must be up to date before they are
    // read.
    ui.LayoutForScreen();
    const RectTransform* own = RectTransform::Find(gameObject());
    if (!own) return nullptr;
    const Rect bounds = own->screenBounds();
    // From the point of its edge that faces the direction, to the middle of each candidate: the nearest in the
    // direction scores highest (the cosine over the distance).
    const Vector2 center = bounds.center();
    // For a control 100 wide centred at (50, 20), going right starts from (100, 20).
    const Vector2 edge = center + Vector2(direction.x * bounds.width * 0.5f, direction.y * bounds.height * 0.5f);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* candidate : ui.selectables()) {
        // Navigation never stops at itself, at a control that cannot be used, or at one that opted
        // out with None.
        if (candidate == this || !candidate->isActiveAndEnabled() || !candidate->IsInteractable() ||
            candidate->navigation.mode == NavigationMode::None)
            continue;
        const RectTransform* rect = RectTransform::Find(candidate->gameObject());
        if (!rect) continue;
        const Vector2 offset = rect->screenBounds().center() - edge;
        const float along = Vector2::Dot(direction, offset);
        // A middle level with the edge or behind it is no candidate, even when the rectangles
        // overlap.
        if (along <= 0) continue;
        // Dividing by the squared distance gives the cosine over the distance without a square
        // root. An offset of (100, 0) scores 100 / 10000 = 0.01 and (60, 80), equally far, 0.006,
        // so the straight one wins. The floor keeps a tiny offset from dividing by almost zero.
        const float score = along / std::max(offset.sqrMagnitude(), 1e-6f);
        // Strictly greater, so on a tie the earlier one in the list stays.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

Selectable* Selectable::FindSelectableOnLeft() const {
    // An explicit neighbour is returned as set, null included, with no search to replace it. Modes
    // for the other axis fall through to null.
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnLeft.get();
    if (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({-1, 0});
    return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnRight.get();
    if (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({1, 0});
    return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnUp.get();
    if (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({0, 1});
    return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == NavigationMode::Explicit) return navigation.selectOnDown.get();
    if (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({0, -1});
    return nullptr;
}

// Explicit neighbours have not been through the filter in FindSelectable, so the active check is
// made here. Null leaves the selection where it is.
void Selectable::Navigate(Selectable* next) {
    if (next && next->isActiveAndEnabled()) next->Select();
}

void Selectable::OnMove(AxisEventData* data) {
    if (!data) return;
    switch (data->moveDir) {
        case MoveDirection::Left: Navigate(FindSelectableOnLeft()); break;
        case MoveDirection::Right: Navigate(FindSelectableOnRight()); break;
        case MoveDirection::Up: Navigate(FindSelectableOnUp()); break;
        case MoveDirection::Down: Navigate(FindSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

// ---- Button --------------------------------------------------------------------------------------------

void Button::Press() {
    // Clicks and submits both end here, so one check guards the listeners.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData* data) {
    if (data && data->button != PointerButton::Left) return;
    Press();
}

// Checked before the flash as well as in Press, so an unusable button records no flash.
void Button::OnSubmit() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    FlashPressed();
    Press();
}

// ---- Slider --------------------------------------------------------------------------------------------

float Slider::Clamped(float candidate) const {
    // The ends may be given in either order: 10 to 0 gives low 0 and high 10, and std::clamp needs
    // them sorted.
    const float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
    // NaN and both infinities become the low end, so no non-finite candidate is stored.
    float v = std::isfinite(candidate) ? std::clamp(candidate, low, high) : low;
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValueWithoutNotify(float newValue) { value = Clamped(newValue); }

// Compared after clamping, so pushing past an end is silent: at 1 of 0 to 1, setting 1.5 stores 1
// again and no listener runs.
void Slider::SetValue(float newValue) {
    const float before = value;
    value = Clamped(newValue);
    if (value != before) onValueChanged.Invoke(value);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    // value is a public field and may have been written directly, so it is clamped again. A
    // backward range works too: 4 in 10 to 0 is (4 - 10) / (0 - 10) = 0.6.
    return Mathf::Clamp01((Clamped(value) - minValue) / (maxValue - minValue));
}

// Goes through SetValue, so rounding and the event apply: 0.25 of 10 to 30 sets 15.
void Slider::SetNormalizedValue(float normalized) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(normalized)); }

void Slider::FollowPointer(const PointerEventData& data) {
    // Along the area the handle or the fill moves in (their parent), else the slider's own rectangle.
    const RectTransform* area = nullptr;
    if (RectTransform* handle = handleRect.get()) area = handle->parentRect();
    if (!area)
        if (RectTransform* fill = fillRect.get()) area = fill->parentRect();
    if (!area) area = RectTransform::Find(gameObject());
    Vector2 local;
    // When the position cannot be mapped into the area, the value stays as it was.
    if (!area || !area->ScreenToLocal(data.position, local)) return;
    const Rect r = area->laidOutRect();
    const float extent = horizontal() ? r.width : r.height;
    if (extent <= 0) return;
    // With xMin -50 and width 200, a local x of 0 gives 0.25, or 0.75 on a reversed slider. Beyond
    // the ends it is pinned to 0 or 1.
    float t = horizontal() ? (local.x - r.xMin()) / r.width : (local.y - r.yMin()) / r.height;
    t = Mathf::Clamp01(t);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData* data) {
    // The base runs first for the selection and the pressed state. It accepts null data, but
    // following the pointer needs a position.
    Selectable::OnPointerDown(data);
    if (!data || data->button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    FollowPointer(*data);
}

void Slider::OnDrag(PointerEventData* data) {
    // There is no test that the pointer is inside, so a drag keeps setting the value after leaving
    // the slider.
    if (!data || data->button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    FollowPointer(*data);
}

void Slider::OnMove(AxisEventData* data) {
    // An unusable slider still passes the move on, so the selection can leave it.
    if (!data || !isActiveAndEnabled() || !IsInteractable()) {
        Selectable::OnMove(data);
        return;
    }
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    const bool along = horizontal() ? (data->moveDir == MoveDirection::Left || data->moveDir == MoveDirection::Right)
                                    : (data->moveDir == MoveDirection::Up || data->moveDir == MoveDirection::Down);
    // Moves across the slider navigate. In Explicit mode all four directions do, and moves no
    // longer step the value.
    if (!along || navigation.mode == NavigationMode::Explicit) {
        Selectable::OnMove(data);
        return;
    }
    const bool increase = data->moveDir == MoveDirection::Right || data->moveDir == MoveDirection::Up;
    // Reversing swaps the sign: on a RightToLeft slider, Left is not an increase but reversed() is
    // true, so the step is added.
    SetValue(value + ((increase != reversed()) ? step : -step));
}

// Placement works through anchors, so both parts follow when their parent is resized. At 0.3 the
// fill spans 0 to 0.3, or 0.7 to 1 when reversed. The anchors of the other axis are copied back
// unchanged.
void Slider::UpdateVisuals() {
    Selectable::UpdateVisuals();
    const float n = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 low = fill->anchorMin, high = fill->anchorMax;
        (axis == 0 ? low.x : low.y) = reversed() ? 1 - n : 0;
        (axis == 0 ? high.x : high.y) = reversed() ? 1 : n;
        fill->anchorMin = low;
        fill->anchorMax = high;
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 low = handle->anchorMin, high = handle->anchorMax;
        // Both anchors take the same value, so the handle sits at a point and does not stretch.
        const float at = reversed() ? 1 - n : n;
        (axis == 0 ? low.x : low.y) = at;
        (axis == 0 ? high.x : high.y) = at;
        handle->anchorMin = low;
        handle->anchorMax = high;
    }
}

// ---- Toggle --------------------------------------------------------------------------------------------

void Toggle::SetIsOnWithoutNotify(bool on) { isOn = on; }

void Toggle::SetIsOn(bool on) {
    // Setting the state it already has runs no listener.
    if (isOn == on) return;
    isOn = on;
    onValueChanged.Invoke(isOn);
}

void Toggle::OnPointerClick(PointerEventData* data) {
    if (data && data->button != PointerButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::OnSubmit() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    FlashPressed();
    SetIsOn(!isOn);
}

void Toggle::UpdateVisuals() {
    Selectable::UpdateVisuals();
    // The mark fades by its alpha, whatever the transition. isOn is read here, so a silent change
    // shows as well.
    if (Graphic* mark = graphic.get()) mark->CrossFadeColor(Color(1, 1, 1, isOn ? 1.0f : 0.0f), colors.fadeDuration);
}

}  // namespace engine

TARROW_REFLECT_STRUCT(engine::ColorBlock, [](auto& c) {
    TARROW_FIELD(normalColor);
    TARROW_FIELD(highlightedColor);
    TARROW_FIELD(pressedColor);
    TARROW_FIELD(selectedColor);
    TARROW_FIELD(disabledColor);
    TARROW_FIELD(colorMultiplier);
    TARROW_FIELD(fadeDuration);
});
TARROW_REFLECT_STRUCT(engine::Navigation, [](auto& c) {
    TARROW_FIELD(mode);
    TARROW_FIELD(selectOnUp);
    TARROW_FIELD(selectOnDown);
    TARROW_FIELD(selectOnLeft);
    TARROW_FIELD(selectOnRight);
});
TARROW_REFLECT(engine::Selectable, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(interactable);
    TARROW_FIELD(transition);
    TARROW_FIELD(colors);
    TARROW_FIELD(targetGraphic);
    TARROW_FIELD(navigation);
    // These are pointers to virtual methods, so calling one on a subclass runs its override. That
    // is why Slider need not register OnPointerDown or OnMove again.
    c.op("Select", &engine::Selectable::Select);
    c.op("OnPointerEnter", &engine::Selectable::OnPointerEnter);
    c.op("OnPointerExit", &engine::Selectable::OnPointerExit);
    c.op("OnPointerDown", &engine::Selectable::OnPointerDown);
    c.op("OnPointerUp", &engine::Selectable::OnPointerUp);
    c.op("OnSelect", &engine::Selectable::OnSelect);
    c.op("OnDeselect", &engine::Selectable::OnDeselect);
    c.op("OnMove", &engine::Selectable::OnMove);
});
TARROW_REFLECT(engine::Button, engine::Selectable, [](auto& c) {
    TARROW_FIELD(onClick);
    c.op("Press", &engine::Button::Press);
    c.op("OnPointerClick", &engine::Button::OnPointerClick);
    c.op("OnSubmit", &engine::Button::OnSubmit);
});
TARROW_REFLECT(engine::Slider, engine::Selectable, [](auto& c) {
    TARROW_FIELD(fillRect);
    TARROW_FIELD(handleRect);
    TARROW_FIELD(direction);
    TARROW_FIELD(minValue);
    TARROW_FIELD(maxValue);
    TARROW_FIELD(wholeNumbers);
    TARROW_FIELD(value);
    TARROW_FIELD(onValueChanged);
    c.op("SetValue", &engine::Slider::SetValue);
    c.op("OnDrag", &engine::Slider::OnDrag);
});
TARROW_REFLECT(engine::Toggle, engine::Selectable, [](auto& c) {
    TARROW_FIELD(isOn);
    TARROW_FIELD(graphic);
    TARROW_FIELD(onValueChanged);
    c.op("SetIsOn", &engine::Toggle::SetIsOn);
    c.op("OnPointerClick", &engine::Toggle::OnPointerClick);
    c.op("OnSubmit", &engine::Toggle::OnSubmit);
});
