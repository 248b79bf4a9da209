/*
 * Listens for the health controller's damage event and turns each one into a copy of the template
 * arrow. Update then ages the copies, places them on the ring and destroys those whose time is up.
 * The list holds the arrows still alive, and each arrow's Alpha is its own countdown.
 */
#include "game/ui/DamageIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/HealthController.h"
#include "game/ui/MenuController.h"

namespace Tarrow::UI {

void DamageIndicator::Start() {
    Core::Player::HealthController* health = m_MenuController ? m_MenuController->HealthController() : nullptr;
    if (!health) {
        engine::Log::Error("DamageIndicator on \"{}\": {}; no damage will be shown", gameObject().name,
                           m_MenuController ? "its menu controller has no m_HealthController"
                                            : "m_MenuController was not assigned");
        return;
    }
    m_Subscribed = health;
    // The callback captures this object, so it must not outlive it: the token is kept for
    // OnDestroy to take the subscription back.
    m_DamageToken = health->DamageEvent.Subscribe([this](engine::Vector3 from) { AddIndicator(from); });
}

void DamageIndicator::OnDestroy() { Unsubscribe(); }

// Uses the controller remembered at Start, not the menu controller's present one, so the token
// goes back to the event that issued it. Clearing both fields makes a second call do nothing.
void DamageIndicator::Unsubscribe() {
    if (Core::Player::HealthController* health = m_Subscribed.get()) health->DamageEvent.Unsubscribe(m_DamageToken);
    m_Subscribed = nullptr;
    m_DamageToken = 0;
}

void DamageIndicator::AddIndicator(engine::Vector3 position) {
    // Tested before adding: with a maximum of 5, a list of 5 still takes one more and a list of 6
    // refuses.
    if (static_cast<int>(m_IndicatorList.size()) > m_MaxIndicators) return;
    if (!m_IndicatorTemplate) {
        if (!m_ReportedMissing) {
            m_ReportedMissing = true;
            engine::Log::Error("DamageIndicator on \"{}\": m_IndicatorTemplate was not assigned; no damage will "
                               "be shown",
                               gameObject().name);
        }
        return;
    }
    engine::GameObject* copy = engine::Object::Instantiate(m_IndicatorTemplate->gameObject(), &transform());
    copy->transform().SetLocalScale(engine::Vector3::one());
    copy->SetActive(true);  // the template may be kept hidden in the display
    // The template reference is to an Indicator, so the copy of its object carries one as well.
    auto* indicator = copy->GetComponent<Indicator>();
    indicator->TargetPosition = position;
    // Starts as whole seconds, so a duration of 3 gives two solid seconds and one of fading.
    indicator->Alpha = static_cast<float>(m_Duration);
    m_IndicatorList.emplace_back(indicator);
}

void DamageIndicator::Update() {
    if (!m_ShowIndicators) return;
    const Core::Player::FirstPersonCharacterController* player =
        m_MenuController ? m_MenuController->FirstPersonCharacter() : nullptr;
    for (size_t i = 0; i < m_IndicatorList.size(); ++i) {
        Indicator* indicator = m_IndicatorList[i].get();
        if (!indicator) {  // destroyed by someone else: nothing left to fade
            m_IndicatorList.erase(m_IndicatorList.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing shifts the later entries down, so the pass ends here; they keep their place
            // and age until the next frame.
            break;
        }
        // Without a player, -270 puts the arrow at the top of the ring, as for damage straight
        // ahead.
        const float angle = player ? indicator->GetAngleRelativeToTranform(player->transform()) : -270.0f;
        indicator->Alpha -= engine::Time::deltaTime();
        if (indicator->Alpha <= 0) {
            // One a frame: two that run out together go in consecutive frames.
            m_IndicatorList.erase(m_IndicatorList.begin() + static_cast<std::ptrdiff_t>(i));
            // The list held only a reference, so the pointer taken above still reaches the object
            // after the erase.
            engine::Object::Destroy(&indicator->gameObject());
            break;
        }
        // Above 1 the arrow is simply opaque: solid for most of its life, fading over its last second.
        if (engine::Image* arrow = indicator->Arrow()) arrow->color.a = std::min(indicator->Alpha, 1.0f);
        const float radians = angle * engine::Mathf::Deg2Rad;
        if (auto* rect = engine::RectTransform::Find(indicator->gameObject()))
            rect->SetLocalPosition({std::cos(radians) * m_Radius, std::sin(radians) * m_Radius, 0});
        // The angle -270 becomes -360, an upright arrow; -360 becomes -450, a quarter turn
        // clockwise, so a picture drawn pointing up points outward from the centre.
        indicator->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, angle - 90.0f));
    }
}

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::DamageIndicator, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_ShowIndicators);
    TARROW_FIELD(m_IndicatorTemplate);
    TARROW_FIELD(m_Duration);
    TARROW_FIELD(m_Radius);
    TARROW_FIELD(m_MaxIndicators);
    TARROW_FIELD(m_MenuController);
});
