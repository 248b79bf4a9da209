// Position, rotation and scale in a parent-child hierarchy; world values are derived on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

enum class Space { World, Self };

class Transform;
class TransformWatchList;

// A module's note on one transform, to learn when its world pose may change (it or an ancestor moves): the
// transform queues it on the watcher's list, once until the watcher takes it, so that the watcher brings up to
// date only what moved instead of reading every object each frame. The note lives with the watcher (stable in
// memory while attached); `transform` reads null once the transform is gone.
struct TransformWatch {
    TransformWatchList* list = nullptr;
    Transform* transform = nullptr;
    std::uint32_t id = 0;  // the watcher's own number for what it keeps of this transform
    bool queued = false;
    std::uint32_t slot = 0;  // its place in the list while queued
    TransformWatch* next = nullptr;  // the transform's next note
};

// The notes whose transforms moved since the watcher last took them.
class TransformWatchList {
public:
    TransformWatchList() = default;
    TransformWatchList(const TransformWatchList&) = delete;
    TransformWatchList& operator=(const TransformWatchList&) = delete;
    ~TransformWatchList();

    // Attaches the note to the transform (detaching it from any before); it is queued at once, so that the
    // watcher reads the transform's pose on its next take.
    void Watch(TransformWatch& watch, Transform& transform, std::uint32_t id);
    // Detaches the note from its transform and from this list.
    void Unwatch(TransformWatch& watch);
    // The moved notes, each once; calls visit(watch) for each and empties the list (marking them unqueued first,
    // so that a visit that moves the transform queues it again).
    template <class Visit>
    void Take(Visit&& visit) {
        m_Taking.swap(m_Moved);
        m_Gaps = 0;
        for (TransformWatch* watch : m_Taking)
            if (watch) watch->queued = false;
        m_InTake = true;
        for (std::size_t i = 0; i < m_Taking.size(); ++i)
            if (TransformWatch* watch = m_Taking[i]) visit(*watch);  // null: unwatched before its turn
        m_InTake = false;
        m_Taking.clear();
    }
    // Notes queued (a few may be gaps left by notes unwatched since).
    std::size_t size() const { return m_Moved.size(); }

private:
    friend class Transform;
    void Queue(TransformWatch& watch) {
        watch.queued = true;
        watch.slot = static_cast<std::uint32_t>(m_Moved.size());
        m_Moved.push_back(&watch);
    }
    // Closes up the gaps once they are most of the list, so that a world that never takes (a headless one) does
    // not grow it with every watched object it ever destroyed.
    void Compact();
    std::vector<TransformWatch*> m_Moved, m_Taking;
    std::size_t m_Gaps = 0;
    bool m_InTake = false;
};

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
    ~Transform() override;
    // Increases whenever this transform's world pose may have changed (its own or an ancestor's).
    unsigned long long changeVersion() const { return m_ChangeVersion; }
    // Increases whenever any transform of this thread's making may have changed its world pose; lets a module skip a
    // scan. Per thread: a loading thread's changes are its own world's, and a tree moved in is marked changed here.
    static unsigned long long anyChangeVersion() { return s_anyChangeVersion; }

private:
    friend class TransformWatchList;
    void MarkChanged();
    void UpdateWorld() const;

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale{1, 1, 1};
    unsigned long long m_ChangeVersion = 1;
    TransformWatch* m_Watches = nullptr;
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
