// A full-screen black image that fades in and out: behind a restart (shown, then the level reloads under it)
// and at a level's start (opaque, then fading away after a delay). A full fade takes one second of game time,
// so nothing moves while the game is paused.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace Tarrow::UI {

class BlackScreen : public engine::Behaviour {
public:
    // ---- Configuration --------------------------------------------------------------------------------------
    bool m_ShowAtStart = false;  // opaque at the start, fading after m_StartDelay
    float m_StartDelay = 0;      // seconds of game time
    engine::Ref<engine::Image> m_Blackscreen;

    // ---- Properties -----------------------------------------------------------------------------------------
    // Where the image is heading: opaque (true) or transparent.
    bool Show() const { return m_Show; }
    void SetShow(bool show) { m_Show = show; }

    void Start() override;
    void Update() override;

    // Starts the fade to transparent.
    void FadeBlackscreen();

private:
    void SetAlpha(float alpha);

    bool m_Show = false;
    bool m_ReportedMissingImage = false;
};

}  // namespace Tarrow::UI
