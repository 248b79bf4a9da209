// Fades a group of the interface: when enabled, after `fadeWaitTime` s of game time its alpha rises from where it
// is to 1 over 2.5 s; FadeIn() brings it up at once (0.1 s), FadeOut() takes it down over 0.5 s. Each fade moves
// the alpha at every physics step and, at its end, says "done" in the log and shows `enab`. A new fade replaces
// the one under way, so a fade-out is never undone by an earlier fade-in that has not finished.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/CanvasGroup.h"

class UIFader : public engine::Behaviour {
public:
    static constexpr float k_ShowSeconds = 2.5f;
    static constexpr float k_FadeInSeconds = 0.1f;
    static constexpr float k_FadeOutSeconds = 0.5f;
    engine::Ref<engine::CanvasGroup> uiElement;
    engine::Ref<engine::GameObject> enab;
    float fadeWaitTime = 2.0f;

    void OnEnable() override;
    void FadeIn();
    void FadeOut();

    // Moves the group's alpha from `start` to `end` over `duration` s of game time (kept within 0…1).
    engine::Routine FadeCanvasGroup(engine::CanvasGroup* group, float start, float end, float duration);

private:
    engine::Routine ShowAfterWait();
    void StartFade(engine::Routine fade);
    float CurrentAlpha() const;

    engine::Coroutine m_Fade;
};
