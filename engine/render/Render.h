// Rendering: materials by shader name with named properties, the renderer components that draw an
// object's mesh, and screenshots. Meshes themselves are geometry (engine/geometry).
#pragma once

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SkinnedMeshRenderer.h"
