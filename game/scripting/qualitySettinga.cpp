#include "game/scripting/qualitySettinga.h"

#include "engine/core/Reflection.h"
#include "engine/render/QualitySettings.h"

// The engine's levels have no cheap partial switch: a change of level always applies all of it.
void qualitySettinga::OnChangeQuality(int id) { engine::QualitySettings::SetQualityLevel(id); }

TARROW_REFLECT(qualitySettinga, engine::Behaviour,
               [](auto& c) { c.op("OnChangeQuality", &qualitySettinga::OnChangeQuality); });
