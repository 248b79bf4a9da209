// Controls: what a player can select, point at and press. A Selectable tints its target graphic by its state
// (normal, highlighted under the pointer, pressed, selected, disabled), can be used only while it is
// interactable and every canvas group above it lets it, and moves the selection to its neighbours on the
// screen when navigation says up, down, left or right. Button, Slider and Toggle are the controls on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RectTransform;

// The tints of a control's states; each multiplies the target graphic's colour (× colorMultiplier).
struct ColorBlock {
    static constexpr const char* kReflectedStruct = "ColorBlock";
    Color normalColor = Color::white();
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // unscaled seconds
};

// Where navigation goes from a control: its neighbours on the screen (Automatic, or along one axis only), the
// ones named (Explicit), or nowhere (None: it is not selected by navigation or clicks either).
enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };
class Selectable;
struct Navigation {
    static constexpr const char* kReflectedStruct = "Navigation";
    NavigationMode mode = NavigationMode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
};

enum class SelectionTransition { None, ColorTint };

class Selectable : public Behaviour {
public:
    bool interactable = true;
    SelectionTransition transition = SelectionTransition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // none: the object's own graphic
    Navigation navigation;

    // Interactable, and no canvas group above it says otherwise.
    bool IsInteractable() const;
    // Makes it the event system's selection.
    void Select();
    bool hasSelection() const { return m_Selected; }
    bool isPointerInside() const { return m_PointerInside; }
    bool isPointerDown() const { return m_PointerDown; }

    // The control navigation reaches from here in a direction (screen axes, y up), or null.
    Selectable* FindSelectable(Vector2 direction) const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;

    // Interface events (registered by these names).
    virtual void OnPointerEnter(PointerEventData* data);
    virtual void OnPointerExit(PointerEventData* data);
    virtual void OnPointerDown(PointerEventData* data);
    virtual void OnPointerUp(PointerEventData* data);
    virtual void OnSelect();
    virtual void OnDeselect();
    virtual void OnMove(AxisEventData* data);

    // Brings what it shows up to date before the canvas lays out: its tint, and a subclass's own parts.
    virtual void UpdateVisuals();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void Navigate(Selectable* next);
    // Shows the pressed tint for a moment (a submit by key).
    void FlashPressed();

private:
    Color StateColor() const;
    Graphic* Target() const;
    bool m_Selected = false;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    double m_FlashUntil = -1;
};

// A button: "OnPointerClick" (the primary button or a finger released over it) and "OnSubmit" run its onClick
// list, while it can be used.
class Button : public Selectable {
public:
    EventList onClick;

    // Runs onClick, as a click would (nothing when it cannot be used).
    void Press();
    virtual void OnPointerClick(PointerEventData* data);
    virtual void OnSubmit();
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A slider: a value between minValue and maxValue (whole numbers only, with wholeNumbers) set by pressing or
// dragging along it, or stepped by navigation along its direction (a whole number, or a tenth of the range).
// Its fill rectangle stretches to the value and its handle sits at it. onValueChanged hears every change,
// handed the new value.
class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    EventList onValueChanged;

    // Clamped (and rounded) into the range; onValueChanged hears it when it changed.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(PointerEventData* data) override;
    virtual void OnDrag(PointerEventData* data);
    void OnMove(AxisEventData* data) override;
    void UpdateVisuals() override;

private:
    float Clamped(float candidate) const;
    void FollowPointer(const PointerEventData& data);
    bool horizontal() const { return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft; }
    bool reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }
};

// A toggle: on or off, flipped by a click or a submit; its graphic (the check mark) shows while it is on.
// onValueChanged hears every change, handed the new state.
class Toggle : public Selectable {
public:
    bool isOn = true;
    Ref<Graphic> graphic;
    EventList onValueChanged;

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    virtual void OnPointerClick(PointerEventData* data);
    virtual void OnSubmit();
    void UpdateVisuals() override;
};

}  // namespace engine

TARROW_ENUM(engine::NavigationMode, {{"None", engine::NavigationMode::None},
                                     {"Horizontal", engine::NavigationMode::Horizontal},
                                     {"Vertical", engine::NavigationMode::Vertical},
                                     {"Automatic", engine::NavigationMode::Automatic},
                                     {"Explicit", engine::NavigationMode::Explicit}});
TARROW_ENUM(engine::SelectionTransition, {{"None", engine::SelectionTransition::None},
                                          {"ColorTint", engine::SelectionTransition::ColorTint}});
TARROW_ENUM(engine::SliderDirection, {{"LeftToRight", engine::SliderDirection::LeftToRight},
                                      {"RightToLeft", engine::SliderDirection::RightToLeft},
                                      {"BottomToTop", engine::SliderDirection::BottomToTop},
                                      {"TopToBottom", engine::SliderDirection::TopToBottom}});
