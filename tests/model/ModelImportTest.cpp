// glTF models as templates: the generated models import with their nodes, skins, clips and controllers,
// copies work as copies of JSON templates do, and malformed files are refused whole with what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <pthread.h>

#include "data/AssetStoreTest.h"
#include "engine/anim/Anim.h"
#include "engine/geometry/Geometry.h"
#include "engine/model/Model.h"
#include "engine/render/Render.h"

using namespace engine;
using tarrow_test::AssetStoreTest;
using tarrow_test::Joined;

namespace {

struct ModelImportTest : AssetStoreTest {
    // For files that should import without complaint. Errors are reported with EXPECT, which does
    // not stop the test, so callers still have to check the result for null before using it.
    GameObject* Load(const std::string& path) {
        DataErrors errors;
        GameObject* model = store.LoadTemplate(path, errors);
        EXPECT_TRUE(errors.empty()) << Joined(errors);
        return model;
    }
};

// Keeps the animator's own order, which callers compare as a whole: a clip that moved to another
// place fails as surely as a missing one.
std::vector<std::string> ClipNames(const Animator& animator) {
    std::vector<std::string> names;
    for (AnimationClip* clip : animator.animationClips()) names.push_back(clip->name);
    return names;
}

TEST_F(ModelImportTest, AGeneratedGunImportsWithItsNodesClipsAndController) {
    GameObject* pistol = Load("models/Pistol.glb");
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->name, "Pistol");
    Transform& root = pistol->transform();
    // Find starts below the template's root object. The root is named Pistol after the file, and
    // the leading "Pistol" in these paths is the node of that name beneath it.
    for (const char* path : {"Pistol/Body", "Pistol/Body/Barrel/Muzzle", "Pistol/Body/ShellEjection", "Pistol/Body/MagazineDrop",
                             "Pistol/Body/Magazine", "Pistol/Body/Slide"})
        EXPECT_NE(root.Find(path), nullptr) << path;
    // Authored at (0, 0.008, 0.12) and (0.0225, 0.02, 0.016) turned 90° about y: the mirror into glTF's frame and
    // back leaves our right on the right.
    EXPECT_EQ(root.Find("Pistol/Body/Barrel/Muzzle")->position(), Vector3(0, 0.008f, 0.12f));
    Transform* ejection = root.Find("Pistol/Body/ShellEjection");
    EXPECT_EQ(ejection->localPosition(), Vector3(0.0225f, 0.02f, 0.016f));
    // Compared as the angle between the two rotations, with a hundredth of a degree to spare,
    // rather than component by component.
    EXPECT_NEAR(Quaternion::Angle(ejection->localRotation(), Quaternion::Euler(0, 90, 0)), 0, 0.01f);
    auto* body = root.Find("Pistol/Body")->gameObject().GetComponent<MeshFilter>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->sharedMesh);
    EXPECT_EQ(body->sharedMesh->subMeshCount(), 3);  // metal, grip, accent
    EXPECT_EQ(body->sharedMesh->normals.size(), body->sharedMesh->vertices.size());
    EXPECT_EQ(body->sharedMesh->tangents.size(), body->sharedMesh->vertices.size());  // made, the file has none
    auto* renderer = root.Find("Pistol/Body")->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // An ASSERT because the next two lines index the list.
    ASSERT_EQ(renderer->sharedMaterials.size(), 3u);
    EXPECT_EQ(renderer->sharedMaterials[0]->shader, "Standard");
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "GunMetal");

    auto* animator = pistol->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->runtimeAnimatorController);
    // The order matters beyond this line: Fire is the fourth name, and the sub-asset check below
    // expects to find it at index 3.
    EXPECT_EQ(ClipNames(*animator), (std::vector<std::string>{"Idle", "Draw", "Hide", "Fire", "Last Fire", "Reload", "FullReload",
                                                             "Melee", "SwitchMode", "Interact", "Vault"}));
    // Looking up a name that is not there inserts a length of 0, so a missing clip fails the
    // checks below instead of crashing them.
    std::map<std::string, float> lengths;
    for (AnimationClip* clip : animator->animationClips()) lengths[clip->name] = clip->length;
    EXPECT_NEAR(lengths["Draw"], 0.45f, 1e-5f);
    EXPECT_NEAR(lengths["FullReload"], 2.1f * 0.9f, 1e-5f);
    EXPECT_NEAR(lengths["Idle"], 2.0f, 1e-5f);
    // Compares pointers: the clip loaded by its path and the one the animator holds must be one
    // object, not two equal ones.
    EXPECT_EQ(Assets::Load<AnimationClip>("models/Pistol.glb#Fire"), animator->animationClips()[3]);

    GameObject* shotgun = Load("models/Shotgun.glb");
    ASSERT_NE(shotgun, nullptr);
    std::vector<std::string> shells = ClipNames(*shotgun->GetComponent<Animator>());
    // Looks for the names one by one, so neither their order nor further clips matter here.
    for (const char* state : {"Start Reload", "Insert Reload", "Insert Chamber", "Stop Reload"})
        EXPECT_NE(std::find(shells.begin(), shells.end(), state), shells.end()) << state;
}

TEST_F(ModelImportTest, TheArmsAreASkinnedMeshWithItsBonesAndBindPoses) {
    GameObject* arms = Load("models/Arms.glb");
    ASSERT_NE(arms, nullptr);
    auto* skinned = arms->GetComponentInChildren<SkinnedMeshRenderer>(true);
    ASSERT_NE(skinned, nullptr);
    ASSERT_TRUE(skinned->sharedMesh);
    const Mesh& mesh = *skinned->sharedMesh;
    EXPECT_EQ(skinned->bones.size(), 14u);
    EXPECT_EQ(mesh.bindposes.size(), 14u);
    // Weights are matched to vertices by index, so the two lists must be equally long.
    EXPECT_EQ(mesh.boneWeights.size(), mesh.vertices.size());
    ASSERT_TRUE(skinned->rootBone);
    EXPECT_EQ(skinned->rootBone->gameObject().name, "Armature");
    // A bind pose undoes its bone's rest placement: bone matrix × bind pose is the identity at rest.
    for (std::size_t b = 0; b < skinned->bones.size(); ++b) {
        // Multiplying by the root's world-to-local matrix takes out where the model itself stands.
        // What is left is the bone's placement relative to the model.
        Matrix4x4 rest = arms->transform().worldToLocalMatrix() * skinned->bones[b]->localToWorldMatrix();
        Matrix4x4 product = rest * mesh.bindposes[b];
        // All 16 elements are compared with a small tolerance, since the product of several float
        // matrices is not exactly the identity. The bone's name in the message tells which one is
        // off.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Matrix4x4::identity().m[i], 1e-4f) << skinned->bones[b]->gameObject().name;
    }
    auto* animator = arms->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(ClipNames(*animator), (std::vector<std::string>{"Idle", "Draw", "Hide", "Left Punch", "Right Punch", "Interact", "Vault"}));

    // A copy's renderer moves with the copy's bones, not the template's.
    GameObject* copy = Object::Instantiate(*arms);
    auto* copied = copy->GetComponentInChildren<SkinnedMeshRenderer>(true);
    ASSERT_EQ(copied->bones.size(), 14u);
    for (std::size_t b = 0; b < copied->bones.size(); ++b) {
        // Two checks per bone: it is not the template's, and its topmost parent is the copy. The
        // second also catches a bone that points into some third tree.
        EXPECT_NE(copied->bones[b].get(), skinned->bones[b].get());
        EXPECT_EQ(&copied->bones[b]->root().gameObject(), copy);
    }
    // The mesh is the exception: template and copy share one object, so a change made through one
    // would show in the other.
    EXPECT_EQ(copied->sharedMesh.get(), skinned->sharedMesh.get());
}

TEST_F(ModelImportTest, ACopyInASceneAnimatesThroughItsController) {
    // The first entry has a name of its own and the others have none; further down, the first root
    // must be called Held and not Pistol.
    assets.Write("scenes/Range.json", R"({"objects": [{"name": "Held", "template": "models/Pistol.glb"},
                                                      {"template": "models/Grenade.glb"}, {"template": "models/AmmoCrate.glb"}]})");
    DataErrors errors;
    auto package = ReadScenePackage(AssetStore::Folder(), "scenes/Range.json", errors);
    ASSERT_TRUE(package) << Joined(errors);
    SceneBuild build = store.BuildScene(*package, errors);
    ASSERT_TRUE(build) << Joined(errors);
    std::vector<GameObject*> roots = build.Activate(1);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name, "Held");
    EXPECT_EQ(roots[2]->GetComponent<Animator>(), nullptr);  // nothing moves on the crate
    auto* animator = roots[0]->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    Transform* slide = roots[0]->transform().Find("Pistol/Body/Slide");
    // Taken before the world steps, so the later checks measure the slide's travel from its
    // resting place.
    const Vector3 rest = slide->localPosition();
    world.Step(0.01f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    animator->SetFloat("Speed", 1);
    animator->Play("Fire");
    world.Step(0.04f);  // the slide is fully back 0.04 s in
    // Backwards is towards negative z. The slide has to be more than 0.04 behind its resting
    // place, so a clip that plays but barely moves it fails too.
    EXPECT_LT(slide->localPosition().z, rest.z - 0.04f);
    // Thirty steps of 0.02 s add 0.6 s to the 0.04 s already played, enough for Fire to end and
    // the controller to go back to Idle without being told.
    for (int i = 0; i < 30; ++i) world.Step(0.02f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));  // back through the exit-time transition
    EXPECT_NEAR(slide->localPosition().z, rest.z, 1e-4f);
}

TEST_F(ModelImportTest, ASceneWithModelCopiesSavesAndLoadsAgain) {
    assets.Write("scenes/Arms.json", R"({"objects": [{"template": "models/Arms.glb"}, {"template": "models/SniperRifle.glb"}]})");
    DataErrors errors;
    auto package = ReadScenePackage(AssetStore::Folder(), "scenes/Arms.json", errors);
    ASSERT_TRUE(package) << Joined(errors);
    SceneBuild build = store.BuildScene(*package, errors);
    ASSERT_TRUE(build) << Joined(errors);
    std::vector<GameObject*> roots = build.Activate(1);
    // The store is passed along with the roots. The two searches below expect the mesh and the
    // material in the text as references, written as file, '#', kind and name.
    Json saved = SaveObjects({roots.begin(), roots.end()}, &store);
    const std::string text = saved.dump();
    EXPECT_NE(text.find("models/Arms.glb#meshes/ArmsMesh"), std::string::npos);
    EXPECT_NE(text.find("models/SniperRifle.glb#materials/GunMetal"), std::string::npos);
    DataError parseError;
    auto document = ParseDataFile(text, "scenes/Saved.json", parseError);
    ASSERT_TRUE(document) << parseError.ToString();
    // The package is put together in memory from the saved text and its parsed form. The saved
    // scene is not written to the asset folder, so its path serves as a name here.
    ScenePackage again{{"scenes/Saved.json", text, document}, {}};
    SceneBuild rebuilt = store.BuildScene(again, errors);
    ASSERT_TRUE(rebuilt) << Joined(errors);
    std::vector<GameObject*> copies = rebuilt.Activate(2);
    ASSERT_EQ(copies.size(), 2u);
    auto* skinned = copies[0]->GetComponentInChildren<SkinnedMeshRenderer>(true);
    ASSERT_NE(skinned, nullptr);
    ASSERT_EQ(skinned->bones.size(), 14u);
    // One bone stands for the rest: after loading, the renderer must refer to a bone inside the
    // new copy, not to one in the template or in the first scene's copy.
    EXPECT_EQ(&skinned->bones[3]->root().gameObject(), copies[0]);
    auto* animator = copies[1]->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Shows that the rifle's controller came back with its states, and not just an empty Animator.
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("FullReload")));
}

// ---- malformed files -----------------------------------------------------------------------------------------

std::string Base64(const std::string& bytes) {
    // The standard Base64 alphabet, where a digit's position is its 6-bit value.
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Declared outside the loop because what is left after the last full group of three decides
    // the padding.
    std::size_t i = 0;
    // Written as i + 2 < size, not i < size - 2: the size is unsigned, and the subtraction would
    // wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would become a negative
        // number and set the bits of its neighbours.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        // Three bytes make 24 bits, cut into four digits of 6 bits. "Man" is 0x4D616E, which gives
        // 19, 22, 5, 46 and so "TWFu".
        out += {kDigits[(v >> 18) & 63], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    // One byte left over: its 8 bits fill two digits and "==" pads the group, so "M" becomes
    // "TQ==". The triangle's 76 bytes end this way, being 25 groups of three and one byte more.
    if (i + 1 == bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {kDigits[(v >> 18) & 63], kDigits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        // Two bytes left over: 16 bits fill three digits and one "=" pads the group, so "Ma"
        // becomes "TWE=". With nothing left over neither branch runs, and empty input gives an
        // empty string.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {kDigits[(v >> 18) & 63], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

// One triangle (3 positions, 3 indices) with a two-node skeleton and a clip: the valid file every case breaks.
std::string TriangleBytes() {
    // The ranges noted beside each part are repeated as byteOffset and byteLength in
    // ValidTriangle's buffer views. Changing a part's size or order here means changing them
    // there, and the fault texts that quote those sizes.
    std::string bytes;
    // Copies the numbers as they lie in memory. glTF buffers are little-endian, so this relies on
    // the machine being little-endian too.
    auto put = [&](const void* data, std::size_t size) { bytes.append(static_cast<const char*>(data), size); };
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    put(positions, sizeof positions);                  // 0..36
    // The fourth index is padding: accessor 1 reads three. It makes the part 8 bytes instead of 6,
    // so the floats after it start at byte 44, a multiple of four.
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    put(indices, sizeof indices);                      // 36..44
    const float times[2] = {0, 1};
    put(times, sizeof times);                          // 44..52
    // Two keys of three floats: the node starts at the origin and has moved to (1, 2, 3) at time
    // 1, in glTF's frame.
    const float moves[6] = {0, 0, 0, 1, 2, 3};
    put(moves, sizeof moves);                          // 52..76
    return bytes;
}

// Builds a new document on each call, so a case can patch its copy without touching another's. The
// buffer is added by a patch because its length and its Base64 text come from the bytes and cannot
// stand in the literal.
Json ValidTriangle() {
    const std::string bytes = TriangleBytes();
    return Json::parse(R"({
      "asset": {"version": "2.0"},
      "scene": 0,
      "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Root", "children": [1]}, {"name": "Tri", "mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
        {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"}
      ],
      "bufferViews": [
        {"buffer": 0, "byteOffset": 0, "byteLength": 36},
        {"buffer": 0, "byteOffset": 36, "byteLength": 8},
        {"buffer": 0, "byteOffset": 44, "byteLength": 8},
        {"buffer": 0, "byteOffset": 52, "byteLength": 24}
      ],
      "animations": [{"name": "Move", "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}],
                      "samplers": [{"input": 2, "output": 3}]}]
    })")
        .patch(Json::array({{{"op", "add"}, {"path", "/buffers"},
                             {"value", Json::array({{{"byteLength", bytes.size()},
                                                     {"uri", "data:application/octet-stream;base64," + Base64(bytes)}}})}}}));
}

// The triangle with one material.
Json WithMaterial(Json material) {
    // Returns a patch, not a whole document: callers apply it to ValidTriangle(). It needs both
    // operations, one to add the material list and one to make the triangle's primitive use entry
    // 0.
    return Json::array({{{"op", "add"}, {"path", "/materials"}, {"value", Json::array({material})}},
                        {{"op", "add"}, {"path", "/meshes/0/primitives/0/material"}, {"value", 0}}});
}

// The triangle's node "Tri" (2 levels deep) with a chain of `extra` nodes below it: the last is 2 + extra deep.
Json ChainBelowTri(int extra) {
    // Also a patch. With extra = 2 it gives Tri the child 2, then appends node 2 ("Link2") with
    // child 3 and node 3 ("Link3") with none, so the last is 4 levels deep.
    Json patch = Json::array();
    // With no extra nodes the patch stays empty, since a child index of 2 would name a node that
    // does not exist.
    if (extra > 0) patch.push_back({{"op", "add"}, {"path", "/nodes/1/children"}, {"value", Json::array({2})}});
    for (int n = 2; n < 2 + extra; ++n) {
        Json node = {{"name", "Link" + std::to_string(n)}};
        // The last link gets no children entry, which ends the chain.
        if (n + 1 < 2 + extra) node["children"] = Json::array({n + 1});
        // The path "/nodes/-" appends. The base file has nodes 0 and 1, so the loop's n is also
        // the index the new node ends up at, and the child indices rely on that.
        patch.push_back({{"op", "add"}, {"path", "/nodes/-"}, {"value", node}});
    }
    return patch;
}

TEST_F(ModelImportTest, AMaterialsExtrasNameItsShaderAndFloats) {
    // What the generator writes for bodies that burn away.
    assets.Write("models/Burning.gltf", ValidTriangle()
                                             .patch(WithMaterial({{"name", "Flesh"},
                                                                  {"extras", {{"shader", "Dissolve"}, {"floats", {{"_DissolveAmount", 0.08}}}}}}))
                                             .dump());
    GameObject* model = Load("models/Burning.gltf");
    ASSERT_NE(model, nullptr);
    // at(0) throws when the renderer has no material, where plain indexing would be undefined.
    const Material& flesh = *model->transform().Find("Root/Tri")->gameObject().GetComponent<MeshRenderer>()->sharedMaterials.at(0);
    EXPECT_EQ(flesh.name, "Flesh");
    EXPECT_EQ(flesh.shader, "Dissolve");
    EXPECT_FLOAT_EQ(flesh.GetFloat("_DissolveAmount"), 0.08f);
    // Without extras, the Standard shader.
    assets.Write("models/Plain.gltf", ValidTriangle().patch(WithMaterial({{"name", "Plain"}})).dump());
    GameObject* plain = Load("models/Plain.gltf");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->transform().Find("Root/Tri")->gameObject().GetComponent<MeshRenderer>()->sharedMaterials.at(0)->shader, "Standard");
}

TEST_F(ModelImportTest, TheBaseFileOfTheMalformedCasesLoads) {
    assets.Write("models/Tri.gltf", ValidTriangle().dump());
    GameObject* tri = Load("models/Tri.gltf");
    ASSERT_NE(tri, nullptr);
    Transform* node = tri->transform().Find("Root/Tri");
    ASSERT_NE(node, nullptr);
    const Mesh& mesh = *node->gameObject().GetComponent<MeshFilter>()->sharedMesh;
    // The file says (1, 0, 0): the import turns the sign of x.
    EXPECT_EQ(mesh.vertices[1], Vector3(-1, 0, 0));  // mirrored into our frame
    // The file lists 0, 1, 2. Mirroring turns a triangle's winding round, so two of its corners
    // are swapped to keep the same side in front.
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 2, 1}));
    AnimationClip* move = Assets::Load<AnimationClip>("models/Tri.gltf#Move");
    ASSERT_NE(move, nullptr);
    EXPECT_FLOAT_EQ(move->length, 1);
    ASSERT_EQ(move->curves.size(), 1u);
    // The path is built from node names, starting below the template's root, just as in the Find
    // call above.
    EXPECT_EQ(move->curves[0].path, "Root/Tri");
    // Halfway between the keys (0, 0, 0) and (1, 2, 3) lies (0.5, 1, 1.5). Its x is mirrored like
    // the vertices', and the unused fourth component is 0.
    EXPECT_EQ(move->curves[0].Evaluate(0.5f), Vector4(-0.5f, 1, 1.5f, 0));
}

TEST_F(ModelImportTest, AMalformedFileNamesItsFaultAndLoadsNothing) {
    // A patch that breaks the valid triangle, and a piece of the message it must lead to. The name
    // serves both the trace and the file's name, so it has to be unique and usable in a path.
    struct Case {
        const char* name;
        Json patch;
        const char* fault;
    };
    // In a JSON patch, replace needs its target to exist already. Members the base file lacks,
    // such as a primitive's mode, go through add instead.
    auto op = [](const char* path, Json value) { return Json::array({{{"op", "replace"}, {"path", path}, {"value", value}}}); };
    auto add = [](const char* path, Json value) { return Json::array({{{"op", "add"}, {"path", path}, {"value", value}}}); };
    // The numbers in the faults follow from the base file. Four positions of 12 bytes need 48
    // where the view has 36; three 32-bit indices need 12 where it has 8. A chain of 127 below Tri
    // uses nodes 2 to 128, and the last is 2 + 127 = 129 deep.
    const std::vector<Case> cases = {
        {"accessor index", op("/meshes/0/primitives/0/attributes/POSITION", 7), "POSITION: accessor index 7 is out of range (the file has 4)"},
        {"buffer view index", op("/accessors/0/bufferView", 9), "buffer view index 9 is out of range"},
        {"accessor past its view", op("/accessors/0/count", 4), "reaches past the end of buffer view 0 (36 bytes)"},
        {"accessor offset past its view", add("/accessors/0/byteOffset", 40), "reaches past the end of buffer view 0"},
        {"view past its buffer", op("/bufferViews/3/byteLength", 400), "buffer view 3 (bytes 52 + 400) reaches past the end of buffer 0 (76 bytes)"},
        {"view offset past its buffer", op("/bufferViews/1/byteOffset", 1 << 30), "buffer view 1 (bytes 1073741824 + 8) reaches past the end of buffer 0"},
        {"missing buffer", op("/buffers/0/uri", "Missing.bin"), "Missing.bin"},
        {"buffer outside the folder", op("/buffers/0/uri", "../../secret.bin"), "secret.bin"},
        {"index past the vertices", op("/accessors/0/count", 2), "index 2 names no vertex (it has 2)"},
        {"indices wider than their view", op("/accessors/1/componentType", 5125), "accessor 1 (3 elements from byte 0) reaches past the end of buffer view 1 (8 bytes)"},
        {"wrong element type", op("/accessors/0/type", "VEC2"), "POSITION: accessor 0 is VEC2, wanted VEC3"},
        {"node child index", add("/nodes/1/children", Json::array({5})), "child node index 5 is out of range"},
        {"node cycle", add("/nodes/1/children", Json::array({0})), "node 0 is its own ancestor"},
        {"node nested too deep", ChainBelowTri(kMaxModelNodeDepth - 1),
         "node 128 is 129 levels deep; a model's nodes nest at most 128 levels deep"},
        {"version 1.0", op("/asset/version", "1.0"), "it is glTF version \"1.0\"; only glTF 2.0 files are read"},
        {"version 3.0", op("/asset/version", "3.0"), "it is glTF version \"3.0\""},
        {"newer least version", add("/asset/minVersion", "2.1"), "it needs a reader of glTF 2.1 (\"minVersion\")"},
        {"skin index", add("/nodes/1/skin", 2), "skin index 2 is out of range"},
        {"animation sampler", op("/animations/0/channels/0/sampler", 3), "sampler index 3 is out of range"},
        {"animation target", op("/animations/0/channels/0/target/node", 8), "target node index 8 is out of range"},
        {"key count", op("/accessors/3/count", 1), "1 values for 2 key times"},
        {"mode", add("/meshes/0/primitives/0/mode", 1), "only triangle lists are read (mode 1)"},
        {"shader not a name", WithMaterial({{"extras", {{"shader", 5}}}}), "material 0: extras \"shader\" is not a shader's name"},
        {"floats not an object", WithMaterial({{"extras", {{"floats", Json::array({1})}}}}), "material 0: extras \"floats\" is not an object"},
        {"float not a number", WithMaterial({{"extras", {{"floats", {{"_DissolveAmount", "high"}}}}}}),
         "material 0: extras \"floats\" \"_DissolveAmount\" is not a finite number"},
    };
    assets.Write("models/Tri.gltf", ValidTriangle().dump());
    // Loading a good file first matters for the counts below: making the holder during the first
    // broken case would look like an object left behind.
    ASSERT_NE(Load("models/Tri.gltf"), nullptr);  // the store's template holder is made
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json broken = ValidTriangle().patch(c.patch);
        // A file of its own for each case, so no load can be answered from what an earlier one
        // left in the store.
        const std::string file = std::string("models/Broken ") + c.name + ".gltf";
        assets.Write(file, broken.dump());
        // Taken after the file is written and right before the load, so any difference afterwards
        // comes from the refused import.
        const std::size_t objects = world.objectCount(), assetCount = world.assets().size(), loaded = store.loadedCount();
        DataErrors errors;
        EXPECT_EQ(store.LoadTemplate(file, errors), nullptr);
        // One fault must give one error, not a trail of consequences. It is an ASSERT because the
        // next lines read errors[0].
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_EQ(errors[0].file, file);
        // Matches a part of the message, so the wording around the fault can change without
        // breaking the case.
        EXPECT_NE(errors[0].message.find(c.fault), std::string::npos) << errors[0].message;
        EXPECT_FALSE(errors[0].message.empty());
        // A refused file must leave nothing behind: no objects from nodes already built, no
        // assets, and no entry among the store's loaded files.
        EXPECT_EQ(world.objectCount(), objects) << errors[0].message;
        EXPECT_EQ(world.assets().size(), assetCount);
        EXPECT_EQ(store.loadedCount(), loaded);
    }
    // Not a model at all, and a clip that is not in a model.
    assets.Write("models/Text.glb", "hello");
    DataErrors errors;
    EXPECT_EQ(store.LoadTemplate("models/Text.glb", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("not a glTF 2.0 file"), std::string::npos) << errors[0].message;
    // The list is reused, so it is emptied for the count below to cover the next call alone.
    errors.clear();
    EXPECT_EQ(store.LoadAsset("models/Tri.gltf#Jump", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // Compared whole, since the list of what the file does have is part of the message. Clips
    // appear by bare name, materials and meshes behind a folder-like prefix; the base file names
    // neither, hence Default and Mesh0.
    EXPECT_EQ(errors[0].message, "has no asset \"Jump\" (it has Move, materials/Default, meshes/Mesh0)");
}

TEST_F(ModelImportTest, NodesNestUpToTheLimitAndACopyOfTheDeepestIsWhole) {
    // Tri is at level 2, so 126 links put the last one at exactly 128, the deepest level still
    // accepted.
    assets.Write("models/Deepest.gltf", ValidTriangle().patch(ChainBelowTri(kMaxModelNodeDepth - 2)).dump());
    GameObject* model = Load("models/Deepest.gltf");
    ASSERT_NE(model, nullptr);
    GameObject* copy = Object::Instantiate(*model);
    int levels = 0;
    // Counts the steps down to a leaf, going by the last child. The copy's own root is the
    // starting point and not counted, which makes the file's Root level 1.
    for (Transform* at = &copy->transform(); at->childCount() > 0; at = at->GetChild(at->childCount() - 1)) ++levels;
    EXPECT_EQ(levels, kMaxModelNodeDepth) << "below the copy's root, Root to the last link";
}

// A chain of 100,000 nodes (4 MB): refused at once with its first node past the limit, by itself and as a scene's
// template, and nothing of it is kept.
TEST_F(ModelImportTest, AVeryDeepChainIsRefusedWithTheNodePastTheLimit) {
    std::string text = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "scene": 0, "nodes": [)";
    constexpr int kNodes = 100000;
    // Written as text piece by piece: node n names n + 1 as its child, and the last one closes
    // without children. The comma goes in front of all but the first.
    for (int n = 0; n < kNodes; ++n)
        text += (n ? "," : "") + std::string(R"({"name": "Bone)") + std::to_string(n) + '"' +
                (n + 1 < kNodes ? R"(, "children": [)" + std::to_string(n + 1) + "]}" : std::string("}"));
    assets.Write("models/Deep.gltf", text + "]}");
    assets.Write("scenes/Deep.json", R"({"objects": [{"name": "Statue", "template": "models/Deep.gltf"}]})");
    const std::string fault = "node 128 is 129 levels deep; a model's nodes nest at most 128 levels deep";
    // Taken before the first load, when the store may not have its template holder yet. That is
    // why the check at the end allows one object more.
    const std::size_t objects = world.objectCount();

    DataErrors errors;
    EXPECT_EQ(store.LoadTemplate("models/Deep.gltf", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << Joined(errors);
    EXPECT_EQ(errors[0].file, "models/Deep.gltf");
    EXPECT_NE(errors[0].message.find(fault), std::string::npos) << errors[0].message;

    errors.clear();
    auto package = ReadScenePackage(AssetStore::Folder(), "scenes/Deep.json", errors);
    ASSERT_TRUE(package) << Joined(errors);
    // The scene file itself reads without error; it is building it that needs the template, so
    // this is where the refusal shows.
    EXPECT_FALSE(store.BuildScene(*package, errors));
    // The errors are joined and searched as one text, so it does not matter how many there are or
    // which of them names the model and which the fault.
    const std::string all = Joined(errors);
    EXPECT_NE(all.find("models/Deep.gltf"), std::string::npos) << all;
    EXPECT_NE(all.find(fault), std::string::npos) << all;
    EXPECT_LE(world.objectCount(), objects + 1) << "at most the store's template holder is new";
}

// Copies walk the tree with a list of their own: a chain far deeper than any file may hold (one made by code) is
// copied on a thread whose stack would not hold a call per level.
TEST_F(ModelImportTest, ACopyOfAVeryDeepTreeNeedsNoDeepStack) {
    constexpr int kDepth = 20000;
    GameObject* root = world.CreateGameObject("Chain");
    root->SetActive(false);  // nothing runs in the copy either
    Transform* at = &root->transform();
    // Starts at 1 because the root is the first link, so the chain has kDepth objects in all.
    // Moving `at` down each time keeps the building a plain loop as well.
    for (int n = 1; n < kDepth; ++n) {
        GameObject* link = world.CreateGameObject("Link");
        link->transform().SetParent(at, false);
        at = &link->transform();
    }
    // Carries the original into the thread and the copy back out through the single pointer a
    // thread function takes. It lives on this test's stack, which holds because the thread is
    // joined before the test goes on.
    struct Job {
        GameObject* original;
        GameObject* copy = nullptr;
    } job{root};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared among 20,000 levels is about 13 bytes a level, less than any call needs. A
    // copy that called itself per level would overflow this stack.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      // The lambda captures nothing, as it must to be passed as a plain function
                      // pointer; what it needs comes through the argument.
                      auto* work = static_cast<Job*>(argument);
                      work->copy = Object::Instantiate(*work->original);
                      return nullptr;
                  },
                  &job),
              0);
    // Waiting here is what makes job.copy readable: before the join the other thread may still be
    // writing it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_NE(job.copy, nullptr);
    // Starts at 1 to count the copy's root too, since kDepth includes the original's.
    int levels = 1;
    for (Transform* link = &job.copy->transform(); link->childCount() == 1; link = link->GetChild(0)) ++levels;
    EXPECT_EQ(levels, kDepth);
    // The copy must take over the inactive state of its original.
    EXPECT_FALSE(job.copy->activeSelf());
}

// Files of another glTF version than 2.0 are refused for their version, not for whichever part of their layout
// differs first: a glTF 1.0 text (objects keyed by name) and binary files whose header says version 1 or 3.
TEST_F(ModelImportTest, AFileOfAnotherVersionIsRefusedWithItsVersion) {
    // Scenes and nodes are objects keyed by name here, not arrays. A reader that went into the
    // layout before looking at the version would complain about that instead.
    const std::string gltf1 = R"({"asset": {"version": "1.0"}, "scene": "defaultScene",
        "scenes": {"defaultScene": {"nodes": ["root"]}}, "nodes": {"root": {"name": "Root", "children": []}}})";
    // Puts a binary header in front of the JSON: the magic word, the version, the total length,
    // then the length and the format of the content. The total is the five 4-byte words, 20 bytes,
    // plus the text.
    auto glb = [](std::uint32_t version, const std::string& json) {
        std::string bytes = "glTF";
        // Appends the value's bytes as they lie in memory; GLB is little-endian, so this too
        // relies on a little-endian machine.
        auto word = [&](std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
        word(version);
        word(static_cast<std::uint32_t>(20 + json.size()));
        word(static_cast<std::uint32_t>(json.size()));  // version 1: the content's length, then its format (0: JSON)
        // For other versions than 1 this is the chunk type GLB 2.0 uses for JSON, so the version 3
        // file differs from a version 2 one in its version number and not in its layout.
        word(version == 1 ? 0 : 0x4E4F534A);
        return bytes + json;
    };
    struct Case {
        const char* file;
        std::string bytes;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"models/Old.gltf", gltf1, "it is glTF version \"1.0\"; only glTF 2.0 files are read"},
        {"models/Old.glb", glb(1, gltf1), "it is a binary glTF (GLB) of version 1; only version 2 (glTF 2.0) is read"},
        {"models/Next.glb", glb(3, ValidTriangle().dump()), "it is a binary glTF (GLB) of version 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        assets.Write(c.file, c.bytes);
        // No good file is loaded beforehand here, so the first case may be the one that makes the
        // template holder. The object count may therefore grow by one, while the count of loaded
        // files must stay the same.
        const std::size_t objects = world.objectCount(), loaded = store.loadedCount();
        DataErrors errors;
        EXPECT_EQ(store.LoadTemplate(c.file, errors), nullptr);
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_EQ(errors[0].file, c.file);
        EXPECT_NE(errors[0].message.find(c.fault), std::string::npos) << errors[0].message;
        EXPECT_LE(world.objectCount(), objects + 1) << "at most the store's template holder is new";
        EXPECT_EQ(store.loadedCount(), loaded);
    }
}

}  // namespace
