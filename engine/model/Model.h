// Models: glTF 2.0 files (.gltf, .glb) of the asset folder read as templates — their node tree becomes objects
// with transforms, mesh filters and (skinned) mesh renderers, their animations clips on an animator.
#pragma once

#include "engine/model/GltfImport.h"
