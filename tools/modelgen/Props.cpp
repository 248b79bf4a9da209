/*
 * Holds the steps the props share and builds the whole set, one task per prop.
 */
#include "Props.h"

#include <future>

namespace modelgen {

PropModel StartProp(const std::string& name, std::vector<MaterialSpec> materials, bool animated) {
    PropModel out;
    out.model.name = name;
    // Only the path is set here; the controller itself stays empty for the caller to fill.
    if (animated) out.model.controller = "controllers/" + name + ".json";
    out.model.materials = std::move(materials);
    out.model.nodes.emplace_back(name, "");
    return out;
}

MeshData SolidMesh(const sdf::Shape& shape, float cellSize, std::size_t budget, const ColorFunction& color, int material, Vector3 uvAxis,
                   Vector3 uvCenter) {
    OrganicOptions options;
    options.cellSize = cellSize;
    options.triangleBudget = budget;
    options.color = color;
    options.material = material;
    options.uvAxis = uvAxis;
    options.uvCenter = uvCenter;
    // Only the mesh of the organic result is kept.
    return MakeOrganic(shape, options).mesh;
}

std::vector<PropModel> MakeProps() {
    // Made side by side, each alone, so the bytes do not change.
    std::vector<std::future<PropModel>> making;
    // The list fixes the output order. With launch::async each maker runs on its own thread, so
    // makers must not share changing state.
    for (PropModel (*make)() : {GoreChunks, EnemyProjectile, EnemyRifle, Turret, TrainingDummy, FallingTarget, StaticTarget, ExplosiveBarrel,
                                Barrel, BarrelBroken, Crate, CrateBroken, Fence, FenceBroken, SmallHouse})
        making.push_back(std::async(std::launch::async, make));
    std::vector<PropModel> props;
    // Waits in list order, whichever finishes first; an exception thrown in a maker comes out
    // here.
    for (auto& made : making) props.push_back(made.get());
    return props;
}

}  // namespace modelgen
