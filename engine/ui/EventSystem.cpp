// A pointer's life: over an object (enter, exit), pressed (down, and the selection moves with it), moved past the
// drag threshold (begin drag, drag), released (up, a click when released over what took the press, end drag).
// The mouse is one pointer (its primary button), each finger another; fingers the touch layer holds are not
// the interface's. Navigation: a direction held from the keys, the d-pad or a stick moves once, again after the
// repeat delay, then steadily; submit and cancel go to the selection.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

constexpr float kDirectionThreshold = 0.5f;  // of an axis, to count as a direction held

const OperationInfo* EnabledHandler(Component& component, const char* event) {
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (!behaviour || !behaviour->isActiveAndEnabled()) return nullptr;
    const ClassInfo* info = Registry::Of(*behaviour);
    return info ? info->FindOperation(event) : nullptr;
}

// Whether the key of this name went down this frame, or is held.
bool Down(KeyCode key) { return Input::GetKeyDown(key); }
bool Held(KeyCode key) { return Input::GetKey(key); }

}  // namespace

EventSystem* EventSystem::current() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    UiSystem* ui = world->FindSubsystem<UiSystem>();
    return ui ? ui->eventSystem() : nullptr;
}

void EventSystem::OnEnable() { UiSystem::Of(gameObject().world()).Add(*this); }

void EventSystem::OnDisable() {
    // What was pressed is let go, so that no control stays pressed while the menus sleep.
    for (Pointer& pointer : m_Pointers) {
        if (pointer.pressed) Release(pointer);
        Hover(pointer, nullptr);
    }
    if (m_Dispatching > 0) m_DisabledWhileDispatching = true;
    else m_Pointers.clear();
    m_HeldDirection = MoveDirection::None;
    if (auto* ui = gameObject().world().FindSubsystem<UiSystem>()) ui->Remove(*this);
}

bool EventSystem::Execute(GameObject* target, const char* event, Object* argument) {
    if (!target || !target->activeInHierarchy()) return false;
    const Argument passed = argument ? Argument(Ref<Object>(argument)) : Argument();
    bool received = false;
    // By index: a handler may add components to its object.
    for (std::size_t i = 0; i < target->components().size(); ++i) {
        Component& component = *target->components()[i];
        if (const OperationInfo* operation = EnabledHandler(component, event)) {
            received = true;
            CallOperation(component, *operation, passed);
        }
    }
    return received;
}

GameObject* EventSystem::FindHandler(GameObject* target, const char* event) {
    for (Transform* up = target ? &target->transform() : nullptr; up; up = up->parent())
        for (const auto& component : up->gameObject().components())
            if (EnabledHandler(*component, event)) return &up->gameObject();
    return nullptr;
}

GameObject* EventSystem::ExecuteHierarchy(GameObject* target, const char* event, Object* argument) {
    GameObject* handler = FindHandler(target, event);
    if (handler) Execute(handler, event, argument);
    return handler;
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (m_Selecting) {
        Log::Warning("EventSystem: the selection was changed while it was changing (from a select or deselect event); "
                     "the later change is ignored");
        return;
    }
    if (selected == m_Selected.get()) return;
    m_Selecting = true;
    GameObject* previous = m_Selected.get();
    m_Selected = selected;
    if (previous) Execute(previous, "OnDeselect");
    if (selected) Execute(selected, "OnSelect");
    m_Selecting = false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const Pointer& pointer : m_Pointers)
        if (pointer.data->pointerId == pointerId) return static_cast<bool>(pointer.data->pointerCurrentRaycast);
    return false;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& pointer : m_Pointers)
        if (pointer.data->pointerId == id) return pointer;
    Pointer made;
    made.data = std::make_shared<PointerEventData>();
    made.data->pointerId = id;
    m_Pointers.push_back(std::move(made));
    return m_Pointers.back();
}

void EventSystem::Hover(Pointer& pointer, GameObject* over) {
    // Exits from what it left (innermost first), enters into what it reached (outermost first), the objects
    // both chains share left alone.
    PointerEventData& data = *pointer.data;
    auto inChain = [](GameObject* object, GameObject* from) {
        for (Transform* up = from ? &from->transform() : nullptr; up; up = up->parent())
            if (&up->gameObject() == object) return true;
        return false;
    };
    if (!pointer.hovered.empty() && pointer.hovered.front().get() == over) return;
    for (const Ref<GameObject>& left : pointer.hovered)
        if (GameObject* object = left.get(); object && !inChain(object, over)) Execute(object, "OnPointerExit", &data);
    std::vector<GameObject*> reached;
    for (Transform* up = over ? &over->transform() : nullptr; up; up = up->parent()) reached.push_back(&up->gameObject());
    for (auto it = reached.rbegin(); it != reached.rend(); ++it) {
        const bool already = std::any_of(pointer.hovered.begin(), pointer.hovered.end(),
                                         [&](const Ref<GameObject>& h) { return h.get() == *it; });
        if (!already) Execute(*it, "OnPointerEnter", &data);
    }
    pointer.hovered.assign(reached.begin(), reached.end());
    data.pointerEnter = over;
}

void EventSystem::Press(Pointer& pointer, Vector2 position) {
    PointerEventData& data = *pointer.data;
    UiSystem& ui = UiSystem::Of(gameObject().world());
    Graphic* hit = ui.Raycast(position);
    GameObject* over = hit ? &hit->gameObject() : nullptr;
    data.position = position;
    data.pressPosition = position;
    data.delta = Vector2::zero();
    data.button = PointerButton::Left;
    data.dragging = false;
    data.eligibleForClick = true;
    data.pointerCurrentRaycast = over;
    if (data.pointerId != PointerEventData::kMouse) Hover(pointer, over);  // a finger is over what it touches
    // Pressing elsewhere than on the selection lets it go (the control pressed selects itself).
    if (FindHandler(over, "OnSelect") != m_Selected.get()) SetSelectedGameObject(nullptr);
    GameObject* pressed = ExecuteHierarchy(over, "OnPointerDown", &data);
    if (!pressed) pressed = FindHandler(over, "OnPointerClick");
    data.pointerPress = pressed;
    data.pointerDrag = FindHandler(over, "OnDrag");
    pointer.pressed = true;
}

void EventSystem::Move(Pointer& pointer, Vector2 position) {
    PointerEventData& data = *pointer.data;
    data.delta = position - data.position;
    data.position = position;
    if (!pointer.pressed) return;
    GameObject* drag = data.pointerDrag.get();
    if (!drag) return;
    if (!data.dragging && (position - data.pressPosition).magnitude() >= static_cast<float>(pixelDragThreshold)) {
        Execute(drag, "OnBeginDrag", &data);
        data.dragging = true;
        // A drag taken by another handler (a list scrolled by a button in it) is no click of the one pressed.
        if (data.pointerPress.get() != drag) {
            Execute(data.pointerPress.get(), "OnPointerUp", &data);
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
        }
    }
    if (data.dragging && data.delta != Vector2::zero()) Execute(drag, "OnDrag", &data);
}

void EventSystem::Release(Pointer& pointer) {
    // Let go before any handler runs, so that one which disables the event system releases it only once.
    pointer.pressed = false;
    PointerEventData& data = *pointer.data;
    UiSystem& ui = UiSystem::Of(gameObject().world());
    Graphic* hit = ui.Raycast(data.position);
    GameObject* over = hit ? &hit->gameObject() : nullptr;
    data.pointerCurrentRaycast = over;
    GameObject* pressed = data.pointerPress.get();
    Execute(pressed, "OnPointerUp", &data);
    if (pressed && data.eligibleForClick && FindHandler(over, "OnPointerClick") == pressed)
        Execute(pressed, "OnPointerClick", &data);
    if (data.dragging) Execute(data.pointerDrag.get(), "OnEndDrag", &data);
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
    data.dragging = false;
    data.eligibleForClick = false;
    if (data.pointerId != PointerEventData::kMouse) Hover(pointer, nullptr);
}

void EventSystem::ProcessMouse() {
    Pointer& mouse = PointerFor(PointerEventData::kMouse);
    mouse.seen = true;
    // A locked cursor points at nothing (it is the look), and a touch screen's own fingers stand for it.
    if (Input::cursorLockState() == CursorLockMode::Locked || Input::touchCount() > 0) {
        if (mouse.pressed) Release(mouse);
        Hover(mouse, nullptr);
        return;
    }
    const Vector3 at = Input::mousePosition();
    const Vector2 position(at.x, at.y);
    Move(mouse, position);
    UiSystem& ui = UiSystem::Of(gameObject().world());
    Graphic* hit = ui.Raycast(position);
    mouse.data->pointerCurrentRaycast = hit ? &hit->gameObject() : nullptr;
    Hover(mouse, hit ? &hit->gameObject() : nullptr);
    // A press and a release between two frames are both seen, in that order.
    if (Input::GetMouseButtonDown(0) && !mouse.pressed) Press(mouse, position);
    if (mouse.pressed && (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0))) Release(mouse);
}

void EventSystem::ProcessTouches() {
    UiSystem& ui = UiSystem::Of(gameObject().world());
    for (const Touch& touch : Input::touches()) {
        if (m_DisabledWhileDispatching) return;
        if (ui.IsFingerCaptured(touch.fingerId)) continue;
        Pointer& pointer = PointerFor(touch.fingerId);
        pointer.seen = true;
        // A tap quicker than a frame shows only as ended: it is pressed and released at once.
        const bool fresh = touch.phase == TouchPhase::Began || (touch.phase == TouchPhase::Ended && !pointer.known);
        if (fresh && !pointer.pressed) Press(pointer, touch.position);
        else Move(pointer, touch.position);
        if (touch.phase == TouchPhase::Ended && pointer.pressed) Release(pointer);
        pointer.known = true;
    }
}

GameObject* EventSystem::FirstSelectable() const {
    if (GameObject* first = firstSelectedGameObject.get(); first && first->activeInHierarchy()) return first;
    UiSystem& ui = UiSystem::Of(gameObject().world());
    ui.LayoutForScreen();
    // The first control drawn that can be used: a menu's top entry, as its file lists them.
    for (std::size_t i = 0; i < ui.drawnCount(); ++i) {
        Graphic* graphic = ui.drawnGraphic(i);
        for (Transform* up = &graphic->transform(); up; up = up->parent()) {
            const RectTransform* rect = RectTransform::Find(up->gameObject());
            Selectable* selectable = rect ? rect->selectable() : nullptr;
            if (selectable && selectable->isActiveAndEnabled() && selectable->IsInteractable() &&
                selectable->navigation.mode != NavigationMode::None)
                return &selectable->gameObject();
        }
    }
    return nullptr;
}

void EventSystem::ProcessNavigation() {
    if (!sendNavigationEvents) return;
    // The direction held: the keys' and sticks' axes, and the d-pad's keys.
    float x = Input::GetAxisRaw("Horizontal"), y = Input::GetAxisRaw("Vertical");
    if (Held(KeyCode::GamepadDpadLeft)) x -= 1;
    if (Held(KeyCode::GamepadDpadRight)) x += 1;
    if (Held(KeyCode::GamepadDpadDown)) y -= 1;
    if (Held(KeyCode::GamepadDpadUp)) y += 1;
    MoveDirection direction = MoveDirection::None;
    if (std::fabs(x) >= kDirectionThreshold || std::fabs(y) >= kDirectionThreshold) {
        if (std::fabs(x) > std::fabs(y)) direction = x > 0 ? MoveDirection::Right : MoveDirection::Left;
        else direction = y > 0 ? MoveDirection::Up : MoveDirection::Down;
    }
    const double now = gameObject().world().time().unscaledTime;
    bool move = false;
    if (direction == MoveDirection::None) {
        m_ConsecutiveMoves = 0;
    } else if (direction != m_HeldDirection) {
        move = true;
        m_ConsecutiveMoves = 0;
    } else if (now >= m_NextMoveTime) {
        move = true;
    }
    m_HeldDirection = direction;
    if (move) {
        ++m_ConsecutiveMoves;
        const double wait = m_ConsecutiveMoves == 1 ? repeatDelay : 1.0 / std::max(0.001f, inputActionsPerSecond);
        m_NextMoveTime = now + wait;
        if (!m_Selected || !m_Selected->activeInHierarchy()) {
            SetSelectedGameObject(FirstSelectable());
        } else {
            if (!m_Axis) m_Axis = std::make_shared<AxisEventData>();
            m_Axis->moveDir = direction;
            m_Axis->moveVector = {x, y};
            Execute(m_Selected.get(), "OnMove", m_Axis.get());
        }
    }
    GameObject* selected = m_Selected.get();
    if (!selected) return;
    if (Down(KeyCode::Return) || Down(KeyCode::KeypadEnter) || Down(KeyCode::Space) || Down(KeyCode::GamepadA))
        ExecuteHierarchy(selected, "OnSubmit");
    if (Down(KeyCode::Escape) || Down(KeyCode::GamepadB)) ExecuteHierarchy(m_Selected.get(), "OnCancel");
}

void EventSystem::Process() {
    ++m_Dispatching;
    for (Pointer& pointer : m_Pointers) pointer.seen = false;
    ProcessTouches();
    if (!m_DisabledWhileDispatching) ProcessMouse();
    // A finger gone without its last frame (its source removed) lets go of what it pressed.
    for (Pointer& pointer : m_Pointers)
        if (!m_DisabledWhileDispatching && !pointer.seen && pointer.pressed) Release(pointer);
    std::erase_if(m_Pointers, [](const Pointer& pointer) { return !pointer.seen && !pointer.pressed; });
    if (!m_DisabledWhileDispatching) ProcessNavigation();
    --m_Dispatching;
    if (m_DisabledWhileDispatching && m_Dispatching == 0) {
        m_Pointers.clear();
        m_DisabledWhileDispatching = false;
    }
}

}  // namespace engine

TARROW_REFLECT(engine::EventSystem, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(firstSelectedGameObject);
    TARROW_FIELD(sendNavigationEvents);
    TARROW_FIELD(pixelDragThreshold);
    TARROW_FIELD(repeatDelay);
    TARROW_FIELD(inputActionsPerSecond);
});
TARROW_REFLECT(engine::PointerEventData, engine::Object, [](auto&) {});
TARROW_REFLECT(engine::AxisEventData, engine::Object, [](auto&) {});
