/*
 * Keeps a list of objects and their icons for the whole world and, each frame, places the icons
 * around the player. Registration only copies an icon and appends an entry; the radar's Update
 * later adopts the icon into its background. Entries leave the list through RemoveRadarObject,
 * while Update merely skips those it cannot draw.
 */
#include "game/ui/RadarUI.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Services.h"
#include "engine/math/Mathf.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/ui/MenuController.h"

namespace Tarrow::UI {

namespace {

// The world's registered objects: one list for all its radars, kept across scene loads as the world is.
struct RadarObjects {
    std::vector<RadarObject> m_List;
};

}  // namespace

std::vector<RadarObject>& RadarUI::RadarObjectList(const engine::GameObject& object) {
    return engine::ServicesOf(object).State<RadarObjects>().m_List;
}

void RadarUI::RegisterRadarObject(engine::GameObject& obj, const engine::Image& img) {
    auto* copy = engine::Object::Instantiate(img.gameObject());
    // Duplicates are not checked: registering an object twice gives it two icons, and one removal
    // takes both.
    RadarObjectList(obj).push_back({copy->GetComponent<engine::Image>(), &obj});
}

void RadarUI::RemoveRadarObject(engine::GameObject& o) {
    std::vector<RadarObject>& list = RadarObjectList(o);
    // The survivors are moved into a second list and swapped in at the end, so nothing is erased
    // while the loop is walking the entries.
    std::vector<RadarObject> kept;
    kept.reserve(list.size());
    for (RadarObject& entry : list) {
        if (entry.Owner.get() != &o) {
            kept.push_back(std::move(entry));
            continue;
        }
        if (engine::Image* icon = entry.Icon.get()) engine::Object::Destroy(&icon->gameObject());
    }
    list = std::move(kept);
}

void RadarUI::Update() {
    const Core::Managers::GameplayManager* gameplay = Core::Managers::GameplayManager::Instance();
    // After death the icons and the rose stay where the last frame put them.
    if (gameplay && gameplay->IsDead()) return;
    const Core::Player::FirstPersonCharacterController* player =
        m_MenuController ? m_MenuController->FirstPersonCharacter() : nullptr;
    if (!player || !m_Background) {
        if (!m_ReportedMissing) {
            m_ReportedMissing = true;
            engine::Log::Error("RadarUI on \"{}\": {}; the radar shows nothing", gameObject().name,
                               !m_MenuController ? "m_MenuController was not assigned"
                               : !player         ? "its menu controller has no m_FirstPersonCharacter"
                                                 : "m_Background was not assigned");
        }
        return;
    }

    const engine::Transform& body = player->transform();
    const float yaw = body.eulerAngles().y;
    // A positive angle turns the rose counter-clockwise: facing east, at yaw 90, its north mark
    // lies to the left.
    if (engine::RectTransform* compass = m_Compass.get())
        compass->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, yaw));

    engine::Transform& background = m_Background->transform();
    for (RadarObject& entry : RadarObjectList(gameObject())) {
        engine::Image* icon = entry.Icon.get();
        engine::GameObject* owner = entry.Owner.get();
        if (!icon || !owner) continue;  // gone with its scene: its target takes it off when it goes
        const engine::Vector3 delta = owner->transform().position() - body.position();
        const float bearing = std::atan2(delta.x, delta.z) * engine::Mathf::Rad2Deg;
        // An object straight ahead has bearing equal to yaw, so theta is -270 and the icon lands
        // at (0, distance), the top. One to the right gives -180, whose cosine is -1; the minus
        // sign on x below turns that into the right-hand side.
        const float theta = (bearing - 270.0f - yaw) * engine::Mathf::Deg2Rad;
        // Height counts here but not in the bearing: 3 ahead and 4 above is 5 away, drawn 10 units
        // out at a scale of 2.
        const float distance = delta.magnitude() * m_Scale;
        engine::Transform& iconTransform = icon->transform();
        // Icons are registered without a parent; once adopted, the test spares setting it again
        // each frame.
        if (iconTransform.parent() != &background) iconTransform.SetParent(&background, false);
        icon->rectTransform().SetLocalPosition({-distance * std::cos(theta), distance * std::sin(theta), 0});
        iconTransform.SetLocalScale(engine::Vector3::one());
    }
}

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::RadarUI, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_MenuController);
    TARROW_FIELD(m_Scale);
    TARROW_FIELD(m_Background);
    TARROW_FIELD(m_Compass);
});
