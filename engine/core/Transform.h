// Position, rotation and scale in a parent-child hierarchy; world values are derived on demand.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Vector3 localPosition() const { return m_LocalPosition; }
    Quaternion localRotation() const { return m_LocalRotation; }
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3& value);
    void SetLocalRotation(const Quaternion& value);
    void SetLocalScale(const Vector3& value);
    Vector3 localEulerAngles() const { return m_LocalRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& value);
    void SetRotation(const Quaternion& value);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());

    Transform* parent() const { return m_Parent; }
    // Keeps the world pose unless `worldPositionStays` is false; a parent in its own subtree is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_Children; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // For writers of whole hierarchies at once (the animator writes a skeleton a frame): local values set without
    // telling the subtree (the rotation must be unit length), then MarkSubtreeChanged once on each top-most
    // transform written, instead of one subtree walk per value.
    void SetLocalValuesUnmarked(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }
    void MarkSubtreeChanged() { MarkChanged(); }
    // Increases whenever this transform's world pose may have changed (its own or an ancestor's).
    unsigned long long changeVersion() const { return m_ChangeVersion; }
    // Increases whenever any transform of this thread's making may have changed its world pose; lets a module skip a
    // scan. Per thread: a loading thread's changes are its own world's, and a tree moved in is marked changed here.
    static unsigned long long anyChangeVersion() { return s_anyChangeVersion; }

private:
    void MarkChanged();
    void UpdateWorld() const;

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale{1, 1, 1};
    unsigned long long m_ChangeVersion = 1;
    static inline thread_local unsigned long long s_anyChangeVersion = 1;

    mutable bool m_WorldDirty = true;
    mutable Vector3 m_Position;
    mutable Quaternion m_Rotation;
    mutable Vector3 m_LossyScale{1, 1, 1};
    mutable Matrix4x4 m_LocalToWorld;

    friend class GameObject;
    friend class World;
};

}  // namespace engine
