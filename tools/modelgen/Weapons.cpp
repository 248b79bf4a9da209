// The enemies' weapons: the ranged undead's rifle (its `ak` object turns toward the player) and the turret (base,
// a head that turns, a gun that tilts, two barrels with their muzzles and the laser's origin).
#include <cmath>

#include "Paint.h"
#include "Props.h"

namespace modelgen {

namespace {

using namespace sdf;

Part BoxPart(Vector3 center, Vector3 size, int material) { return {Part::Shape::Box, center, size, material, {}}; }
Part Tube(Vector3 center, float diameter, float length, int material) {
    return {Part::Shape::Cylinder, center, {diameter, diameter, length}, material, {}};
}

// Painted metal: a base colour mottled with wear and rust, edges (where the field bends) worn brighter.
ColorFunction Metal(Rgb paint, Rgb rust, std::uint32_t seed, float wear = 0.3f) {
    return Painter({paint, paint * 0.75f, rust, 0.05f, wear, seed}).function();
}

}  // namespace

// A battered assault rifle, gripped at the origin, its barrel along +z. `ak` is the pivot the enemy turns toward
// the player; `Muzzle` is where its muzzle flash plays.
PropModel EnemyRifle() {
    PropModel out;
    ModelSpec& m = out.model;
    m.name = "EnemyRifle";
    m.materials = {{"RustedSteel", 0.3f, 0.29f, 0.27f, 0.7f, 0.5f}, {"Wood", 0.42f, 0.24f, 0.12f, 0.0f, 0.75f}, {"Rust", 0.45f, 0.22f, 0.1f, 0.3f, 0.8f}};
    m.nodes = {
        {"EnemyRifle", ""},
        {"ak", "EnemyRifle"},
        {"Body", "ak", {}, {}, {BoxPart({0, 0.03f, 0.08f}, {0.045f, 0.07f, 0.26f}, 0),      // receiver
                               BoxPart({0, 0.068f, 0.06f}, {0.04f, 0.012f, 0.2f}, 2),       // dust cover
                               Tube({0, 0.045f, 0.4f}, 0.018f, 0.36f, 0),               // barrel
                               Tube({0, 0.07f, 0.32f}, 0.014f, 0.16f, 0),               // gas tube
                               BoxPart({0, 0.045f, 0.3f}, {0.05f, 0.05f, 0.14f}, 1),        // handguard
                               BoxPart({0, 0.085f, 0.54f}, {0.008f, 0.03f, 0.01f}, 0),     // front sight
                               BoxPart({0, -0.04f, -0.01f}, {0.035f, 0.09f, 0.04f}, 1),     // grip
                               BoxPart({0, 0.01f, -0.17f}, {0.04f, 0.07f, 0.24f}, 1),       // stock
                               BoxPart({0, -0.02f, -0.27f}, {0.04f, 0.09f, 0.04f}, 1),      // butt
                               BoxPart({0, -0.005f, 0.04f}, {0.012f, 0.02f, 0.05f}, 0)}},   // trigger guard
        {"Magazine", "Body", {0, -0.02f, 0.13f}, {-18, 0, 0}, {BoxPart({0, -0.05f, 0}, {0.03f, 0.11f, 0.05f}, 2),
                                                               BoxPart({0, -0.12f, 0.02f}, {0.03f, 0.06f, 0.05f}, 2)}},
        {"Muzzle", "ak", {0, 0.045f, 0.59f}},
    };
    return out;
}

// A sentry gun on a tripod: `Base` stands, `Head` turns about y, `Gun` tilts (the aim point for a turret's
// rotation), `Barrel.L` and `Barrel.R` recoil, `Muzzle.L`, `Muzzle.R` are where the bullets' particles leave and
// `LaserPoint` is the laser's origin, looking along the gun. Each moving part is its own object, so that bodies
// on them can let the turret fall apart.
PropModel Turret() {
    PropModel out = StartProp("Turret", {{"TurretPaint", 1, 1, 1, 0.5f, 0.45f}, {"TurretSteel", 0.32f, 0.33f, 0.35f, 0.9f, 0.3f}, {"Sensor", 1.0f, 0.12f, 0.08f, 0.0f, 0.1f}}, true);
    ModelSpec& m = out.model;
    const Rgb olive{0.34f, 0.38f, 0.26f}, rust{0.42f, 0.27f, 0.16f}, dark{0.16f, 0.17f, 0.16f};

    // The tripod and its column.
    // (A control box on the column, cables into it.)
    std::vector<Shape> base = {Cylinder({0, 0.55f, 0}, 0.08f, 0.33f, 0.01f), Cylinder({0, 0.89f, 0}, 0.14f, 0.025f, 0.008f),
                               Cylinder({0, 0.25f, 0}, 0.11f, 0.05f, 0.015f), RoundedBox({0, 0.62f, -0.07f}, {0.15f, 0.14f, 0.1f}, 0.015f),
                               Capsule({0.08f, 0.52f, -0.12f}, {0.2f, 0.1f, -0.3f}, 0.012f)};
    for (int leg = 0; leg < 3; ++leg) {
        const float a = static_cast<float>(leg) * 2.0944f + 0.5236f;
        const Vector3 foot(std::cos(a) * 0.55f, 0.03f, std::sin(a) * 0.55f);
        base.push_back(Capsule({0, 0.3f, 0}, foot, 0.035f, 0.028f));
        base.push_back(RoundedBox(foot, {0.06f, 0.02f, 0.06f}, 0.01f));
    }
    NodeSpec baseNode("Base", "Turret");
    baseNode.meshes.push_back(SolidMesh(Union(base), 0.011f, 1200, Metal(olive * 0.8f, rust, 501), 0));
    m.nodes.push_back(std::move(baseNode));

    // The head: a drum that turns on the column, armour plates on its sides, an ammunition box on its left.
    NodeSpec head("Head", "Base", {0, 0.92f, 0});
    const Shape drum = Union({Cylinder({0, 0.06f, 0}, 0.2f, 0.06f, 0.015f), RoundedBox({-0.21f, 0.16f, 0}, {0.025f, 0.12f, 0.16f}, 0.012f),
                              RoundedBox({0.21f, 0.16f, 0}, {0.025f, 0.12f, 0.16f}, 0.012f), RoundedBox({-0.3f, 0.15f, -0.02f}, {0.06f, 0.08f, 0.12f}, 0.01f)});
    head.meshes.push_back(SolidMesh(drum, 0.009f, 1200, Metal(olive, rust, 502), 0));
    m.nodes.push_back(std::move(head));

    // The gun: a housing with the sensor's red eye, and two barrels.
    NodeSpec gun("Gun", "Head", {0, 0.17f, 0});
    gun.meshes.push_back(SolidMesh(Subtract(RoundedBox({0, 0, 0.05f}, {0.15f, 0.09f, 0.22f}, 0.03f), Cylinder({0, 0.035f, 0.27f}, 0.035f, 0.03f, 0, Quaternion::Euler(90, 0, 0))),
                                   0.008f, 1200, Metal(olive, rust, 503), 0));
    gun.meshes.push_back(SolidMesh(Sphere({0, 0.035f, 0.245f}, 0.03f), 0.004f, 200, Painter({{1, 0.15f, 0.1f}, {0.8f, 0.05f, 0.05f}, {1, 0.3f, 0.2f}, 0.02f, 0.1f, 504}).function(), 2));
    m.nodes.push_back(std::move(gun));
    for (const char* side : {".L", ".R"}) {
        const float x = std::string(side) == ".L" ? -0.085f : 0.085f;
        NodeSpec barrel(std::string("Barrel") + side, "Gun", {x, -0.025f, 0.27f});
        const Shape tube = Union({Cylinder({0, 0, 0.25f}, 0.025f, 0.25f, 0.004f, Quaternion::Euler(90, 0, 0)),
                                  Cylinder({0, 0, 0.47f}, 0.034f, 0.04f, 0.006f, Quaternion::Euler(90, 0, 0)),    // flash hider
                                  Cylinder({0, 0, 0.06f}, 0.038f, 0.05f, 0.006f, Quaternion::Euler(90, 0, 0))});  // breech
        barrel.meshes.push_back(SolidMesh(Subtract(tube, Cylinder({0, 0, 0.5f}, 0.012f, 0.05f, 0, Quaternion::Euler(90, 0, 0))), 0.005f, 500,
                                          Metal(dark, rust * 0.6f, 505, 0.15f), 1, {0, 0, 1}));
        m.nodes.push_back(std::move(barrel));
        m.nodes.emplace_back(std::string("Muzzle") + side, std::string("Barrel") + side, Vector3(0, 0, 0.52f));
    }
    m.nodes.emplace_back("LaserPoint", "Gun", Vector3(0, 0.035f, 0.28f));

    // Clips: the barrels kick back in turn; a reload tips the gun's ammunition box open and shut.
    auto t = [](const std::string& node, std::vector<Key> keys) { return Track{node, std::move(keys)}; };
    m.clips.emplace_back("Idle", 1.0f, true, std::vector<Track>{t("Barrel.L", {Key(0), Key(1)})});
    m.clips.emplace_back("Fire", 0.1f, false, std::vector<Track>{t("Barrel.L", {Key(0), Key(0.02f, {0, 0, -0.05f}), Key(0.1f)}),
                                                                 t("Barrel.R", {Key(0), Key(0.05f), Key(0.07f, {0, 0, -0.05f}), Key(0.1f)})});
    m.clips.emplace_back("Reload", 2.0f, false, std::vector<Track>{t("Barrel.L", {Key(0), Key(0.3f, {0, 0, -0.08f}), Key(1.7f, {0, 0, -0.08f}), Key(2.0f)}),
                                                                   t("Barrel.R", {Key(0), Key(0.3f, {0, 0, -0.08f}), Key(1.7f, {0, 0, -0.08f}), Key(2.0f)})});
    ControllerSpec controller;
    controller.defaultState = "Idle";
    controller.states = {{"Idle", true, {}},
                         {"Fire", false, {{"Idle", {}, true, 1, 0.02f}}},
                         {"Reload", false, {{"Idle", {}, true, 1, 0.1f}}}};
    out.controller = controller;
    return out;
}

}  // namespace modelgen
