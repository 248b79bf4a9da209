/*
 * The public wind calls are presets that pass fixed numbers to two private setters, one for the
 * terrain's grass and one for the vegetation component. Each preset writes every value its
 * opposite writes, so repeating or alternating them leaves nothing behind.
 */
#include "game/scripting/windSpeed.h"

#include "engine/core/Reflection.h"
#include "game/scripting/SceneScriptSupport.h"

void windSpeed::tWindOn() { SetGrassWaving(1.0f, 1.0f, 1.0f); }
// Only strength and amount drop, to 0.5 and 0.7; the speed stays at 1.
void windSpeed::tWindOff() { SetGrassWaving(0.5f, 1.0f, 0.7f); }

// Each half checks its own reference, so a missing `cWind` does not keep the terrain's grass from
// changing.
void windSpeed::aGwindOn() {
    SetVegetationWindSpeed(2.0f);
    tWindOn();
}

void windSpeed::aGwindOff() {
    SetVegetationWindSpeed(1.0f);
    tWindOff();
}

void windSpeed::enabPart() { SceneScriptSupport::SetShown(part, true, *this, "part"); }
void windSpeed::disabPart() { SceneScriptSupport::SetShown(part, false, *this, "part"); }

void windSpeed::SetGrassWaving(float strength, float speed, float amount) {
    // The order matters: `wind` is tested first, so that its terrain data is not read through an
    // empty reference.
    if (!SceneScriptSupport::Assigned(wind, *this, "wind", "the terrain's grass keeps its wind") ||
        !SceneScriptSupport::Assigned(wind->terrainData, *this, "wind's terrain data", "its grass keeps its wind"))
        return;
    wind->terrainData->wavingGrassStrength = strength;
    wind->terrainData->wavingGrassSpeed = speed;
    wind->terrainData->wavingGrassAmount = amount;
}

void windSpeed::SetVegetationWindSpeed(float speed) {
    if (SceneScriptSupport::Assigned(cWind, *this, "cWind", "the vegetation keeps its wind"))
        SceneScriptSupport::SetFloatField(*cWind, "grassWindSpeed", speed, *this);
}

TARROW_REFLECT(windSpeed, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(wind);
    TARROW_FIELD(cWind);
    TARROW_FIELD(part);
    c.op("tWindOn", &windSpeed::tWindOn);
    c.op("tWindOff", &windSpeed::tWindOff);
    c.op("aGwindOn", &windSpeed::aGwindOn);
    c.op("aGwindOff", &windSpeed::aGwindOff);
    c.op("enabPart", &windSpeed::enabPart);
    c.op("disabPart", &windSpeed::disabPart);
});
