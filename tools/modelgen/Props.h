// The enemies' gear and the level's props, each a model with the names the game looks up in it (docs/content.md):
// gore for the simple pool, the ranged enemies' rifle and projectile, the turret, the training dummy, targets,
// barrels, a crate, a fence and a small house that blows open. A model with clips comes with its controller.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ControllerWriter.h"
#include "ModelWriter.h"
#include "Organic.h"
#include "Sdf.h"

namespace modelgen {

struct PropModel {
    ModelSpec model;
    std::optional<ControllerSpec> controller;
};

// Every prop, in the order they are written.
std::vector<PropModel> MakeProps();

// A prop's model begun: its name, materials and root object, and with `animated` its controller's path.
PropModel StartProp(const std::string& name, std::vector<MaterialSpec> materials, bool animated);

// A solid (not skinned) organic mesh in its node's space.
MeshData SolidMesh(const sdf::Shape& shape, float cellSize, std::size_t budget, const ColorFunction& color, int material,
                   Vector3 uvAxis = {0, 1, 0}, Vector3 uvCenter = {});

// The pieces of gore and the projectile (Gore.cpp), the weapons (Weapons.cpp), the props that break (Breakables.cpp).
PropModel GoreChunks();
PropModel EnemyProjectile();
PropModel EnemyRifle();
PropModel Turret();
PropModel TrainingDummy();
PropModel FallingTarget();
PropModel StaticTarget();
PropModel ExplosiveBarrel();
PropModel Barrel();
PropModel BarrelBroken();
PropModel Crate();
PropModel CrateBroken();
PropModel Fence();
PropModel FenceBroken();
PropModel SmallHouse();

}  // namespace modelgen
