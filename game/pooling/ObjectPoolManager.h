// The object pool: named entries of copies made before the first frame, acquired by name and released at once
// or after a delay in game time. It can fall back to plain copies when an entry runs out, or refuse to
// (strict pooling), and it can survive scene loads. Lives on the scene object named "pool1".
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/pooling/CinderPoolException.h"
#include "game/pooling/DelayedReleaseObject.h"
#include "game/pooling/ObjectPoolPreset.h"
#include "game/pooling/PoolLibrary.h"

class ObjectPoolManager : public engine::Behaviour {
public:
    // Editor data.
    bool m_persistent = false;
    bool m_usePreset = false;
    bool m_enforcePooling = false;
    bool m_allowInstantiation = false;
    bool m_detach = false;
    std::vector<engine::Ref<ObjectPoolPreset>> m_presets;
    Cinder::PoolLibrary m_poolLibrary;
    // Pending delayed releases, newest last.
    std::vector<DelayedReleaseObject> m_timedReleaseObjects;

    // The pool of the current world: the one found on first use (the active object named "pool1" and its
    // pool), kept in the world's registry. None logs and raises.
    static ObjectPoolManager& Instance();

    bool Persistent() const { return m_persistent; }
    void SetPersistent(bool value) { m_persistent = value; }
    bool UsePreset() const { return m_usePreset; }
    void SetUsePreset(bool value) { m_usePreset = value; }
    bool EnforcePooling() const { return m_enforcePooling; }
    void SetEnforcePooling(bool value) { m_enforcePooling = value; }
    bool AllowInstantiation() const { return m_allowInstantiation; }
    void SetAllowInstantiation(bool value) { m_allowInstantiation = value; }
    bool Detatch() const { return m_detach; }
    void SetDetatch(bool value) { m_detach = value; }
    std::vector<engine::Ref<ObjectPoolPreset>>& Presets() { return m_presets; }
    Cinder::PoolLibrary& PoolLibrary() { return m_poolLibrary; }
    // False until the library is built before the first frame, and after a failed setup.
    bool initialized() const { return m_Initialized; }

    // A copy at the pool object's pose, or at the given one. Null only when pooling is enforced; otherwise a
    // failure logs and raises "Object could not be acquired or instantiated!".
    engine::GameObject* Acquire(const std::string& name);
    engine::GameObject* Acquire(const std::string& name, const engine::Vector3& position,
                                const engine::Quaternion& rotation);
    // Back into the entry named like the object; objects no entry owns are destroyed when the fallbacks allow.
    void Release(engine::GameObject* sceneObject);
    // The same after `time` seconds of game time.
    void Release(engine::GameObject* sceneObject, float time);
    void Add(engine::GameObject* templateObject, const std::string& name, int amount);
    // Destroys the entry's copies and drops it; its container object stays.
    void Remove(const std::string& name);

    // Plain copies and destruction, outside the pool.
    engine::GameObject* Instantiate(engine::GameObject* original);
    engine::GameObject* Instantiate(engine::GameObject* original, const engine::Vector3& position,
                                    const engine::Quaternion& rotation);
    // A copy of the template stored under that name in the asset store ("templates/Zombie"); null if none.
    engine::GameObject* Instantiate(const std::string& path);
    engine::GameObject* Instantiate(const std::string& path, const engine::Vector3& position,
                                    const engine::Quaternion& rotation);
    void Destroy(engine::GameObject* sceneObject);
    void Destroy(engine::GameObject* sceneObject, float time);

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    engine::GameObject* AcquireAt(const std::string& name, const engine::Vector3& position,
                                  const engine::Quaternion& rotation, bool nameFallbackCopy);

    bool m_Initialized = false;
};
