#include <gtest/gtest.h>

#include "engine/core/Core.h"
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
    material.SetMainColor(Color(1, 0, 0, 1));
    material.SetMainTexture("zombie_diffuse");
    EXPECT_TRUE(material.HasProperty("_DissolveAmount"));
    EXPECT_FLOAT_EQ(material.GetFloat("_DissolveAmount"), 0.4f);
    EXPECT_EQ(material.GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(material.mainTexture(), "zombie_diffuse");
    auto copy = Material::CopyOf(material);
    copy->SetFloat("_DissolveAmount", 1.0f);
    EXPECT_FLOAT_EQ(material.GetFloat("_DissolveAmount"), 0.4f);  // copies are independent
    EXPECT_EQ(copy->mainTexture(), "zombie_diffuse");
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
    Material* own = first->material();
    ASSERT_NE(own, shared.get());
    EXPECT_EQ(own->name, "Skin (Instance)");
    own->SetFloat("_DissolveAmount", 0.7f);
    EXPECT_FLOAT_EQ(second->sharedMaterial()->GetFloat("_DissolveAmount"), 0.0f);
    EXPECT_EQ(first->material(), own);  // made once
    EXPECT_EQ(first->sharedMaterial(), own);
    Renderer* none = world.CreateGameObject("C")->AddComponent<MeshRenderer>();
    EXPECT_EQ(none->material(), nullptr);
    EXPECT_TRUE(none->materials().empty());
}

}  // namespace
