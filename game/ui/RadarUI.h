// The radar: an icon for every registered object placed around the radar's centre by its bearing from the player
// and its distance (times m_Scale), and a compass rose turned with the player. Objects register through
// RadarTarget; the list is shared by every radar of the world and outlives scene loads, and far icons are not
// held in: the background's mask clips them.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/RadarObject.h"

namespace Tarrow::UI {

class MenuController;

class RadarUI : public engine::Behaviour {
public:
    // ---- Configuration --------------------------------------------------------------------------------------
    engine::Ref<MenuController> m_MenuController;  // required, with its character controller
    float m_Scale = 2;                             // interface units per unit of distance
    engine::Ref<engine::RectTransform> m_Background;  // the icons are placed in it
    engine::Ref<engine::RectTransform> m_Compass;     // turned with the player

    // The registered objects of the world `object` is in, in registration order.
    static std::vector<RadarObject>& RadarObjectList(const engine::GameObject& object);
    // Adds `obj` with a new, unparented copy of the icon `img` (a radar takes it in at its next frame).
    static void RegisterRadarObject(engine::GameObject& obj, const engine::Image& img);
    // Drops every entry of `o` and destroys their icons; the others keep their order.
    static void RemoveRadarObject(engine::GameObject& o);

    void Update() override;

private:
    bool m_ReportedMissing = false;
};

}  // namespace Tarrow::UI
