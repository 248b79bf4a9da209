// Rendering: cameras, lights and a scene's render settings; materials by shader name with named properties; the
// renderer components that draw meshes, skinned meshes, baked-animation crowds, particles and lines; image
// effects, render textures, quality levels and screenshots; the screen layer the user interface draws on; and
// RenderSystem, which draws a world's cameras with OpenGL 3.3.
// Meshes themselves are geometry (engine/geometry). docs/rendering.md says how it fits together.
#pragma once

#include "engine/render/BakedMeshRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/PrimitiveMeshAsset.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderScene.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenLayer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextureFiles.h"
