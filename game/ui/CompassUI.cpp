/*
 * Each frame reads the player's transform and turns it into two displays: a horizontal offset for
 * the strip's picture and a short label for the text. The strip or the text may be left
 * unassigned, and the other still updates. A missing player leaves both as they were.
 */
#include "game/ui/CompassUI.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/ui/MenuController.h"

namespace Tarrow::UI {

std::string CompassUI::DirectionText(float heading) {
    // To the nearest multiple of 5, a half going to the even multiple (the default rounding mode).
    const int rounded = static_cast<int>(std::nearbyint(heading / 5.0f)) * 5;
    const char* label = nullptr;
    switch (rounded) {
        case 0:
        case 360: label = "N"; break;
        case 45: label = "NE"; break;
        case 90: label = "E"; break;
        case 135: label = "SE"; break;
        case 180: label = "S"; break;
        case 225: label = "SW"; break;
        case 270: label = "W"; break;
        case 315: label = "NW"; break;
        default: return std::to_string(rounded);
    }
    return std::string("<color=#FCB628>") + label + "</color>";
}

void CompassUI::Update() {
    const Core::Player::FirstPersonCharacterController* player =
        m_MenuController ? m_MenuController->FirstPersonCharacter() : nullptr;
    if (!player) {
        // Update comes here each frame while the player is missing, so the flag keeps the log to
        // one entry.
        if (!m_ReportedMissing) {
            m_ReportedMissing = true;
            engine::Log::Error("CompassUI on \"{}\": {}; the compass stays as it is", gameObject().name,
                               m_MenuController ? "its menu controller has no m_FirstPersonCharacter"
                                                : "m_MenuController was not assigned");
        }
        return;
    }
    const engine::Transform& body = player->transform();
    // A yaw of 90 shifts the picture by 0.25 of its width; the width of 1 keeps one full turn in
    // view.
    if (engine::RawImage* strip = m_Compass.get()) strip->uvRect = {body.localEulerAngles().y / 360.0f, 0, 1, 1};

    const engine::Vector3 forward = body.forward();
    float heading = std::atan2(forward.x, forward.z) * engine::Mathf::Rad2Deg;
    // atan2 gives -180 to 180, so west arrives as -90 and becomes the 270 that DirectionText
    // expects.
    if (heading < 0) heading += 360.0f;
    if (engine::Text* text = m_DirectionText.get()) text->text = DirectionText(heading);
}

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::CompassUI, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_MenuController);
    TARROW_FIELD(m_Compass);
    TARROW_FIELD(m_DirectionText);
});
