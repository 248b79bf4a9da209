/*
 * Keeps each transform's local pose as the source of truth and works out its world pose only when
 * one is read. Setters store local values, converting world values through the parent, and then
 * call MarkChanged, which marks the whole subtree dirty, raises the change versions and queues
 * attached watch notes. Readers go through UpdateWorld, which refreshes dirty ancestors before the
 * transform itself. The watch list keeps pointers to notes it does not own, so notes have to be
 * unlinked from both their transform and their list.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// Walks the whole subtree even when it is already dirty, because versions must rise and taken
// notes must queue again on every change. Since all descendants become dirty too, a transform
// whose flag is clear has only up-to-date ancestors.
void Transform::MarkChanged() {
    ++m_ChangeVersion;
    ++s_anyChangeVersion;
    m_WorldDirty = true;
    for (TransformWatch* watch = m_Watches; watch; watch = watch->next)
        if (!watch->queued) watch->list->Queue(*watch);
    for (Transform* child : m_Children) child->MarkChanged();
}

// A note outlives its transform: it loses its link but keeps `list` and `queued`, so one already
// queued is still visited by Take, with `transform` null.
Transform::~Transform() {
    for (TransformWatch* watch = m_Watches; watch;) {
        TransformWatch* next = watch->next;
        watch->transform = nullptr;
        watch->next = nullptr;
        watch = next;
    }
}

TransformWatchList::~TransformWatchList() {
    // Notes still attached would queue themselves here after the list is gone.
    for (TransformWatch* watch : m_Moved)
        if (watch) watch->queued = false;
}

void TransformWatchList::Compact() {
    std::size_t kept = 0;
    for (TransformWatch* watch : m_Moved)
        if (watch) {
            // Unwatch finds a note by its slot, so the slot has to follow the move: [A, null, B]
            // becomes [A, B] and B goes from slot 2 to 1.
            watch->slot = static_cast<std::uint32_t>(kept);
            m_Moved[kept++] = watch;
        }
    m_Moved.resize(kept);
    m_Gaps = 0;
}

void TransformWatchList::Watch(TransformWatch& watch, Transform& transform, std::uint32_t id) {
    // Clears any earlier attachment, even to another list, since Unwatch works on `watch.list` and
    // not on this list. It also resets `queued`, so the Queue below cannot enter the note twice.
    Unwatch(watch);
    watch.list = this;
    watch.transform = &transform;
    watch.id = id;
    watch.next = transform.m_Watches;
    transform.m_Watches = &watch;
    Queue(watch);
}

void TransformWatchList::Unwatch(TransformWatch& watch) {
    if (watch.transform) {
        // Walks the links rather than the notes, so the head and a middle note are removed the
        // same way.
        for (TransformWatch** link = &watch.transform->m_Watches; *link; link = &(*link)->next)
            if (*link == &watch) {
                *link = watch.next;
                break;
            }
    }
    if (watch.list) {
        // Its place is left as a gap (a scene destroying thousands of watched objects costs no search each).
        if (watch.queued && watch.slot < watch.list->m_Moved.size() && watch.list->m_Moved[watch.slot] == &watch) {
            watch.list->m_Moved[watch.slot] = nullptr;
            // Compacts only past 64 gaps that are also more than half of the list: 65 gaps among
            // 129 entries trigger it, 65 among 130 do not.
            if (++watch.list->m_Gaps > 64 && watch.list->m_Gaps * 2 > watch.list->m_Moved.size()) watch.list->Compact();
        }
        // During a take the notes sit in the swapped-out list, which slots no longer describe,
        // hence the search. Nulling the entry makes Take skip a note that a visit has just
        // detached.
        if (watch.list->m_InTake)
            std::replace(watch.list->m_Taking.begin(), watch.list->m_Taking.end(), &watch, static_cast<TransformWatch*>(nullptr));
    }
    watch = TransformWatch{};
}

void Transform::UpdateWorld() const {
    // Enough to check this flag alone: a changed ancestor would have set it through MarkChanged.
    // The recursion therefore stops at the first clean ancestor.
    if (!m_WorldDirty) return;
    if (m_Parent) {
        m_Parent->UpdateWorld();
        m_Rotation = m_Parent->m_Rotation * m_LocalRotation;
        m_Position = m_Parent->m_LocalToWorld.MultiplyPoint3x4(m_LocalPosition);
        // Multiplied per axis, so skew from a rotated child under an unevenly scaled parent shows
        // up in the matrix but not here.
        m_LossyScale = Vector3::Scale(m_Parent->m_LossyScale, m_LocalScale);
        m_LocalToWorld = m_Parent->m_LocalToWorld * Matrix4x4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    } else {
        m_Rotation = m_LocalRotation;
        m_Position = m_LocalPosition;
        m_LossyScale = m_LocalScale;
        m_LocalToWorld = Matrix4x4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    }
    m_WorldDirty = false;
}

void Transform::SetLocalPosition(const Vector3& value) {
    m_LocalPosition = value;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& value) {
    m_LocalRotation = value.normalized();
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& value) {
    m_LocalScale = value;
    MarkChanged();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return m_Position;
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return m_Rotation;
}
Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return m_LossyScale;
}
const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return m_LocalToWorld;
}

void Transform::SetPosition(const Vector3& value) {
    // With an unrotated parent at x = 10 and scale 2, world x = 14 is stored as local x = 2.
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(value) : value;
    MarkChanged();
}
void Transform::SetRotation(const Quaternion& value) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    m_LocalRotation = (m_Parent ? Quaternion::Inverse(m_Parent->rotation()) * value : value).normalized();
    MarkChanged();
}
void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::TransformPoint(const Vector3& point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return localToWorldMatrix().inverse().MultiplyPoint3x4(point);
}
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}
Vector3 Transform::TransformVector(const Vector3& vector) const { return localToWorldMatrix().MultiplyVector(vector); }
Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return localToWorldMatrix().inverse().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    // TransformDirection rotates without scaling, so a move in Self space covers its length in
    // world units.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}
void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        SetLocalRotation(m_LocalRotation * turn);
    else
        SetRotation(turn * rotation());
}
void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetRotation(rotation() * Quaternion::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}
void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 direction = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, and the rotation stays as it was.
    if (direction.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    // Starts at the new parent itself, so parenting a transform to itself is refused too; a null
    // parent skips the loop.
    for (Transform* ancestor = parent; ancestor; ancestor = ancestor->m_Parent)
        if (ancestor == this) {
            Log::Error("'{}' cannot become a child of its own descendant '{}'", gameObject().name, parent->gameObject().name);
            return;
        }
    // Read before the links change, because UpdateWorld would otherwise derive the pose from the
    // new parent.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    if (m_Parent) {
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Parent = parent;
    if (m_Parent) m_Parent->m_Children.push_back(this);
    if (worldPositionStays) {
        m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(worldPosition) : worldPosition;
        m_LocalRotation = m_Parent ? (Quaternion::Inverse(m_Parent->rotation()) * worldRotation).normalized() : worldRotation;
        Vector3 parentScale = m_Parent ? m_Parent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives 3; under a parent scale of 0 it stays 6
        // instead of dividing by zero.
        auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        m_LocalScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                        divide(worldScale.z, parentScale.z)};
    }
    MarkChanged();
    gameObject().UpdateActiveInHierarchy(m_Parent ? m_Parent->gameObject().activeInHierarchy() : true);
}

Transform& Transform::root() {
    Transform* current = this;
    while (current->m_Parent) current = current->m_Parent;
    return *current;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds: '{}' has {} children, index {} was asked", gameObject().name, childCount(), index);
        return nullptr;
    }
    return m_Children[index];
}

Transform* Transform::Find(const std::string& path) const {
    std::size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Transform* child : m_Children) {
        if (child->gameObject().name != first) continue;
        if (slash == std::string::npos) return child;
        // A failed descent moves on to the next sibling of the same name: for "arm/hand", a second
        // "arm" is searched if the first has no "hand".
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Counts a transform as a child of itself, as the walk starts here.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* current = this; current; current = current->m_Parent)
        if (current == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_Parent) return 0;
    auto& siblings = m_Parent->m_Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& siblings = m_Parent->m_Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index applies to the list without this transform: moving A to 2 in [A, B, C] gives [B,
    // C, A].
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The count is one too high once this transform is taken out; the clamp in SetSiblingIndex
    // brings it to the end.
    if (m_Parent) SetSiblingIndex(static_cast<int>(m_Parent->m_Children.size()));
}

void Transform::DetachChildren() {
    // Iterates over a copy, because SetParent erases each child from `m_Children`.
    const auto children = m_Children;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

}  // namespace engine
