// A scene's look beyond its lights: fog, ambient light and the sky gradient that cameras clearing to the sky
// show. A scene holds one RenderSettings component; without one, the defaults below apply.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Color.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings : public Behaviour {
public:
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;          // exponential modes
    float fogStartDistance = 0.0f;     // linear: clear up to here
    float fogEndDistance = 300.0f;     // linear: all fog from here
    Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
    float ambientIntensity = 1.0f;
    Color skyTopColor{0.22f, 0.42f, 0.75f, 1.0f};
    Color skyHorizonColor{0.7f, 0.78f, 0.86f, 1.0f};
    Color skyBottomColor{0.33f, 0.31f, 0.29f, 1.0f};

    // The enabled settings of the current world (the first made), or null for the defaults.
    static RenderSettings* Current();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

TARROW_ENUM(engine::FogMode, {{"Linear", engine::FogMode::Linear},
                              {"Exponential", engine::FogMode::Exponential},
                              {"ExponentialSquared", engine::FogMode::ExponentialSquared}});
