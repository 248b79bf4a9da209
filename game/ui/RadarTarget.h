// Puts its object on the radars from its first frame until it is destroyed, shown by a copy of m_Image.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace Tarrow::UI {

class RadarTarget : public engine::Behaviour {
public:
    engine::Ref<engine::Image> m_Image;  // the icon template for this object

    void Start() override;
    void OnDestroy() override;
};

}  // namespace Tarrow::UI
