/*
 * Registers the preset's entry library as its one reflected field.
 */
#include "game/pooling/ObjectPoolPreset.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT(ObjectPoolPreset, engine::Object, [](auto& c) { TARROW_FIELD(m_library); });
