/*
 * Loads scenes, templates and assets written as JSON text and checks the objects that come out, or
 * the errors when the scene must be refused. A load takes three steps in fixed order:
 * ReadScenePackage reads the scene, BuildScene makes its objects without calling them, and
 * Activate puts them into the running scene. Load and LoadText wrap these steps, and the failure
 * tests, driven by the table kBrokenScenes, go through Load as well. The lifecycle log is shared
 * by all tests and records the calls made on components, so it is cleared before each one.
 */
#include <gtest/gtest.h>

#include "data/AssetStoreTest.h"

namespace {

using namespace tarrow_test;
using engine::DataErrors;
using engine::GameObject;
using engine::Json;
using tarrow_test::TempDir;

// An asset file with a type and its fields. It gives no name, so the name "Test" that the loaded
// asset must have comes from its file name.
const char* const kSettings = R"({"type": "TestSettings", "fields": {"m_FieldOfView": 60, "m_AimStyle": "Hold"}})";

// The comment on the first line belongs to the file and must be skipped by the reader. Ids 1 and 2
// are also used in kRichScene for other objects, which shows that ids count within their own file.
// The layer name "Water" is layer 4.
const char* const kZombie = R"(// one object tree, copied by scenes and pools
{
  "name": "Zombie", "tag": "Player", "layer": "Water",
  "components": [{"type": "TestProbe", "id": 1, "fields": {"m_Partner": {"ref": 1}, "m_Other": {"ref": 2}}}],
  "children": [{"id": 2, "name": "Head", "transform": {"position": [0, 1.7, 0]}}]
})";

// Gives a value to many kinds of field at once. Id 1 is the player, 2 its camera, 10 the probe and
// 3 the camera's marker. The probe refers to the camera before the camera appears in the text, so
// references can be settled only once the objects are known. Some references give an object's id
// where a component is wanted. The last object has only a name, to show what happens to defaults.
const char* const kRichScene = R"({
  "objects": [
    {
      "id": 1, "name": "Player", "tag": "Player", "layer": 4, "static": true,
      "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
      "components": [
        {"type": "TestProbe", "id": 10, "fields": {
          "m_Flag": true, "m_Count": -7, "m_Speed": 0.25, "m_Label": "héllo",
          "m_Offset": [0.5, -1, 2], "m_Turn": [0, 0, 0.70710677, 0.70710677], "m_Tint": [1, 0.5, 0.25, 0.75],
          "m_Falloff": [[0, 1], [2, 0, -0.5, -0.5]], "m_Mode": "Hold", "m_Numbers": [3, 1, 2],
          "m_Targets": [{"ref": 2}, null, {"ref": 1}],
          "m_Other": {"ref": 2}, "m_Partner": {"ref": 1}, "m_Anchor": {"ref": 2},
          "m_Settings": {"asset": "settings/Test.json"}, "m_Spawn": {"template": "templates/Zombie.json"},
          "m_Record": {"count": 2, "label": "rec", "target": {"ref": 1}}
        }},
        {"type": "TestMarker", "fields": {"m_Value": 9, "enabled": false}}
      ],
      "children": [
        {"id": 2, "name": "Camera", "active": false, "transform": {"position": [0, 1.6, 0]},
         "components": [{"type": "TestMarker", "id": 3, "fields": {"m_Value": 1}}]}
      ]
    },
    {"name": "Zombie 1", "template": "templates/Zombie.json", "transform": {"position": [5, 0, 5]}},
    {"name": "Empty"}
  ]
})";

// Adds the steps from file to running scene to the fixture with the asset folder and the store,
// together with one asset and one template that scenes can refer to.
class SceneLoaderTest : public AssetStoreTest {
protected:

    void SetUp() override {
        // A tag has to be defined before a file uses it, or the file is refused as in the "unknown
        // tag" row. Both the player and the zombie template carry this one.
        engine::Tags::Define("Player");
        LifecycleLog().clear();
        assets.Write("settings/Test.json", kSettings);
        assets.Write("templates/Zombie.json", kZombie);
    }

    // Returns the root objects, or an empty list with the reasons in errors. A scene without
    // objects would give an empty list too, so a test that expects a failure must look at errors
    // as well.
    std::vector<GameObject*> Load(const std::string& path, DataErrors& errors) {
        auto package = engine::ReadScenePackage(assets.root(), path, errors);
        if (!package) return {};
        engine::SceneBuild build = store.BuildScene(*package, errors);
        // The 1 is the scene handle given to the objects. Another test activates with 7 and reads
        // 7 back from sceneHandle.
        return build ? build.Activate(1) : std::vector<GameObject*>{};
    }
    // Each call replaces scenes/Test.json, so a test that needs two scenes side by side writes
    // them under their own names and calls Load.
    std::vector<GameObject*> LoadText(const std::string& text, DataErrors& errors) {
        assets.Write("scenes/Test.json", text);
        return Load("scenes/Test.json", errors);
    }
    // A vector of pointers does not convert to a vector of pointers to const, so the pointers are
    // copied into a new one for SaveObjects.
    static std::vector<const GameObject*> Const(const std::vector<GameObject*>& objects) {
        return {objects.begin(), objects.end()};
    }
};

TEST_F(SceneLoaderTest, BuildsEveryKindOfField) {
    DataErrors errors;
    auto roots = LoadText(kRichScene, errors);
    // Stops the test when the count is wrong, because the lines below index into the list; the
    // collected errors then say why loading failed.
    ASSERT_EQ(roots.size(), 3u) << Joined(errors);
    GameObject& player = *roots[0];
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 4);
    EXPECT_TRUE(player.isStatic);
    EXPECT_EQ(player.transform().localPosition(), engine::Vector3(1, 2, 3));
    // Compared with a tolerance, as an angle that went through a rotation in float need not come
    // back exactly as written.
    EXPECT_NEAR(player.transform().localEulerAngles().y, 90, 1e-3);
    GameObject& camera = player.transform().GetChild(0)->gameObject();
    EXPECT_FALSE(camera.activeSelf());

    auto* probe = player.GetComponent<TestProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->m_Flag);
    EXPECT_EQ(probe->m_Count, -7);
    EXPECT_EQ(probe->m_Label, "héllo");
    EXPECT_EQ(probe->m_Tint, engine::Color(1, 0.5f, 0.25f, 0.75f));
    // One key is written with two numbers and the other with four, and both forms may stand in the
    // same list. At 0 the curve gives the 1 of its first key.
    EXPECT_EQ(probe->m_Falloff.length(), 2);
    EXPECT_FLOAT_EQ(probe->m_Falloff.Evaluate(0), 1);
    EXPECT_EQ(probe->m_Mode, TestMode::Hold);
    EXPECT_EQ(probe->m_Numbers, (std::vector<int>{3, 1, 2}));
    // The null in the middle keeps its place as an empty reference, so the list has three entries
    // and the later index still matches the file.
    ASSERT_EQ(probe->m_Targets.size(), 3u);
    EXPECT_EQ(probe->m_Targets[0].get(), &camera);
    EXPECT_FALSE(probe->m_Targets[1]);
    EXPECT_EQ(probe->m_Other.get(), &camera);
    EXPECT_EQ(probe->m_Partner.get(), probe) << "an object's id stands for its component of the wanted type";
    // The file gives the id of the camera object, and the field wants a transform, so it receives
    // the camera's transform.
    EXPECT_EQ(probe->m_Anchor.get(), &camera.transform());
    ASSERT_TRUE(probe->m_Settings);
    EXPECT_EQ(probe->m_Settings->m_AimStyle, TestMode::Hold);
    EXPECT_EQ(probe->m_Settings->name, "Test");
    ASSERT_TRUE(probe->m_Spawn);
    // A field that names a template holds the store's single original, not a copy, so asking the
    // store for the same path gives the same object.
    EXPECT_EQ(probe->m_Spawn.get(), store.LoadTemplate("templates/Zombie.json", errors));
    // References inside a record are resolved like those directly in a component.
    EXPECT_EQ(probe->m_Record.target.get(), &player);
    EXPECT_FALSE(player.GetComponent<TestMarker>()->enabled());

    GameObject& zombie = *roots[1];
    // The name and position given in the scene replace those of the template; the components and
    // children come from the template.
    EXPECT_EQ(zombie.name, "Zombie 1");
    EXPECT_EQ(zombie.transform().localPosition(), engine::Vector3(5, 0, 5));
    // Ids 1 and 2 exist both in the scene, as player and camera, and in the template. The copy's
    // references must follow the template's own ids and end in this copy, not in the scene objects
    // or the stored original.
    auto* zombieProbe = zombie.GetComponent<TestProbe>();
    EXPECT_EQ(zombieProbe->m_Partner.get(), zombieProbe) << "references inside a template point into the copy";
    EXPECT_EQ(zombieProbe->m_Other.get(), &zombie.transform().GetChild(0)->gameObject());
    EXPECT_EQ(roots[2]->name, "Empty");
}

// Numbers within float precision are equal; everything else must match exactly.
bool SameJson(const Json& a, const Json& b, std::string& where, const std::string& at = "") {
    // Numbers are compared as doubles, so an integer 2 and a 2.0 count as equal. Two numbers too
    // far apart fall through to the end, where the place is noted.
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        // The allowance grows with the size of x but never drops below 1e-5: near 1000 the values
        // may differ by 0.01, near 0.001 still by 0.00001.
        if (std::abs(x - y) <= 1e-5 * std::max(1.0, std::abs(x))) return true;
    } else if (a.is_object() && b.is_object() && a.size() == b.size()) {
        // The sizes are already known to be equal, so finding each key of a in b is enough to show
        // that b has no others.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !SameJson(it.value(), b[it.key()], where, at + "/" + it.key())) return false;
        return true;
    } else if (a.is_array() && b.is_array() && a.size() == b.size()) {
        // Items are compared by position, so the same items in another order count as different.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameJson(a[i], b[i], where, at + "/" + std::to_string(i))) return false;
        return true;
    } else if (a == b) {
        return true;
    }
    // Reached by the innermost pair that differs, as the calls around it return at once; the text
    // then reads like "/objects/0/layer: 4 vs 5". It is written only into an empty string, so a
    // string used for an earlier comparison must be cleared first.
    if (where.empty()) where = at + ": " + a.dump() + " vs " + b.dump();
    return false;
}

TEST_F(SceneLoaderTest, LoadCopyAndSaveRoundTrip) {
    DataErrors errors;
    auto roots = LoadText(kRichScene, errors);
    ASSERT_EQ(roots.size(), 3u) << Joined(errors);
    // The store is passed along so that fields can be saved as the file paths of their assets and
    // templates, which is checked at the end of this test.
    Json saved = engine::SaveObjects(Const(roots), &store);

    // A copy of each root saves the same, but for the copies' names.
    std::vector<GameObject*> copies;
    // No root in kRichScene refers to another root, so each can be copied on its own and keep its
    // references within the copy.
    for (GameObject* root : roots) {
        copies.push_back(engine::Object::Instantiate(*root));
        // Instantiate adds "(Clone)" to the name, which alone would make the two saves differ.
        copies.back()->name = root->name;
    }
    // References are saved as id numbers, so this comparison also requires both saves to number
    // their objects in the same way.
    Json copied = engine::SaveObjects(Const(copies), &store);
    std::string where;
    EXPECT_TRUE(SameJson(saved, copied, where)) << where;

    // What was saved loads back into the same objects.
    assets.Write("scenes/Saved.json", saved.dump(2));
    // The first set of objects is still alive at this point; the reload makes new ones beside it,
    // and the two are compared only through what they save.
    auto reloaded = Load("scenes/Saved.json", errors);
    ASSERT_EQ(reloaded.size(), 3u) << Joined(errors);
    where.clear();
    EXPECT_TRUE(SameJson(saved, engine::SaveObjects(Const(reloaded), &store), where)) << where;

    // The save is the scene itself: defaults left out, the references kept.
    const Json& probe = saved["objects"][0]["components"][0];
    EXPECT_EQ(probe["type"], "TestProbe");
    EXPECT_EQ(probe["fields"]["m_Settings"], Json({{"asset", "settings/Test.json"}}));
    EXPECT_EQ(probe["fields"]["m_Spawn"], Json({{"template", "templates/Zombie.json"}}));
    // An object without components is saved without that key, not with an empty list.
    EXPECT_FALSE(saved["objects"][2].contains("components"));
}

TEST_F(SceneLoaderTest, AssetsAndTemplatesLoadOncePerWorld) {
    assets.Write("scenes/A.json", R"({"objects": [
        {"name": "a", "components": [{"type": "TestProbe", "fields": {"m_Settings": {"asset": "settings/Test.json"}}}]},
        {"name": "z", "template": "templates/Zombie.json"}]})");
    // The same asset spelled with a leading "./", which must be recognised as the file already
    // loaded and not be loaded a second time.
    assets.Write("scenes/B.json", R"({"objects": [
        {"name": "b", "components": [{"type": "TestProbe", "fields": {"m_Settings": {"asset": "./settings/Test.json"}}}]},
        {"name": "z", "template": "templates/Zombie.json"}]})");
    DataErrors errors;
    auto a = Load("scenes/A.json", errors);
    auto b = Load("scenes/B.json", errors);
    ASSERT_EQ(a.size(), 2u) << Joined(errors);
    ASSERT_EQ(b.size(), 2u) << Joined(errors);
    // Shared by pointer: the probes of both scenes must hold this very object, so a change made
    // through one would be seen by the other.
    TestSettings* settings = a[0]->GetComponent<TestProbe>()->m_Settings.get();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings, b[0]->GetComponent<TestProbe>()->m_Settings.get());
    // The path may also be given without its ending, and still leads to the object the scenes use.
    EXPECT_EQ(engine::Assets::Load<TestSettings>("settings/Test")->GetInstanceID(), settings->GetInstanceID());
    // One settings asset and one template, although two scenes asked for both.
    EXPECT_EQ(store.loadedCount(), 2u);
    EXPECT_EQ(world.FindObjectsOfTypeAll<TestSettings>().size(), 1u);
    // The template is shared, but each scene gets a copy of its own.
    EXPECT_NE(a[1], b[1]);
}

TEST_F(SceneLoaderTest, TemplatesAreCopiedAtAPoseAndStayOutOfTheScene) {
    // Asked for without the ending here and with it at the end of the test; both must give the
    // same object.
    GameObject* original = engine::Assets::LoadTemplate("templates/Zombie");
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(original->activeInHierarchy()) << "a template is never part of the running scene";
    // A search by name must not return the stored original, or game code could change the model
    // for later copies.
    EXPECT_EQ(engine::GameObject::Find("Zombie"), nullptr);
    EXPECT_TRUE(LifecycleLog().empty());

    // The pose given here is where the copy ends up. Its tag, layer and inner references still
    // come from the template.
    GameObject* copy = engine::Object::Instantiate(*original, {1, 2, 3}, engine::Quaternion::Euler(0, 180, 0));
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform().position(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 4);
    auto* probe = copy->GetComponent<TestProbe>();
    EXPECT_EQ(probe->m_Partner.get(), probe);
    // Making the copy calls Awake and then OnEnable at once. Start is not in the log because the
    // world has not been stepped.
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake Zombie(Clone)", "OnEnable Zombie(Clone)"}));

    // The store's copy survives a scene change; the scene's copy does not.
    world.DestroyObjectsForSceneChange();
    EXPECT_EQ(engine::Assets::LoadTemplate("templates/Zombie.json"), original);
}

TEST_F(SceneLoaderTest, NothingIsCalledBeforeTheWholeSceneIsBuilt) {
    DataErrors errors;
    // The first object refers to the second, which comes later in the file, and the third is
    // inactive, so both the order of calls and the skipping of inactive objects can be seen.
    assets.Write("scenes/Order.json", R"({"objects": [
        {"name": "First", "components": [{"type": "TestProbe", "fields": {"m_Other": {"ref": 2}}}]},
        {"id": 2, "name": "Second", "components": [{"type": "TestProbe"}]},
        {"name": "Sleeping", "active": false, "components": [{"type": "TestProbe"}]}]})");
    // The steps are called one by one here, as Load would hide the moment between building and
    // activating that this test is about.
    auto package = engine::ReadScenePackage(assets.root(), "scenes/Order.json", errors);
    ASSERT_TRUE(package);
    engine::SceneBuild build = store.BuildScene(*package, errors);
    ASSERT_TRUE(build) << Joined(errors);
    // The objects exist by now, but none has been called and none can be found by name. If a later
    // object failed to build, no code would have run on a half-made scene.
    EXPECT_TRUE(LifecycleLog().empty());
    EXPECT_EQ(engine::GameObject::Find("First"), nullptr);
    build.Activate(7);
    // Each object gets both calls before the next one gets its first, in the order of the file.
    // The inactive object gets neither.
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake First", "OnEnable First", "Awake Second", "OnEnable Second"}));
    EXPECT_EQ(engine::GameObject::Find("First")->sceneHandle, 7);
    // Start waits for the first step of the world. The last entry belongs to the second object,
    // since the inactive one is not started either.
    world.Step(0.02f);
    EXPECT_EQ(LifecycleLog().back(), "Start Second");
}

// ---- broken files ------------------------------------------------------------------------------------------

struct BrokenScene {
    // Becomes the test name with everything but letters and digits removed, so it must stay
    // different from the others after that.
    const char* name;
    // Path in the asset folder to text. An empty map leaves scenes/Broken.json unwritten, which is
    // the case of the missing scene file.
    std::map<std::string, std::string> files;  // scenes/Broken.json and whatever it uses
    const char* errorFile;                     // the file the matching error names
    int line;                                  // 0: not checked
    // Looked for in the messages of all errors; other errors beside the matching one are allowed.
    const char* messagePart;
};

std::string Probe(const std::string& fields) {
    return R"({"objects": [{"id": 1, "name": "P", "components": [{"type": "TestProbe", "fields": )" + fields + "}]}]}";
}

// The expected file is the one at fault: a broken template or asset is named itself, not the scene
// that uses it, and a refused path is named as it was written. Numbers are picked just beyond
// their type: a float ends near 3.4e38, so 1e39 is refused, and 3000000000 is above the 2147483647
// of a 32-bit integer. The cycle row goes from A to B and back to A, and its message lists the
// whole way round.
const BrokenScene kBrokenScenes[] = {
    {"syntax error", {{"scenes/Broken.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
     "scenes/Broken.json", 3, "unexpected '}'"},
    {"missing scene file", {}, "scenes/Broken.json", 0, "missing file"},
    {"not a scene", {{"scenes/Broken.json", "[1, 2]"}}, "scenes/Broken.json", 1, "a scene is"},
    {"unknown top-level key", {{"scenes/Broken.json", "{\"objects\": [], \"lights\": 1}"}}, "scenes/Broken.json", 1,
     "unknown key \"lights\" of a scene"},
    {"unknown component type",
     {{"scenes/Broken.json", "{\"objects\": [{\"name\": \"A\",\n \"components\": [{\"type\": \"Nope\"}]}]}"}},
     "scenes/Broken.json", 2, "unknown component type \"Nope\""},
    {"transform as a component", {{"scenes/Broken.json", R"({"objects": [{"components": [{"type": "Transform"}]}]})"}},
     "scenes/Broken.json", 1, "the transform is given by"},
    {"record used as a component", {{"scenes/Broken.json", R"({"objects": [{"components": [{"type": "TestRecord"}]}]})"}},
     "scenes/Broken.json", 1, "not a component that can be added"},
    {"unknown field", {{"scenes/Broken.json", Probe("{\n\"m_Speed\": 1,\n\"m_Sped\": 2}")}}, "scenes/Broken.json", 3,
     "unknown field \"m_Sped\" of TestProbe"},
    {"unknown key of an object", {{"scenes/Broken.json", R"({"objects": [{"nmae": "A"}]})"}}, "scenes/Broken.json", 1,
     "unknown key \"nmae\" of an object"},
    {"wrong value type", {{"scenes/Broken.json", Probe(R"({"m_Count": "many"})")}}, "scenes/Broken.json", 1,
     "TestProbe.m_Count: expected an integer, found string \"many\""},
    {"float out of range", {{"scenes/Broken.json", Probe(R"({"m_Speed": 1e39})")}}, "scenes/Broken.json", 1,
     "TestProbe.m_Speed: number 1e+39 is out of range for a float"},
    {"vector out of range", {{"scenes/Broken.json", Probe(R"({"m_Offset": [0, -1e300, 0]})")}}, "scenes/Broken.json",
     1, "out of range for a float"},
    {"integer out of range", {{"scenes/Broken.json", Probe(R"({"m_Count": 3000000000})")}}, "scenes/Broken.json", 1,
     "TestProbe.m_Count: integer 3000000000 is out of range"},
    {"negative integer out of range", {{"scenes/Broken.json", Probe(R"({"m_Numbers": [-3000000000]})")}},
     "scenes/Broken.json", 1, "integer -3000000000 is out of range"},
    {"wrong vector size", {{"scenes/Broken.json", Probe(R"({"m_Offset": [1, 2]})")}}, "scenes/Broken.json", 1,
     "TestProbe.m_Offset: expected 3 numbers"},
    {"unknown enum name", {{"scenes/Broken.json", Probe(R"({"m_Mode": "Sometimes"})")}}, "scenes/Broken.json", 1,
     "value \"Sometimes\""},
    {"wrong list element", {{"scenes/Broken.json", Probe(R"({"m_Numbers": [1, 2.5]})")}}, "scenes/Broken.json", 1,
     "[1]: expected an integer"},
    {"unknown record field", {{"scenes/Broken.json", Probe(R"({"m_Record": {"cont": 1}})")}}, "scenes/Broken.json", 1,
     "unknown field \"cont\" of TestRecord"},
    {"dangling reference", {{"scenes/Broken.json", Probe(R"({"m_Other": {"ref": 99}})")}}, "scenes/Broken.json", 1,
     "dangling reference: nothing in this file has id 99"},
    {"reference of the wrong type",
     {{"scenes/Broken.json",
       R"({"objects": [{"name": "P", "components": [{"type": "TestProbe", "fields": {"m_Partner": {"ref": 5}}},
                                                    {"type": "TestMarker", "id": 5}]}]})"}},
     "scenes/Broken.json", 1, "not a TestProbe"},
    {"reference to an unregistered class",
     {{"scenes/Broken.json",
       R"({"objects": [{"name": "P", "components": [{"type": "TestMarker", "fields": {"m_Loose": {"ref": 5}}},
                                                    {"type": "TestProbe", "id": 5}]}]})"}},
     "scenes/Broken.json", 1, "the referenced object is not a TestUnregistered"},
    {"object without the wanted component",
     {{"scenes/Broken.json", R"({"objects": [{"id": 1, "name": "P"}, {"components": [{"type": "TestProbe",
        "fields": {"m_Partner": {"ref": 1}}}]}]})"}},
     "scenes/Broken.json", 2, "\"P\" has no TestProbe component"},
    {"malformed reference", {{"scenes/Broken.json", Probe(R"({"m_Other": {"id": 1}})")}}, "scenes/Broken.json", 1,
     "a reference is"},
    {"duplicate id", {{"scenes/Broken.json", R"({"objects": [{"id": 1}, {"id": 1}]})"}}, "scenes/Broken.json", 1,
     "id 1 is used twice"},
    {"unknown tag", {{"scenes/Broken.json", R"({"objects": [{"name": "A", "tag": "Zombie"}]})"}}, "scenes/Broken.json",
     1, "unknown tag \"Zombie\""},
    {"unknown layer name", {{"scenes/Broken.json", R"({"objects": [{"layer": "Enemies"}]})"}}, "scenes/Broken.json", 1,
     "unknown layer \"Enemies\""},
    {"layer out of range", {{"scenes/Broken.json", R"({"objects": [{"layer": 32}]})"}}, "scenes/Broken.json", 1,
     "a layer is a layer name or a number 0-31"},
    {"bad transform", {{"scenes/Broken.json", R"({"objects": [{"transform": {"position": [1, 2, "3"]}}]})"}},
     "scenes/Broken.json", 1, "a position is [x, y, z]"},
    {"zero quaternion", {{"scenes/Broken.json", R"({"objects": [{"transform": {"rotation": [0, 0, 0, 0]}}]})"}},
     "scenes/Broken.json", 1, "non-zero quaternion"},
    {"missing template", {{"scenes/Broken.json", R"({"objects": [{"template": "templates/Missing.json"}]})"}},
     "templates/Missing.json", 0, "missing file"},
    {"missing asset", {{"scenes/Broken.json", Probe(R"({"m_Settings": {"asset": "settings/Missing.json"}})")}},
     "settings/Missing.json", 0, "missing file"},
    {"path leaving the asset folder", {{"scenes/Broken.json", Probe(R"({"m_Settings": {"asset": "../secret.json"}})")}},
     "../secret.json", 0, "leaves the asset folder"},
    {"dot-dot inside the folder", {{"scenes/Broken.json", R"({"objects": [{"template": "templates/../scenes/Broken.json"}]})"}},
     "templates/../scenes/Broken.json", 0, "leaves the asset folder (..)"},
    {"absolute path", {{"scenes/Broken.json", R"({"objects": [{"template": "/etc/passwd"}]})"}}, "/etc/passwd", 0,
     "absolute path"},
    {"broken template",
     {{"scenes/Broken.json", R"({"objects": [{"template": "templates/Bad.json"}]})"},
      {"templates/Bad.json", "{\"name\": \"Bad\",\n \"components\": [{\"type\": \"TestProbe\", \"fields\": {\"m_Nope\": 1}}]}"}},
     "templates/Bad.json", 2, "unknown field \"m_Nope\""},
    {"template with own children",
     {{"scenes/Broken.json", R"({"objects": [{"template": "templates/Ok.json", "children": []}]})"},
      {"templates/Ok.json", "{}"}},
     "scenes/Broken.json", 1, "a copy of a template has no children of its own"},
    {"template cycle",
     {{"scenes/Broken.json", R"({"objects": [{"template": "templates/A.json"}]})"},
      {"templates/A.json", R"({"children": [{"template": "templates/B.json"}]})"},
      {"templates/B.json", R"({"children": [{"template": "templates/A.json"}]})"}},
     "templates/A.json", 0, "template cycle: templates/A.json → templates/B.json → templates/A.json"},
    {"broken asset",
     {{"scenes/Broken.json", Probe(R"({"m_Settings": {"asset": "settings/Bad.json"}})")},
      {"settings/Bad.json", "{\"type\": \"TestSettings\",\n \"fields\": {\"m_AimStyle\": 3.5}}"}},
     "settings/Bad.json", 2, "expected an enum name"},
    {"component used as an asset",
     {{"scenes/Broken.json", Probe(R"({"m_Settings": {"asset": "settings/Probe.json"}})")},
      {"settings/Probe.json", R"({"type": "TestProbe"})"}},
     "settings/Probe.json", 1, "\"TestProbe\" is not an asset type"},
    {"asset where an object is wanted",
     {{"scenes/Broken.json", Probe(R"({"m_Spawn": {"asset": "settings/Test.json"}})")}}, "scenes/Broken.json", 1,
     "the reference names a TestSettings where an object is wanted"},
};

// Only the parameter interface is added, as the fixture is already a googletest test and
// TestWithParam would bring in that base a second time.
class BrokenSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BrokenScene> {};

TEST_P(BrokenSceneTest, IsRefusedWholeWithAClearMessage) {
    // Written after SetUp, so the common asset and template are there for each row, and a row
    // could replace them by using the same path.
    for (const auto& [path, text] : GetParam().files) assets.Write(path, text);
    assets.Write("../secret.json", "{}");  // beside the asset folder, reachable only by escaping it
    DataErrors errors;
    auto roots = Load("scenes/Broken.json", errors);
    EXPECT_TRUE(roots.empty());
    ASSERT_FALSE(errors.empty());
    const engine::DataError* match = nullptr;
    // Takes the first error that contains the expected part, since one broken file may give
    // several. The pointer leads into errors, so the list must not change while it is in use.
    for (const auto& e : errors)
        if (!match && e.message.find(GetParam().messagePart) != std::string::npos) match = &e;
    ASSERT_NE(match, nullptr) << "no error says '" << GetParam().messagePart << "':\n" << Joined(errors);
    EXPECT_EQ(match->file, GetParam().errorFile) << match->ToString();
    // Rows with 0 are about files that could not be read or paths that were refused, where no line
    // is expected.
    if (GetParam().line) {
        EXPECT_EQ(match->line, GetParam().line) << match->ToString();
    }
    // Nothing of the scene is left and nothing was called.
    for (GameObject* root : world.RootObjects()) EXPECT_EQ(root->name, "[Templates]");
    // Refusing the scene must also be silent: an Awake in the log would mean that part of it had
    // been activated before the error was found.
    EXPECT_TRUE(LifecycleLog().empty());
}

// Test names may not contain the spaces and hyphens of the row names, so "dot-dot inside the
// folder" becomes dotdotinsidethefolder.
INSTANTIATE_TEST_SUITE_P(Table, BrokenSceneTest, ::testing::ValuesIn(kBrokenScenes), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

// A mistake in one object must not hide those in the next, so that an author can mend a file in
// one go.
TEST_F(SceneLoaderTest, ReportsEveryErrorOfAFileAtOnce) {
    DataErrors errors;
    LoadText(R"({"objects": [
        {"name": "A", "tag": "Nope"},
        {"name": "B", "components": [{"type": "Missing"}]},
        {"name": "C", "components": [{"type": "TestProbe", "fields": {"m_Count": true, "m_Other": {"ref": 4}}}]}
    ]})", errors);
    // One wrong tag, one unknown component type, one wrong value and one dangling reference. The
    // last two sit in the same component, so reading also goes on after a bad field.
    ASSERT_EQ(errors.size(), 4u) << Joined(errors);
    // The place is given as the name of the object followed by the JSON pointer in brackets, which
    // leads on to the exact key.
    EXPECT_EQ(errors[0].where, "A (/objects/0/tag)");
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[1].where, "B (/objects/1/components/0/type)");
    EXPECT_EQ(errors[2].where, "C (/objects/2/components/0/fields/m_Count)");
    // The reference to id 4, which no object has, is the last error in the list; its line is that
    // of the third object.
    EXPECT_EQ(errors[3].line, 4);
}

}  // namespace
