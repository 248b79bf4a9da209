/*
 * Turns the bytes of a .glb or .gltf file into a tree of game objects under a given parent, and
 * hands the meshes, materials and animation clips it made to the caller's output. The node graph
 * is checked first, then transforms, skins, meshes and materials are read, and objects are created
 * after that, so most faults are found while the world is still untouched. Tables indexed by glTF
 * node number tie the steps together, along with a list of the built nodes that puts parents
 * before children. Clips come last because their curves name objects by path. A failure at any
 * step removes the partial tree and empties the output.
 */
#include "engine/model/GltfImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/anim/Anim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/geometry/Geometry.h"
#include "engine/model/internal/GltfReading.h"
#include "engine/render/Render.h"

namespace engine {
namespace {

using namespace gltf;

// A node's local transform, already mirrored into the engine's frame. The defaults are the
// identity, so a property the node leaves out keeps its neutral value.
struct NodeTransform {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale{1, 1, 1};
};

// A matrix takes precedence: when the node has one it is split into position, rotation and scale,
// and the separate properties are not looked at.
NodeTransform ReadNodeTransform(const tinygltf::Node& node, const std::string& at) {
    NodeTransform result;
    auto finite = [&](const std::vector<double>& values) {
        // The bound of 1e30 is well inside float's range (about 3.4e38), so the narrowing casts
        // below cannot overflow to infinity.
        for (double v : values)
            if (!std::isfinite(v) || std::fabs(v) > 1e30) Fail(at + ": a transform value is not a finite number");
    };
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16) Fail(at + ": a matrix has 16 numbers");
        finite(node.matrix);
        Matrix4x4 m;
        // Copied straight across without a transpose, since glTF matrices are column-major like
        // Matrix4x4.
        for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        m = MirrorX(m);
        result.position = m.GetPosition();
        result.rotation = m.rotation();
        result.scale = m.lossyScale();
        // Axis lengths carry no sign, so a reflection would be lost. A negative determinant
        // reveals it, and the sign is put on x: axes of lengths 2, 1, 1 with a determinant of -2
        // give a scale of (-2, 1, 1).
        if (m.determinant() < 0) result.scale.x = -result.scale.x;
        return result;
    }
    if (!node.translation.empty()) {
        if (node.translation.size() != 3) Fail(at + ": a translation has 3 numbers");
        finite(node.translation);
        result.position = MirrorX(Vector3(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                                          static_cast<float>(node.translation[2])));
    }
    if (!node.rotation.empty()) {
        if (node.rotation.size() != 4) Fail(at + ": a rotation has 4 numbers");
        finite(node.rotation);
        Quaternion q(static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                     static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3]));
        float length = std::sqrt(Quaternion::Dot(q, q));
        // A quaternion of almost no length cannot be normalised meaningfully and counts as no
        // rotation.
        result.rotation = length > 1e-6f ? MirrorX(q).normalized() : Quaternion::identity();
    }
    if (!node.scale.empty()) {
        if (node.scale.size() != 3) Fail(at + ": a scale has 3 numbers");
        finite(node.scale);
        // Scale is not mirrored: flipping x leaves the stretch along each axis as it was.
        result.scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])};
    }
    return result;
}

// Each node's depth below the model's root (a scene node is 1 deep), found in one pass over the nodes: a walk up
// from a node stops at the first node whose depth is known. A node above itself, or deeper than the limit, fails.
void CheckNodeDepths(const std::vector<int>& parentOf) {
    // Differs both from 0 (unknown) and from finished depths, which start at 1, so meeting it
    // again means the walk has come back to itself.
    constexpr int kOnThisWalk = -1;
    std::vector<int> depth(parentOf.size(), 0);  // 0: not known yet
    std::vector<int> walk;
    for (std::size_t n = 0; n < parentOf.size(); ++n) {
        walk.clear();
        int at = static_cast<int>(n);
        // The climb ends above a parentless node, at a node with a known depth, or at a node
        // marked on this same walk. Each node is marked once over the whole pass, which keeps the
        // work linear even for long chains.
        while (at >= 0 && depth[static_cast<std::size_t>(at)] == 0) {
            depth[static_cast<std::size_t>(at)] = kOnThisWalk;
            walk.push_back(at);
            at = parentOf[static_cast<std::size_t>(at)];
        }
        if (at >= 0 && depth[static_cast<std::size_t>(at)] == kOnThisWalk) Fail("node " + std::to_string(at) + " is its own ancestor");
        // The walk lists nodes from the bottom up, so it is numbered in reverse. With 0 above 1
        // above 2 and a start at node 2, the walk is 2, 1, 0 and the depths become 1 for node 0, 2
        // for node 1 and 3 for node 2. A node 3 under node 2 then walks just itself, starts from 3
        // and gets 4.
        int below = at >= 0 ? depth[static_cast<std::size_t>(at)] : 0;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            depth[static_cast<std::size_t>(*it)] = ++below;
            if (below > kMaxModelNodeDepth)
                Fail("node " + std::to_string(*it) + " is " + std::to_string(below) + " levels deep; a model's nodes nest at most " +
                     std::to_string(kMaxModelNodeDepth) + " levels deep");
        }
    }
}

}  // namespace

// Returns the model's new root object, or null with the reason in why. On a failure after parsing,
// output is reset as a whole, including anything it held before the call.
GameObject* ImportGltf(std::string_view bytes, const std::string& path, Transform& parent, TemplateFileOutput& output,
                       std::string& why) {
    const std::string folder = std::filesystem::path(path).parent_path().generic_string();
    tinygltf::Model model;
    if (!ParseModel(bytes, folder, model, why)) return nullptr;

    // Declared outside the try so that the cleanup at the end can reach a half-built tree.
    GameObject* root = nullptr;
    World& world = parent.gameObject().world();
    try {
        Importer in(model, folder);
        // The node tree: each node under at most one parent, no cycles, every index in range.
        const std::size_t nodeCount = model.nodes.size();
        std::vector<int> parentOf(nodeCount, -1);
        for (std::size_t n = 0; n < nodeCount; ++n)
            for (int child : model.nodes[n].children) {
                in.Item(model.nodes, child, "node " + std::to_string(n) + ": child node");
                // Catches a second parent and a node listed as its own child. Longer loops get
                // past this: with 0 a child of 1 and 1 a child of 0, each has a single parent, and
                // CheckNodeDepths has to find them.
                if (parentOf[static_cast<std::size_t>(child)] >= 0 || child == static_cast<int>(n))
                    Fail("node " + std::to_string(child) + " has more than one parent");
                parentOf[static_cast<std::size_t>(child)] = static_cast<int>(n);
            }
        // Has to run before anything climbs parentOf, as PathOf does for the clips; a cycle would
        // keep that loop going for ever.
        CheckNodeDepths(parentOf);
        std::vector<int> roots;
        const tinygltf::Value* sceneExtras = nullptr;
        if (!model.scenes.empty()) {
            // A negative defaultScene means the file names none, and the first scene is taken.
            int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
            const tinygltf::Scene& scene = in.Item(model.scenes, sceneIndex, "scene");
            sceneExtras = &scene.extras;
            for (int node : scene.nodes) {
                in.Item(model.nodes, node, "scene node");
                if (parentOf[static_cast<std::size_t>(node)] >= 0) Fail("scene node " + std::to_string(node) + " is a child of another node");
                roots.push_back(node);
            }
        } else {
            // Without scenes, each node that has no parent becomes a root, so the whole file is
            // built.
            for (std::size_t n = 0; n < nodeCount; ++n)
                if (parentOf[n] < 0) roots.push_back(static_cast<int>(n));
        }
        // Which nodes are built: the scene's roots and everything below them.
        std::vector<char> built(nodeCount, 0);
        std::vector<int> order;  // parents before children
        // Depth first with an explicit stack. Children are pushed in reverse so that they come off
        // in file order: for children 1, 2 the stack receives 2, then 1, and 1 is visited first.
        for (int r : roots) {
            std::vector<int> stack{r};
            while (!stack.empty()) {
                int n = stack.back();
                stack.pop_back();
                // With one parent per node and parentless roots, this happens when the scene lists
                // the same root twice.
                if (built[static_cast<std::size_t>(n)]) Fail("node " + std::to_string(n) + " is placed twice in the scene");
                built[static_cast<std::size_t>(n)] = 1;
                order.push_back(n);
                const auto& children = model.nodes[static_cast<std::size_t>(n)].children;
                for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
            }
        }

        // Everything read and checked before any object is made.
        std::vector<NodeTransform> transforms(nodeCount);
        for (int n : order) transforms[static_cast<std::size_t>(n)] = ReadNodeTransform(model.nodes[static_cast<std::size_t>(n)], "node " + std::to_string(n));
        std::vector<std::shared_ptr<Material>> materials(model.materials.size());
        // Nodes that share a mesh and a skin share one imported mesh. The same mesh under two
        // skins is read twice, because ReadMesh depends on the skin; -1 stands for no skin.
        std::map<std::pair<int, int>, ImportedMesh> meshes;  // (mesh, skin)
        for (int n : order) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(n)];
            const std::string at = "node " + std::to_string(n);
            const tinygltf::Skin* skin = nullptr;
            // Done before the mesh test, so a skin on a node without a mesh is checked as well.
            if (node.skin >= 0) skin = &ReadSkin(in, node.skin, at, built);
            if (node.mesh < 0) continue;
            auto key = std::make_pair(node.mesh, skin ? node.skin : -1);
            if (!meshes.contains(key)) meshes[key] = ReadMesh(in, node.mesh, skin, skin ? static_cast<int>(skin->joints.size()) : 0);
            // Materials are read on first use by a built mesh. Those nobody uses stay null and are
            // left out of the output; a negative index means the mesh part has no material.
            for (int material : meshes[key].materials)
                if (material >= 0 && !materials[static_cast<std::size_t>(material)]) materials[static_cast<std::size_t>(material)] = ReadMaterial(in, material);
        }

        // The objects.
        root = world.CreateGameObject(std::filesystem::path(path).stem().string());
        root->transform().SetParent(&parent, false);
        std::vector<GameObject*> objects(nodeCount, nullptr);
        for (int n : order) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(n)];
            GameObject* object = world.CreateGameObject(node.name.empty() ? "Node" + std::to_string(n) : node.name);
            int up = parentOf[static_cast<std::size_t>(n)];
            // Relies on the parents-first order: the parent's entry in objects is already filled
            // when its child is reached. Scene roots have no parent node and go under the model's
            // root.
            object->transform().SetParent(up >= 0 ? &objects[static_cast<std::size_t>(up)]->transform() : &root->transform(), false);
            const NodeTransform& t = transforms[static_cast<std::size_t>(n)];
            object->transform().SetLocalPosition(t.position);
            object->transform().SetLocalRotation(t.rotation);
            object->transform().SetLocalScale(t.scale);
            objects[static_cast<std::size_t>(n)] = object;
        }
        std::shared_ptr<Material> defaultMaterial;
        // The default material is made at the first request and then shared, so it exists only if
        // some mesh part needed it. Other indices find their entry filled, since the reading pass
        // covered the same nodes.
        auto materialOf = [&](int index) -> Material* {
            if (index >= 0) return materials[static_cast<std::size_t>(index)].get();
            if (!defaultMaterial) {
                defaultMaterial = std::make_shared<Material>("Default", "Standard");
                defaultMaterial->SetMainColor(Color(1, 1, 1, 1));
            }
            return defaultMaterial.get();
        };
        // A separate pass, because a skin's joints may be nodes that come later in the order; all
        // the objects must exist before a skinned renderer is given them.
        for (int n : order) {
            const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(n)];
            if (node.mesh < 0) continue;
            GameObject* object = objects[static_cast<std::size_t>(n)];
            // The key must be formed as in the reading pass; operator[] would otherwise add an
            // empty entry with a null mesh.
            const ImportedMesh& imported = meshes[{node.mesh, node.skin >= 0 ? node.skin : -1}];
            Renderer* renderer = nullptr;
            if (node.skin >= 0) {
                const tinygltf::Skin& skin = model.skins[static_cast<std::size_t>(node.skin)];
                renderer = &AddSkinnedRenderer(*object, skin, objects, imported.mesh.get());
            } else {
                // The component is given a plain pointer. The shared_ptr behind it stays in meshes
                // and is handed on through output.assets further down.
                object->AddComponent<MeshFilter>()->sharedMesh = imported.mesh.get();
                renderer = object->AddComponent<MeshRenderer>();
            }
            for (int material : imported.materials) renderer->sharedMaterials.emplace_back(materialOf(material));
        }

        // Clips: curves on paths from the root.
        std::vector<std::shared_ptr<AnimationClip>> clips;
        // A fault found here comes after the objects were made, so this is one of the cases that
        // need the cleanup at the end.
        for (std::size_t a = 0; a < model.animations.size(); ++a) clips.push_back(ReadAnimation(in, a, built, parentOf, objects));

        std::string controller = sceneExtras ? Text(Member(*sceneExtras, "controller")) : std::string();
        // Any one of the three is enough: a skinned model without clips still gets an Animator,
        // and so does one that merely names a controller.
        if (!clips.empty() || !model.skins.empty() || !controller.empty()) {
            auto* animator = root->AddComponent<Animator>();
            if (!controller.empty()) {
                Ref<Animator> target = animator;
                // The controller is known here only by its text, so the assignment is left to a
                // callback that receives the asset later. An asset of another type is refused with
                // a reason; if the animator is gone by then, the callback does nothing and still
                // reports success.
                output.links.push_back({controller, [target](Object& asset, std::string& linkWhy) {
                                            auto* typed = dynamic_cast<AnimatorController*>(&asset);
                                            if (!typed) {
                                                linkWhy = "is not an AnimatorController";
                                                return false;
                                            }
                                            if (target) target->runtimeAnimatorController = typed;
                                            return true;
                                        }});
            }
        }
        // Clips keep their bare names, while meshes and materials get a prefix, so a clip and a
        // mesh both called "Walk" appear as "Walk" and "meshes/Walk".
        for (auto& clip : clips) output.assets.emplace_back(clip->name, clip);
        for (auto& [key, imported] : meshes) output.assets.emplace_back("meshes/" + imported.mesh->name, imported.mesh);
        for (auto& material : materials)
            if (material) output.assets.emplace_back("materials/" + material->name, material);
        if (defaultMaterial) output.assets.emplace_back("materials/Default", defaultMaterial);
        return root;
    } catch (const Malformed& fault) {
        // A Malformed message already says what is wrong with the file and is passed on as it is;
        // other exceptions get a lead-in.
        why = fault.what();
    } catch (const std::exception& fault) {
        why = std::string("cannot be read: ") + fault.what();
    }
    // The root is null if the fault came before any object was made. Otherwise destroying it takes
    // the partial tree out of the world, and the reset below drops assets and links that belonged
    // to it.
    if (root) world.DestroyImmediate(root);
    output = {};
    return nullptr;
}

namespace {
GameObject* BuildModel(std::string_view bytes, const std::string& path, Transform& parent, TemplateFileOutput& output, std::string& why) {
    return ImportGltf(bytes, path, parent, output, why);
}
const char* const kGeneratedModels = "the game's models are made at build time: cmake --build <build folder> --target model_assets";
// Registration happens as a side effect of initialising this constant, before anything needs to
// call into this code. Both extensions share one builder, and the && means .gltf is registered
// only if .glb was accepted.
const bool kRegistered = RegisterTemplateFileLoader(".glb", BuildModel, kGeneratedModels) &&
                         RegisterTemplateFileLoader(".gltf", BuildModel, kGeneratedModels);
}  // namespace

}  // namespace engine
