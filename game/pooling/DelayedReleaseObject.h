// A release the object pool owes: the object goes back once `m_delay` seconds of game time have passed.
#pragma once

#include "engine/core/Core.h"

class DelayedReleaseObject {
public:
    DelayedReleaseObject(engine::GameObject* sceneObject, float time) : m_delay(time), m_sceneObject(sceneObject) {}

    float Delay() const { return m_delay; }
    float CurrentTime() const { return m_currentTime; }
    void SetCurrentTime(float seconds) { m_currentTime = seconds; }
    // Null once the object has been destroyed.
    engine::GameObject* SceneObject() const { return m_sceneObject.get(); }

    float m_delay = 0;
    float m_currentTime = 0;
    engine::Ref<engine::GameObject> m_sceneObject;
};
