/*
 * Checks how materials keep named values, how they are read from JSON files and how renderers
 * share or copy them. The first test works on a bare Material, with no World. The loading test
 * writes files into a temporary asset folder and reads them back, first a good one and then four
 * broken ones. The renderer test gives two renderers one material and changes it through one of
 * them, to see that the other keeps its values.
 */
#include <gtest/gtest.h>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/core/Core.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Data.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;

TEST(Material, NamedPropertiesAndTheirDefaults) {
    Material material("Dissolve", "Custom/Dissolve");
    EXPECT_EQ(material.name, "Dissolve");
    EXPECT_EQ(material.shader, "Custom/Dissolve");
    EXPECT_FALSE(material.HasProperty("_DissolveAmount"));
    EXPECT_FLOAT_EQ(material.GetFloat("_DissolveAmount"), 0.0f);  // never set: zero, not a failure
    material.SetFloat("_DissolveAmount", 0.4f);
    // The main colour is stored as an ordinary named property: it is read back below as "_Color".
    material.SetMainColor(Color(1, 0, 0, 1));
    material.SetMainTexture("zombie_diffuse");
    EXPECT_TRUE(material.HasProperty("_DissolveAmount"));
    EXPECT_FLOAT_EQ(material.GetFloat("_DissolveAmount"), 0.4f);
    EXPECT_EQ(material.GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(material.mainTexture(), "zombie_diffuse");
    // The copy is changed first and the original read afterwards, so tables shared between the two
    // would show 1.0 here instead of 0.4.
    auto copy = Material::CopyOf(material);
    copy->SetFloat("_DissolveAmount", 1.0f);
    EXPECT_FLOAT_EQ(material.GetFloat("_DissolveAmount"), 0.4f);  // copies are independent
    EXPECT_EQ(copy->mainTexture(), "zombie_diffuse");
}

// A material file: its property tables are JSON objects from property name to value.
TEST(Material, LoadsFromANamedAssetFileAndRefusesBadProperties) {
    tarrow_test::TempDir dir;
    tarrow_test::AssetFolder assets{dir / "assets"};
    World world;
    assets.Write("materials/Mark.json", R"({"type": "Material", "fields": {"shader": "Decal",
        "floats": {"_Glossiness": 0.25}, "colors": {"_Color": [1, 0.5, 0, 1]}, "textures": {"_MainTex": "decals/mark"}}})");
    auto* mark = Assets::Load<Material>("materials/Mark");
    ASSERT_NE(mark, nullptr);
    // The JSON gives no name, so "Mark" has to come from the file's path.
    EXPECT_EQ(mark->name, "Mark");
    EXPECT_EQ(mark->shader, "Decal");
    EXPECT_FLOAT_EQ(mark->GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(mark->color(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(mark->mainTexture(), "decals/mark");
    // One entry in each table, 1 + 1 + 1: a default added on loading, or a value filed in two
    // tables, would raise the sum.
    EXPECT_EQ(mark->floats().size() + mark->colors().size() + mark->textures().size(), 3u);

    // The first three faults lie in one value, so the message names the property; in the last the
    // table itself is an array, and the message stops at the table's name.
    const std::pair<const char*, const char*> cases[] = {
        {R"("floats": {"_Glossiness": "shiny"})", "Material.floats: \"_Glossiness\": "},
        {R"("colors": {"_Color": [1, 1]})", "Material.colors: \"_Color\": "},
        {R"("textures": {"_MainTex": 3})", "Material.textures: \"_MainTex\": "},
        {R"("textures": ["decals/mark"])", "Material.textures: "},
    };
    for (const auto& [fields, error] : cases) {
        SCOPED_TRACE(fields);
        // Each round overwrites the same path, so a result remembered from an earlier case would
        // fail the message check.
        assets.Write("materials/Bad.json", std::string(R"({"type": "Material", "fields": {)") + fields + "}}");
        DataErrors errors;
        EXPECT_EQ(world.GetSubsystem<AssetStore>().LoadAsset("materials/Bad.json", errors), nullptr);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].ToString().find(error), std::string::npos) << errors[0].ToString();
    }
}

TEST(Renderer, OwnMaterialsAreCopiesSharedOnesAreNot) {
    World world;
    auto shared = std::make_shared<Material>("Skin");
    shared->SetFloat("_DissolveAmount", 0);
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B");
    auto* first = a->AddComponent<MeshRenderer>();
    auto* second = b->AddComponent<MeshRenderer>();
    first->SetSharedMaterial(shared.get());
    second->SetSharedMaterial(shared.get());
    EXPECT_TRUE(first->castShadows);
    // The first call to material() makes the copy and puts it in this renderer's place for the
    // shared one, so sharedMaterial() returns the copy from then on.
    Material* own = first->material();
    ASSERT_NE(own, shared.get());
    EXPECT_EQ(own->name, "Skin (Instance)");
    own->SetFloat("_DissolveAmount", 0.7f);
    EXPECT_FLOAT_EQ(second->sharedMaterial()->GetFloat("_DissolveAmount"), 0.0f);
    EXPECT_EQ(first->material(), own);  // made once
    EXPECT_EQ(first->sharedMaterial(), own);
    // With no material set there is nothing to copy: the answer is null, not a new instance.
    Renderer* none = world.CreateGameObject("C")->AddComponent<MeshRenderer>();
    EXPECT_EQ(none->material(), nullptr);
    EXPECT_TRUE(none->materials().empty());
}

}  // namespace
