// Geometry: CPU-side shape data that physics, navigation and rendering all read — meshes with submeshes,
// the built-in primitive meshes, terrain height fields and the components that place them on objects.
#pragma once

#include "engine/geometry/Mesh.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PrimitiveMeshes.h"
#include "engine/geometry/Terrain.h"
#include "engine/geometry/TerrainData.h"
