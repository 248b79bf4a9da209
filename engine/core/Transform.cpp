#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void Transform::MarkChanged() {
    ++m_changeVersion;
    ++s_anyChangeVersion;
    m_worldDirty = true;
    for (Transform* child : m_children) child->MarkChanged();
}

void Transform::UpdateWorld() const {
    if (!m_worldDirty) return;
    if (m_parent) {
        m_parent->UpdateWorld();
        m_rotation = m_parent->m_rotation * m_localRotation;
        m_position = m_parent->m_localToWorld.MultiplyPoint3x4(m_localPosition);
        m_lossyScale = Vector3::Scale(m_parent->m_lossyScale, m_localScale);
        m_localToWorld = m_parent->m_localToWorld * Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    } else {
        m_rotation = m_localRotation;
        m_position = m_localPosition;
        m_lossyScale = m_localScale;
        m_localToWorld = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    }
    m_worldDirty = false;
}

void Transform::SetLocalPosition(const Vector3& value) {
    m_localPosition = value;
    MarkChanged();
}
void Transform::SetLocalRotation(const Quaternion& value) {
    m_localRotation = value.normalized();
    MarkChanged();
}
void Transform::SetLocalScale(const Vector3& value) {
    m_localScale = value;
    MarkChanged();
}

Vector3 Transform::position() const {
    UpdateWorld();
    return m_position;
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return m_rotation;
}
Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return m_lossyScale;
}
const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return m_localToWorld;
}

void Transform::SetPosition(const Vector3& value) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(value) : value;
    MarkChanged();
}
void Transform::SetRotation(const Quaternion& value) {
    m_localRotation = (m_parent ? Quaternion::Inverse(m_parent->rotation()) * value : value).normalized();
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
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}
void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * turn);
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
    if (direction.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    for (Transform* ancestor = parent; ancestor; ancestor = ancestor->m_parent)
        if (ancestor == this) {
            Log::Error("'{}' cannot become a child of its own descendant '{}'", gameObject().name, parent->gameObject().name);
            return;
        }
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    if (m_parent) m_parent->m_children.push_back(this);
    if (worldPositionStays) {
        m_localPosition = m_parent ? m_parent->InverseTransformPoint(worldPosition) : worldPosition;
        m_localRotation = m_parent ? (Quaternion::Inverse(m_parent->rotation()) * worldRotation).normalized() : worldRotation;
        Vector3 parentScale = m_parent ? m_parent->lossyScale() : Vector3::one();
        auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        m_localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                        divide(worldScale.z, parentScale.z)};
    }
    MarkChanged();
    gameObject().UpdateActiveInHierarchy(m_parent ? m_parent->gameObject().activeInHierarchy() : true);
}

Transform& Transform::root() {
    Transform* current = this;
    while (current->m_parent) current = current->m_parent;
    return *current;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds: '{}' has {} children, index {} was asked", gameObject().name, childCount(), index);
        return nullptr;
    }
    return m_children[index];
}

Transform* Transform::Find(const std::string& path) const {
    std::size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Transform* child : m_children) {
        if (child->gameObject().name != first) continue;
        if (slash == std::string::npos) return child;
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* current = this; current; current = current->m_parent)
        if (current == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& siblings = m_parent->m_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

void Transform::DetachChildren() {
    const auto children = m_children;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

}  // namespace engine
