/*
 * Runs at most one fade at a time on a canvas group: every entry point builds a routine and passes
 * it to StartFade, which stops the one held in m_Fade first.
 */
#include "game/scripting/UIFader.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void UIFader::OnEnable() { StartFade(ShowAfterWait()); }

// From alpha 0 the clamp holds the group at 1 from 0.05 s on, but the fade still ends at 0.1 s.
void UIFader::FadeIn() { StartFade(FadeCanvasGroup(uiElement.get(), CurrentAlpha(), 2.0f, k_FadeInSeconds)); }

void UIFader::FadeOut() { StartFade(FadeCanvasGroup(uiElement.get(), CurrentAlpha(), 0.0f, k_FadeOutSeconds)); }

float UIFader::CurrentAlpha() const { return uiElement ? uiElement->alpha : 0.0f; }

void UIFader::StartFade(engine::Routine fade) {
    if (m_Fade) StopCoroutine(m_Fade);
    m_Fade = StartCoroutine(std::move(fade));
}

engine::Routine UIFader::ShowAfterWait() {
    // The wait is part of the routine in m_Fade, so a FadeOut during it also cancels the pending
    // show. The alpha is read only after the wait.
    co_await engine::WaitForSeconds(fadeWaitTime);
    co_await FadeCanvasGroup(uiElement.get(), CurrentAlpha(), 1.0f, k_ShowSeconds);
}

engine::Routine UIFader::FadeCanvasGroup(engine::CanvasGroup* group, float start, float end, float duration) {
    if (!SceneScriptSupport::Assigned(group, *this, "uiElement", "nothing fades")) co_return;
    // Held as a reference so that it can be tested again after each wait, when the group may be
    // gone.
    engine::Ref<engine::CanvasGroup> faded = group;
    const float startedAt = engine::Time::time();
    for (;;) {
        co_await engine::WaitForFixedUpdate();
        if (!faded) co_return;
        // A duration of 0 would divide by zero; it counts as finished at the first step instead.
        const float f = duration > 0 ? engine::Mathf::Clamp01((engine::Time::time() - startedAt) / duration) : 1.0f;
        // A group's alpha goes no higher than 1 (a fade "to 2" is a quick one to 1).
        faded->alpha = std::clamp(start + f * (end - start), 0.0f, 1.0f);
        if (f >= 1.0f) break;
    }
    engine::Log::Info("done");
    // Reached only by a fade that runs to its end; one that is replaced, or whose group is gone,
    // does not show the object.
    SceneScriptSupport::SetShown(enab, true, *this, "enab");
}

TARROW_REFLECT(UIFader, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(uiElement);
    TARROW_FIELD(enab);
    TARROW_FIELD(fadeWaitTime);
    c.op("FadeIn", &UIFader::FadeIn);
    c.op("FadeOut", &UIFader::FadeOut);
});
