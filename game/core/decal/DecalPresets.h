// How a mark is projected: the steepest surface it still covers, how far it is lifted off, and what it looks like.
#pragma once

#include "engine/core/Core.h"
#include "engine/render/Material.h"

struct DecalPresets {
    static constexpr const char* kReflectedStruct = "DecalPresets";

    float maxAngle = 60.0f;      // degrees between the mark's axis and a surface it still covers
    float pushDistance = 0.0f;   // lift along the surface normals, in the mark's own units
    engine::Ref<engine::Material> material;
};
