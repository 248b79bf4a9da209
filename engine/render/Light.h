// Lights: a sun (directional), a bulb (point, with a range) or a lamp (spot, a cone within a range), with colour,
// intensity, the layers it lights and whether it casts shadows (the first directional light with shadows does).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;  // a directional light shines along its object's forward
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // point and spot: nothing beyond this distance is lit
    float spotAngle = 30.0f;  // spot: full cone angle, degrees
    int cullingMask = -1;     // bit n set: objects on layer n are lit
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;  // 0: shadows do not darken, 1: only ambient light in shadow

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

TARROW_ENUM(engine::LightType, {{"Directional", engine::LightType::Directional},
                                {"Point", engine::LightType::Point},
                                {"Spot", engine::LightType::Spot}});
TARROW_ENUM(engine::LightShadows, {{"None", engine::LightShadows::None},
                                   {"Hard", engine::LightShadows::Hard},
                                   {"Soft", engine::LightShadows::Soft}});
