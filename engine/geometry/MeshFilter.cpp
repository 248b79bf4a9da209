/*
 * Exposes the mesh filter's single field, sharedMesh, to the reflection system.
 */
#include "engine/geometry/MeshFilter.h"

#include "engine/core/Reflection.h"

TARROW_REFLECT(engine::MeshFilter, engine::Component, [](auto& c) { TARROW_FIELD(sharedMesh); });
