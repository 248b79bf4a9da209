// glTF 2.0 import: a model file's bytes → an object tree with its meshes, materials, skins and clips.
// Registered as the asset store's loader of ".gltf" and ".glb" templates: {"template": "models/Pistol.glb"};
// its assets are "models/Pistol.glb#<clip name>", "#meshes/<name>", "#materials/<name>".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/data/Data.h"

namespace engine {

// Nodes nest at most this many levels below the model's root (a scene node is 1 deep; a humanoid rig's finger tip
// is some 30): a deeper node refuses the file, so that every walk over a model's tree stays short.
inline constexpr int kMaxModelNodeDepth = 128;

// Reads a model (glTF 2.0 text or binary; a file of another version is refused with its version). `path` is the
// file's path in the asset folder: external buffers and images are looked for beside it and must stay inside the
// folder. The tree is built under `parent`, named after the file; its root carries an Animator when the file has
// animations or skins, with the controller that the scene's extras name ({"controller": "controllers/Pistol.json"})
// as a link. A malformed file (bad indices, ranges outside their buffers, missing buffers, nodes nested too deep)
// gives null, builds nothing and says why in `why`.
GameObject* ImportGltf(std::string_view bytes, const std::string& path, Transform& parent, TemplateFileOutput& output,
                       std::string& why);

// The glTF coordinate frame is right-handed; ours is left-handed (x to the right, y up, z forward): both files
// and importer mirror x. Points and directions (x → −x), rotations ((x, y, z, w) → (x, −y, −z, w)).
inline Vector3 MirrorX(Vector3 v) { return {-v.x, v.y, v.z}; }
inline Quaternion MirrorX(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }

}  // namespace engine
