// The compass strip: a repeating picture of the horizon scrolled one full width per turn of the player, and the
// heading to the nearest 5 degrees as a highlighted cardinal letter (N, NE, … NW) or as a number.
#pragma once

#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tarrow::UI {

class MenuController;

class CompassUI : public engine::Behaviour {
public:
    engine::Ref<MenuController> m_MenuController;  // required, with its character controller
    engine::Ref<engine::RawImage> m_Compass;       // the strip
    engine::Ref<engine::Text> m_DirectionText;

    // What the text shows for a heading in degrees (0 … 360, north 0, east 90).
    static std::string DirectionText(float heading);

    void Update() override;

private:
    bool m_ReportedMissing = false;
};

}  // namespace Tarrow::UI
