// The event system: once a frame, after input, it turns the mouse, the fingers and the keyboard or gamepad into
// interface events, sent by name through the engine's message calls to the components that register them
// ("OnPointerDown", "OnPointerClick", "OnDrag", "OnSubmit", …; the list is in docs/ui.md). Pointers and touches
// are hit-tested front to back on what catches them (UiSystem::Raycast); navigation moves the selection between
// selectables and submits or cancels on it, so every menu works without a mouse. The world's last enabled event
// system is the one that runs; with none enabled (during play), the interface hears nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Vector.h"

namespace engine {

enum class PointerButton { Left, Right, Middle };
enum class MoveDirection { Left, Up, Right, Down, None };

// What a pointer (the mouse, or one finger) is doing, handed to pointer events.
class PointerEventData : public Object {
public:
    int pointerId = kMouse;          // kMouse, or a finger's id
    Vector2 position;                // pixels from the bottom left
    Vector2 delta;                   // since the last frame
    Vector2 pressPosition;           // where the press began
    PointerButton button = PointerButton::Left;
    bool dragging = false;
    bool eligibleForClick = false;   // pressed and not since dragged off to another handler
    Ref<GameObject> pointerEnter;    // the object under it (touches: while pressed)
    Ref<GameObject> pointerPress;    // what took the press
    Ref<GameObject> pointerDrag;     // what takes its drag
    Ref<GameObject> pointerCurrentRaycast;

    static constexpr int kMouse = -1;
};

// A navigation move, handed to "OnMove".
class AxisEventData : public Object {
public:
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector;
};

class EventSystem : public Behaviour {
public:
    Ref<GameObject> firstSelectedGameObject;  // selected by the first navigation when nothing is
    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;              // a press moved this far (pixels) becomes a drag
    float repeatDelay = 0.5f;                 // a held direction moves again after this, then …
    float inputActionsPerSecond = 10;         // … this often (unscaled seconds)

    // The current world's running event system, or null.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return m_Selected.get(); }
    // Deselects the old (its "OnDeselect"), then selects the new ("OnSelect"); null selects nothing.
    void SetSelectedGameObject(GameObject* selected);
    // Whether the pointer is over an object that catches pointers.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouse) const;
    // Whether an event is being delivered (a handler can tell a call from the interface).
    bool alreadySelecting() const { return m_Selecting; }

    // The frame's turn: pointers, touches, then navigation. Called by the UiSystem after input.
    void Process();

    // Sends the event to the first object from `target` up that has an enabled component registering it; that
    // object, or null. `argument` is the event's data, when it has any.
    static GameObject* ExecuteHierarchy(GameObject* target, const char* event, Object* argument = nullptr);
    // The first object from `target` up with an enabled component registering the event.
    static GameObject* FindHandler(GameObject* target, const char* event);
    // Sends the event to the components of `target` that register it (enabled ones only); false for none.
    static bool Execute(GameObject* target, const char* event, Object* argument = nullptr);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pointer {
        std::shared_ptr<PointerEventData> data;
        bool pressed = false;
        bool seen = false;
        bool known = false;  // processed in an earlier frame
        std::vector<Ref<GameObject>> hovered;  // the objects it is over, from the one hit up
    };
    Pointer& PointerFor(int id);
    void Hover(Pointer& pointer, GameObject* over);
    void Press(Pointer& pointer, Vector2 position);
    void Move(Pointer& pointer, Vector2 position);
    void Release(Pointer& pointer);
    void ProcessMouse();
    void ProcessTouches();
    void ProcessNavigation();
    // The selectable to select when nothing is and navigation begins.
    GameObject* FirstSelectable() const;

    Ref<GameObject> m_Selected;
    bool m_Selecting = false;
    std::vector<Pointer> m_Pointers;
    // A handler may disable the event system while it dispatches (a menu's button hides the menu and its event
    // system): the pointers are then let go at once but freed only when the dispatch is over.
    int m_Dispatching = 0;
    bool m_DisabledWhileDispatching = false;
    std::shared_ptr<AxisEventData> m_Axis;
    MoveDirection m_HeldDirection = MoveDirection::None;
    double m_NextMoveTime = 0;
    int m_ConsecutiveMoves = 0;
};

}  // namespace engine

TARROW_ENUM(engine::MoveDirection, {{"Left", engine::MoveDirection::Left},
                                    {"Up", engine::MoveDirection::Up},
                                    {"Right", engine::MoveDirection::Right},
                                    {"Down", engine::MoveDirection::Down},
                                    {"None", engine::MoveDirection::None}});
