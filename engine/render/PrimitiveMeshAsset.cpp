/*
 * Registers the shape as the asset's one reflected field, with a load check that builds the
 * geometry from it after reading and keeps the asset's name.
 */
#include "engine/render/PrimitiveMeshAsset.h"

#include "engine/core/Reflection.h"
#include "engine/data/Data.h"

TARROW_REFLECT(engine::PrimitiveMesh, engine::Object, [](auto& c) { TARROW_FIELD(shape); });

namespace {
const bool kPrimitiveMeshBuilt = engine::RegisterAssetLoadCheck<engine::PrimitiveMesh>(
    [](engine::PrimitiveMesh& mesh, engine::AssetCheck&) {
        const std::string name = mesh.name;  // the file's name, which filling would replace
        engine::FillPrimitiveMesh(mesh, mesh.shape);
        mesh.name = name;
    });
}  // namespace
