/*
 * A drop writes the time scale and a matching physics step, then Update raises the time scale
 * frame by frame until EndRecovery. The shortened step stays for the whole climb.
 * m_WrittenTimeScale links the frames: a differing value means another writer, and the climb gives
 * way.
 */
#include "game/effects/TimeManager.h"

#include <algorithm>

#include "engine/core/Reflection.h"

void TimeManager::DoSlowmotion() {
    if (engine::Time::timeScale() == 0.0f) {
        m_DropWaiting = true;
        return;
    }
    // During a climb the current step is already shortened, so a repeated drop keeps the one saved
    // first.
    if (!m_Recovering) m_FixedDeltaTimeBefore = engine::Time::fixedDeltaTime();
    engine::Time::SetTimeScale(slowdownFactor);
    engine::Time::SetFixedDeltaTime(engine::Time::timeScale() * k_BaseFixedDeltaTime);
    m_WrittenTimeScale = engine::Time::timeScale();
    m_Recovering = true;
}

void TimeManager::Update() {
    const float scale = engine::Time::timeScale();
    if (m_DropWaiting && scale != 0.0f) {
        m_DropWaiting = false;
        DoSlowmotion();
        return;
    }
    if (!m_Recovering || scale == 0.0f) return;
    if (scale != m_WrittenTimeScale) {
        EndRecovery();
        return;
    }
    // A length of 0 or less climbs back at once.
    const float climbed = slowdownLength > 0.0f
                              ? std::clamp(scale + engine::Time::unscaledDeltaTime() / slowdownLength, 0.0f, 1.0f)
                              : 1.0f;
    // With a length of 2, a frame of 0.02 real seconds adds 0.01.
    engine::Time::SetTimeScale(climbed);
    m_WrittenTimeScale = climbed;
    if (climbed >= 1.0f) EndRecovery();
}

void TimeManager::EndRecovery() {
    m_Recovering = false;
    engine::Time::SetFixedDeltaTime(m_FixedDeltaTimeBefore);
}

TARROW_REFLECT(TimeManager, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(slowdownFactor);
    TARROW_FIELD(slowdownLength);
    c.op("DoSlowmotion", &TimeManager::DoSlowmotion);
});
