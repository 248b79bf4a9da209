// Props that take hits and break: the training dummy, a target that falls and one that stands, barrels (one that
// explodes, one that shatters into staves), a crate and a fence with their broken versions, and a small house
// whose door and tunnel blow open. Broken versions keep every piece an object of its own, where the original was,
// so that bodies on the pieces let them fall apart.
#include <algorithm>
#include <cmath>

#include "Paint.h"
#include "Props.h"

namespace modelgen {

namespace {

using namespace sdf;

constexpr float kPi = 3.14159265f;

Part BoxPart(Vector3 center, Vector3 size, int material) { return {Part::Shape::Box, center, size, material, {}}; }

ColorFunction Wood(Rgb color, std::uint32_t seed) { return Painter({color, color * 0.6f, color * 0.45f, 0.03f, 0.25f, seed}).function(); }
ColorFunction Burlap(std::uint32_t seed) { return Painter({{0.66f, 0.54f, 0.36f}, {0.45f, 0.35f, 0.22f}, {0.36f, 0.3f, 0.2f}, 0.02f, 0.2f, seed}).function(); }

Track T(const std::string& node, std::vector<Key> keys) { return Track{node, std::move(keys)}; }

// A state that plays once and goes back to "Idle".
ControllerStateSpec Returning(const std::string& name) { return {name, false, {{"Idle", {}, true, 1, 0.15f}}}; }

using NamedParts = std::vector<std::pair<std::string, Part>>;

// A prop of boards, whole: every board in one object below the root.
PropModel Whole(const std::string& name, const std::vector<MaterialSpec>& materials, const std::string& node, const NamedParts& boards) {
    PropModel out;
    out.model.name = name;
    out.model.materials = materials;
    out.model.nodes.emplace_back(name, "");
    NodeSpec body(node, name);
    for (const auto& [board, part] : boards) body.parts.push_back(part);
    out.model.nodes.push_back(std::move(body));
    return out;
}

// The same boards in pieces: each group an object of its own, placed where its boards were and centred on them.
PropModel InPieces(const std::string& name, const std::vector<MaterialSpec>& materials, std::vector<std::pair<std::string, std::vector<Part>>> groups) {
    PropModel out;
    out.model.name = name;
    out.model.materials = materials;
    out.model.nodes.emplace_back(name, "");
    for (auto& [group, parts] : groups) {
        Vector3 centre;
        for (const Part& part : parts) centre += part.center;
        centre = centre / static_cast<float>(parts.size());
        for (Part& part : parts) part.center -= centre;
        out.model.nodes.push_back({group, name, centre, {}, parts});
    }
    return out;
}

}  // namespace

// A sack dummy on a post: `Body` wobbles on the post's top, `Head` (the head zone's collider and renderer), `Arm.L`
// and `Arm.R` are pieces of their own that can be hidden. Hits play "HitA", "HitB" or "HitC".
PropModel TrainingDummy() {
    PropModel out = StartProp("TrainingDummy", {{"Burlap", 1, 1, 1, 0.0f, 0.95f}, {"PostWood", 1, 1, 1, 0.0f, 0.8f}}, true);
    ModelSpec& m = out.model;
    NodeSpec post("Post", "TrainingDummy");
    post.meshes.push_back(SolidMesh(Union({Cylinder({0, 0.45f, 0}, 0.045f, 0.45f, 0.01f), RoundedBox({0, 0.04f, 0}, {0.35f, 0.04f, 0.05f}, 0.01f),
                                           RoundedBox({0, 0.04f, 0}, {0.05f, 0.04f, 0.35f}, 0.01f)}),
                                    0.012f, 500, Wood({0.45f, 0.32f, 0.18f}, 601), 1));
    m.nodes.push_back(std::move(post));
    m.nodes.emplace_back("Body", "TrainingDummy", Vector3(0, 0.85f, 0));
    // The torso: a stuffed sack tied at the waist and chest over a sack for the hips, a red ring painted on its front.
    const Shape torso = Displace(SmoothUnion({Ellipsoid({0, 0.33f, 0}, {0.19f, 0.3f, 0.13f}), Capsule({-0.14f, 0.5f, 0}, {0.14f, 0.5f, 0}, 0.07f),
                                              Ellipsoid({0, 0.02f, 0}, {0.17f, 0.13f, 0.12f}),
                                              // stuffed legs hanging either side of the post
                                              Capsule({-0.09f, 0.0f, 0.01f}, {-0.11f, -0.4f, 0.03f}, 0.075f, 0.06f),
                                              Capsule({0.09f, 0.0f, 0.01f}, {0.11f, -0.4f, 0.03f}, 0.075f, 0.06f)},
                                             0.05f),
                                 0.006f, 0.05f, 602);
    Painter torsoPaint({{0.66f, 0.54f, 0.36f}, {0.45f, 0.35f, 0.22f}, {0.36f, 0.3f, 0.2f}, 0.02f, 0.2f, 603});
    torsoPaint.Add({Subtract(Cylinder({0, 0.35f, 0.12f}, 0.11f, 0.06f, 0, Quaternion::Euler(90, 0, 0)), Cylinder({0, 0.35f, 0.12f}, 0.07f, 0.07f, 0, Quaternion::Euler(90, 0, 0))),
                    {0.7f, 0.08f, 0.06f}, 0.004f, 0.3f});
    torsoPaint.Add({Cylinder({0, 0.35f, 0.12f}, 0.03f, 0.06f, 0, Quaternion::Euler(90, 0, 0)), {0.7f, 0.08f, 0.06f}, 0.004f, 0.3f});
    for (float y : {0.1f, 0.57f}) torsoPaint.Add({Subtract(Cylinder({0, y, 0}, 0.3f, 0.018f), Cylinder({0, y, 0}, 0.1f, 0.03f)), {0.3f, 0.22f, 0.12f}, 0.004f, 0.3f});
    NodeSpec torsoNode("Torso", "Body");
    torsoNode.meshes.push_back(SolidMesh(torso, 0.011f, 900, torsoPaint.function(), 0));
    m.nodes.push_back(std::move(torsoNode));
    // The head: a tied sack with stitched eyes.
    const Shape headShape = Displace(SmoothUnion(Ellipsoid({0, 0.12f, 0}, {0.11f, 0.12f, 0.1f}), Capsule({0, 0, 0}, {0, 0.05f, 0}, 0.05f), 0.03f), 0.004f, 0.04f, 604);
    Painter headPaint({{0.68f, 0.56f, 0.38f}, {0.46f, 0.36f, 0.22f}, {0.36f, 0.3f, 0.2f}, 0.02f, 0.2f, 605});
    for (float x : {-0.04f, 0.04f}) {
        headPaint.Add({Capsule({x - 0.015f, 0.145f, 0.1f}, {x + 0.015f, 0.115f, 0.1f}, 0.006f), {0.12f, 0.08f, 0.06f}, 0.002f, 0.1f});
        headPaint.Add({Capsule({x - 0.015f, 0.115f, 0.1f}, {x + 0.015f, 0.145f, 0.1f}, 0.006f), {0.12f, 0.08f, 0.06f}, 0.002f, 0.1f});
    }
    headPaint.Add({Capsule({-0.04f, 0.06f, 0.1f}, {0.04f, 0.06f, 0.1f}, 0.005f), {0.12f, 0.08f, 0.06f}, 0.002f, 0.1f});
    NodeSpec headNode("Head", "Body", {0, 0.61f, 0});
    headNode.meshes.push_back(SolidMesh(headShape, 0.006f, 700, headPaint.function(), 0));
    m.nodes.push_back(std::move(headNode));
    for (const char* side : {".L", ".R"}) {
        const float x = std::string(side) == ".L" ? -1.0f : 1.0f;
        NodeSpec arm(std::string("Arm") + side, "Body", {0.2f * x, 0.48f, 0});
        arm.meshes.push_back(SolidMesh(Displace(Capsule({0, 0, 0}, {0.3f * x, -0.06f, 0.02f}, 0.06f, 0.045f), 0.005f, 0.04f, x < 0 ? 606u : 607u), 0.008f, 400,
                                       Burlap(x < 0 ? 608u : 609u), 0, {1, 0, 0}));
        m.nodes.push_back(std::move(arm));
    }
    // Hits rock the body on its post and swing the arms.
    auto hit = [&](const char* name, Vector3 lean, float length) {
        m.clips.emplace_back(name, length, false,
                             std::vector<Track>{T("Body", {Key(0), Key(0.08f * length, {}, lean), Key(0.35f * length, {}, lean * -0.45f), Key(0.65f * length, {}, lean * 0.18f), Key(length)}),
                                                T("Arm.L", {Key(0), Key(0.15f * length, {}, {0, 0, -lean.z - 12}), Key(length)}),
                                                T("Arm.R", {Key(0), Key(0.15f * length, {}, {0, 0, -lean.z + 12}), Key(length)})});
    };
    m.clips.emplace_back("Idle", 2.0f, true, std::vector<Track>{T("Body", {Key(0), Key(1.0f, {}, {1, 0, 0.5f}), Key(2.0f)})});
    hit("HitA", {-18, 0, 0}, 0.9f);
    hit("HitB", {-8, 0, 16}, 0.9f);
    hit("HitC", {-6, 30, -10}, 1.0f);
    ControllerSpec controller;
    controller.defaultState = "Idle";
    controller.states = {{"Idle", true, {}}, Returning("HitA"), Returning("HitB"), Returning("HitC")};
    out.controller = controller;
    return out;
}

// A steel silhouette on a hinge at its foot: "Fall" knocks it flat backward and holds, "Rise" stands it again.
PropModel FallingTarget() {
    PropModel out = StartProp("FallingTarget", {{"TargetSteel", 1, 1, 1, 0.6f, 0.5f}}, true);
    ModelSpec& m = out.model;
    NodeSpec base("Base", "FallingTarget");
    base.meshes.push_back(SolidMesh(Union({RoundedBox({0, 0.04f, 0}, {0.3f, 0.04f, 0.15f}, 0.01f), Cylinder({0, 0.1f, 0.03f}, 0.02f, 0.26f, 0.004f, Quaternion::Euler(0, 0, 90))}),
                                    0.008f, 400, Painter({{0.25f, 0.26f, 0.27f}, {0.15f, 0.15f, 0.16f}, {0.4f, 0.25f, 0.15f}, 0.04f, 0.3f, 610}).function(), 0));
    m.nodes.push_back(std::move(base));
    m.nodes.emplace_back("Hinge", "Base", Vector3(0, 0.1f, 0.03f));
    // A head and shoulders cut from plate, white with a black ring on the chest and one on the head.
    const Shape plate = Union({RoundedBox({0, 0.42f, 0}, {0.22f, 0.32f, 0.012f}, 0.06f), Cylinder({0, 0.86f, 0}, 0.12f, 0.012f, 0.004f, Quaternion::Euler(90, 0, 0)),
                               RoundedBox({0, 0.74f, 0}, {0.06f, 0.06f, 0.012f}, 0.01f)});
    Painter paint({{0.88f, 0.88f, 0.85f}, {0.7f, 0.7f, 0.68f}, {0.5f, 0.4f, 0.3f}, 0.05f, 0.15f, 611});
    for (Vector3 centre : {Vector3(0, 0.45f, 0), Vector3(0, 0.86f, 0)}) {
        const float r = centre.y > 0.6f ? 0.07f : 0.12f;
        paint.Add({Subtract(Cylinder(centre, r, 0.05f, 0, Quaternion::Euler(90, 0, 0)), Cylinder(centre, r - 0.025f, 0.06f, 0, Quaternion::Euler(90, 0, 0))),
                   {0.06f, 0.06f, 0.06f}, 0.003f, 0.1f});
        paint.Add({Cylinder(centre, r * 0.3f, 0.05f, 0, Quaternion::Euler(90, 0, 0)), {0.75f, 0.08f, 0.05f}, 0.003f, 0.1f});
    }
    NodeSpec plateNode("Plate", "Hinge");
    plateNode.meshes.push_back(SolidMesh(plate, 0.008f, 2500, paint.function(), 0, {0, 0, 1}));
    m.nodes.push_back(std::move(plateNode));
    m.clips.emplace_back("Idle", 1.0f, true, std::vector<Track>{T("Hinge", {Key(0), Key(1)})});
    m.clips.emplace_back("Fall", 0.6f, false, std::vector<Track>{T("Hinge", {Key(0), Key(0.35f, {}, {-88, 0, 0}), Key(0.45f, {}, {-80, 0, 0}), Key(0.6f, {}, {-88, 0, 0})})});
    m.clips.emplace_back("Rise", 0.8f, false, std::vector<Track>{T("Hinge", {Key(0, {}, {-88, 0, 0}), Key(0.6f, {}, {6, 0, 0}), Key(0.8f)})});
    ControllerSpec controller;
    controller.defaultState = "Idle";
    controller.states = {{"Idle", true, {}}, {"Fall", false, {}}, Returning("Rise")};
    out.controller = controller;
    return out;
}

// A round straw board with painted rings on an easel, facing -z.
PropModel StaticTarget() {
    PropModel out = StartProp("StaticTarget", {{"TargetBoard", 1, 1, 1, 0.0f, 0.9f}, {"EaselWood", 1, 1, 1, 0.0f, 0.8f}}, false);
    ModelSpec& m = out.model;
    NodeSpec stand("Stand", "StaticTarget");
    stand.meshes.push_back(SolidMesh(Union({Capsule({-0.3f, 0, -0.1f}, {-0.12f, 1.5f, 0.05f}, 0.025f), Capsule({0.3f, 0, -0.1f}, {0.12f, 1.5f, 0.05f}, 0.025f),
                                            Capsule({0, 0, 0.45f}, {0, 1.4f, 0.08f}, 0.025f), RoundedBox({0, 0.55f, 0.02f}, {0.32f, 0.025f, 0.04f}, 0.01f)}),
                                     0.012f, 600, Wood({0.5f, 0.35f, 0.2f}, 620), 1));
    m.nodes.push_back(std::move(stand));
    Painter rings({{0.85f, 0.78f, 0.55f}, {0.7f, 0.62f, 0.4f}, {0.6f, 0.5f, 0.3f}, 0.02f, 0.2f, 621});
    const Quaternion facing = Quaternion::Euler(90, 0, 0);
    const Vector3 centre(0, 1.0f, -0.02f);
    for (int ring = 0; ring < 5; ++ring) {
        const float outer = 0.45f - 0.09f * static_cast<float>(ring);
        const Rgb color = ring % 2 == 0 ? Rgb{0.78f, 0.1f, 0.08f} : Rgb{0.93f, 0.92f, 0.88f};
        rings.Add({Cylinder(centre, outer, 0.06f, 0, facing), color, 0.003f, 0.15f});
    }
    NodeSpec board("Board", "StaticTarget");
    board.meshes.push_back(SolidMesh(Cylinder(centre, 0.47f, 0.035f, 0.012f, facing), 0.01f, 3000, rings.function(), 0, {0, 0, 1}, centre));
    m.nodes.push_back(std::move(board));
    return out;
}

// A red steel drum: ribs, a yellow warning band with a black flame, dents and rust.
PropModel ExplosiveBarrel() {
    PropModel out = StartProp("ExplosiveBarrel", {{"DrumPaint", 1, 1, 1, 0.6f, 0.45f}}, false);
    ModelSpec& m = out.model;
    std::vector<Shape> drum = {Cylinder({0, 0.44f, 0}, 0.29f, 0.44f, 0.02f)};
    for (float y : {0.3f, 0.58f}) drum.push_back(Cylinder({0, y, 0}, 0.3f, 0.012f, 0.006f));
    drum.push_back(Cylinder({0.12f, 0.885f, 0.08f}, 0.03f, 0.012f, 0.004f));  // the bung
    Shape shape = Union(drum);
    shape = Subtract(shape, Sphere({0.34f, 0.62f, 0.12f}, 0.08f));  // a dent
    Painter paint({{0.72f, 0.1f, 0.06f}, {0.48f, 0.06f, 0.04f}, {0.42f, 0.25f, 0.12f}, 0.05f, 0.3f, 630});
    paint.Add({Cylinder({0, 0.44f, 0}, 0.4f, 0.08f), {0.92f, 0.75f, 0.1f}, 0.004f, 0.2f});
    // A flame on the band, front and back.
    for (float z : {0.3f, -0.3f})
        paint.Add({Union({Ellipsoid({0, 0.43f, z}, {0.035f, 0.06f, 0.08f}), Ellipsoid({0.03f, 0.41f, z}, {0.02f, 0.035f, 0.08f}),
                          Ellipsoid({-0.03f, 0.4f, z}, {0.02f, 0.03f, 0.08f})}),
                   {0.08f, 0.06f, 0.05f}, 0.003f, 0.1f});
    NodeSpec body("Drum", "ExplosiveBarrel");
    body.meshes.push_back(SolidMesh(shape, 0.014f, 2400, paint.function(), 0));
    m.nodes.push_back(std::move(body));
    return out;
}

namespace {

// The wooden barrel's staves: the bulged shell between two angles, with its hoops, for the whole barrel and its
// broken pieces alike.
constexpr int kStaves = 6;
constexpr float kBarrelHeight = 0.9f;

Shape BarrelShell() {
    const float h = kBarrelHeight * 0.5f;
    const Shape outside = Intersect(Ellipsoid({0, h, 0}, {0.31f, h * 1.45f, 0.31f}), Cylinder({0, h, 0}, 0.4f, h));
    return Subtract(outside, Cylinder({0, h + 0.03f, 0}, 0.24f, h));
}

Shape Wedge(float from, float to) {
    // Between two half-planes through the axis.
    return Intersect(HalfSpace({}, {std::sin(from), 0, -std::cos(from)}), HalfSpace({}, {-std::sin(to), 0, std::cos(to)}));
}

ColorFunction Staves(std::uint32_t seed) {
    Painter paint({{0.55f, 0.36f, 0.19f}, {0.36f, 0.22f, 0.11f}, {0.3f, 0.2f, 0.1f}, 0.04f, 0.3f, seed});
    // The grooves between staves, and the iron hoops.
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) / 16 * 2 * kPi;
        paint.Add({Intersect(Wedge(a - 0.012f, a + 0.012f), Cylinder({0, kBarrelHeight * 0.5f, 0}, 0.5f, kBarrelHeight)), {0.24f, 0.14f, 0.07f}, 0.004f, 0.3f});
    }
    for (float y : {0.1f, 0.28f, 0.62f, 0.8f}) paint.Add({Subtract(Cylinder({0, y, 0}, 0.5f, 0.025f), Cylinder({0, y, 0}, 0.25f, 0.04f)), {0.2f, 0.2f, 0.21f}, 0.003f, 0.3f});
    return paint.function();
}

}  // namespace

PropModel Barrel() {
    PropModel out = StartProp("Barrel", {{"BarrelWood", 1, 1, 1, 0.0f, 0.75f}}, false);
    ModelSpec& m = out.model;
    // Whole, it is solid: a bulged body with its lid set a little into the top.
    const float h = kBarrelHeight * 0.5f;
    const Shape body = Subtract(Intersect(Ellipsoid({0, h, 0}, {0.31f, h * 1.45f, 0.31f}), Cylinder({0, h, 0}, 0.4f, h)),
                                Cylinder({0, kBarrelHeight, 0}, 0.19f, 0.02f));
    NodeSpec node("Staves", "Barrel");
    node.meshes.push_back(SolidMesh(body, 0.014f, 2400, Staves(640), 0));
    m.nodes.push_back(std::move(node));
    return out;
}

// The shattered barrel: its staves in groups and its lid, each an object where it was in the barrel.
PropModel BarrelBroken() {
    PropModel out = StartProp("BarrelBroken", {{"BarrelWood", 1, 1, 1, 0.0f, 0.75f}}, false);
    ModelSpec& m = out.model;
    for (int i = 0; i < kStaves; ++i) {
        const float from = static_cast<float>(i) / kStaves * 2 * kPi, to = static_cast<float>(i + 1) / kStaves * 2 * kPi;
        // Splintered: some staves broken off short.
        const float top = i % 2 == 0 ? kBarrelHeight : kBarrelHeight * (0.55f + 0.1f * static_cast<float>(i % 3));
        const Shape piece = Intersect(Intersect(BarrelShell(), Wedge(from + 0.02f, to - 0.02f)),
                                      Displace(HalfSpace({0, top, 0}, {0, 1, 0}), 0.03f, 0.03f, static_cast<std::uint32_t>(650 + i)));
        NodeSpec node("Stave" + std::to_string(i + 1), "BarrelBroken");
        node.meshes.push_back(SolidMesh(piece, 0.014f, 500, Staves(641), 0));
        m.nodes.push_back(std::move(node));
    }
    NodeSpec lid("Lid", "BarrelBroken");
    lid.meshes.push_back(SolidMesh(Cylinder({0, kBarrelHeight - 0.05f, 0}, 0.26f, 0.015f), 0.008f, 200, Staves(642), 0));
    m.nodes.push_back(std::move(lid));
    return out;
}

namespace {

// The crate's planks: four sides of three boards each, a lid and a floor of three, and the corner posts.
NamedParts CratePlanks() {
    NamedParts planks;
    const float s = 0.8f, t = 0.025f, gap = 0.008f;
    const float board = (s - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i) {
        const float y = t + board * 0.5f + static_cast<float>(i) * (board + gap) + 0.01f;
        planks.push_back({"Front" + std::to_string(i + 1), BoxPart({0, y, -s * 0.5f + t * 0.5f}, {s, board, t}, 0)});
        planks.push_back({"Back" + std::to_string(i + 1), BoxPart({0, y, s * 0.5f - t * 0.5f}, {s, board, t}, 0)});
        planks.push_back({"Left" + std::to_string(i + 1), BoxPart({-s * 0.5f + t * 0.5f, y, 0}, {t, board, s - 2 * t}, 0)});
        planks.push_back({"Right" + std::to_string(i + 1), BoxPart({s * 0.5f - t * 0.5f, y, 0}, {t, board, s - 2 * t}, 0)});
        const float z = -s * 0.5f + board * 0.5f + static_cast<float>(i) * (board + gap);
        planks.push_back({"Lid" + std::to_string(i + 1), BoxPart({0, s + t * 0.5f, z}, {s, t, board}, 0)});
        planks.push_back({"Floor" + std::to_string(i + 1), BoxPart({0, t * 0.5f, z}, {s, t, board}, 0)});
    }
    for (int c = 0; c < 4; ++c) {
        const float x = (c & 1) ? s * 0.5f - 0.045f : -s * 0.5f + 0.045f, z = (c & 2) ? s * 0.5f - 0.045f : -s * 0.5f + 0.045f;
        planks.push_back({"Post" + std::to_string(c + 1), BoxPart({x, s * 0.5f, z}, {0.05f, s - 0.02f, 0.05f}, 1)});
    }
    return planks;
}

const std::vector<MaterialSpec> kCrateWood = {{"CrateWood", 0.58f, 0.42f, 0.24f, 0.0f, 0.8f}, {"CrateDark", 0.38f, 0.26f, 0.14f, 0.0f, 0.85f}};

}  // namespace

PropModel Crate() { return Whole("Crate", kCrateWood, "Planks", CratePlanks()); }

// The crate burst into its sides, lid and floor: each group of planks one object (named like its planks, without
// their numbers), placed where it was, the lid in two, the posts apart.
PropModel CrateBroken() {
    std::vector<std::pair<std::string, std::vector<Part>>> groups;
    for (const auto& [name, part] : CratePlanks()) {
        std::string group = name.substr(0, name.find_first_of("0123456789"));
        if (group == "Lid") group = name == "Lid1" ? "LidA" : "LidB";
        if (group == "Post") group = name;
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (found == groups.end()) found = groups.insert(groups.end(), {group, {}});
        found->second.push_back(part);
    }
    return InPieces("CrateBroken", kCrateWood, std::move(groups));
}

namespace {

// A weathered picket fence, 2 m long along x: two posts, two rails, eight pickets.
NamedParts FenceBoards() {
    NamedParts boards;
    boards.push_back({"PostLeft", BoxPart({-1.0f, 0.6f, 0}, {0.1f, 1.2f, 0.1f}, 1)});
    boards.push_back({"PostRight", BoxPart({1.0f, 0.6f, 0}, {0.1f, 1.2f, 0.1f}, 1)});
    boards.push_back({"RailLow", BoxPart({0, 0.3f, 0.07f}, {2.1f, 0.08f, 0.04f}, 1)});
    boards.push_back({"RailHigh", BoxPart({0, 0.85f, 0.07f}, {2.1f, 0.08f, 0.04f}, 1)});
    for (int i = 0; i < 8; ++i) {
        const float x = -0.8f + static_cast<float>(i) * (1.6f / 7);
        const float h = 1.05f + 0.04f * static_cast<float>((i * 5) % 3);
        boards.push_back({"Picket" + std::to_string(i + 1), BoxPart({x, h * 0.5f + 0.04f, 0.105f}, {0.11f, h, 0.025f}, 0)});
    }
    return boards;
}

const std::vector<MaterialSpec> kFenceWood = {{"FenceWood", 0.62f, 0.58f, 0.5f, 0.0f, 0.85f}, {"FencePost", 0.4f, 0.33f, 0.24f, 0.0f, 0.85f}};

}  // namespace

PropModel Fence() { return Whole("Fence", kFenceWood, "Boards", FenceBoards()); }

// The fence knocked apart: every post, rail and picket an object of its own where it stood.
PropModel FenceBroken() {
    std::vector<std::pair<std::string, std::vector<Part>>> groups;
    for (const auto& [name, part] : FenceBoards()) groups.push_back({name, {part}});
    return InPieces("FenceBroken", kFenceWood, std::move(groups));
}

// A small plank house: walls, a roof, a door on its hinge ("doorExp" blows it off), a boarded window whose
// boards burst ("woodExp"), and a tunnel mouth beside it whose beams collapse while `TunnelCamera` (a mount for a
// camera) shakes and dips ("tunnelCam").
PropModel SmallHouse() {
    PropModel out = StartProp("SmallHouse", {{"HouseWood", 0.5f, 0.38f, 0.25f, 0.0f, 0.85f}, {"HouseRoof", 0.3f, 0.24f, 0.2f, 0.0f, 0.9f}, {"Stone", 0.45f, 0.44f, 0.42f, 0.0f, 0.9f},
                                              {"DoorWood", 0.42f, 0.24f, 0.14f, 0.0f, 0.8f}},
                               true);
    ModelSpec& m = out.model;
    const float w = 4, d = 3, h = 2.6f, t = 0.12f;
    // Walls with a door in the front (−z) and a window in the right wall.
    m.nodes.push_back({"Walls", "SmallHouse", {}, {},
                       {BoxPart({-1.25f, h * 0.5f, -d * 0.5f}, {1.5f, h, t}, 0), BoxPart({1.25f, h * 0.5f, -d * 0.5f}, {1.5f, h, t}, 0),
                        BoxPart({0, h - 0.25f, -d * 0.5f}, {1.0f, 0.5f, t}, 0), BoxPart({0, h * 0.5f, d * 0.5f}, {w, h, t}, 0),
                        BoxPart({-w * 0.5f, h * 0.5f, 0}, {t, h, d}, 0), BoxPart({w * 0.5f, 0.45f, 0}, {t, 0.9f, d}, 0),
                        BoxPart({w * 0.5f, h - 0.4f, 0}, {t, 0.8f, d}, 0), BoxPart({w * 0.5f, 1.35f, -0.95f}, {t, 0.9f, 1.1f}, 0),
                        BoxPart({w * 0.5f, 1.35f, 0.95f}, {t, 0.9f, 1.1f}, 0), BoxPart({0, 0.05f, 0}, {w, 0.1f, d}, 2)}});
    m.nodes.push_back({"RoofLeft", "SmallHouse", {-1.05f, h + 0.5f, 0}, {0, 0, 28}, {BoxPart({}, {2.4f, 0.1f, d + 0.5f}, 1)}});
    m.nodes.push_back({"RoofRight", "SmallHouse", {1.05f, h + 0.5f, 0}, {0, 0, -28}, {BoxPart({}, {2.4f, 0.1f, d + 0.5f}, 1)}});
    // The door turns on its left edge.
    m.nodes.push_back({"DoorHinge", "SmallHouse", {-0.5f, 0, -d * 0.5f}});
    m.nodes.push_back({"Door", "DoorHinge", {0.5f, 1.0f, -0.02f}, {}, {BoxPart({}, {0.98f, 2.0f, 0.06f}, 3), BoxPart({0.38f, 0, -0.04f}, {0.06f, 0.06f, 0.04f}, 2)}});
    // Boards across the window, each its own object.
    for (int i = 0; i < 3; ++i)
        m.nodes.push_back({"Board" + std::to_string(i + 1), "SmallHouse", {w * 0.5f + 0.08f, 1.05f + 0.3f * static_cast<float>(i), 0}, {static_cast<float>(i - 1) * 12, 0, 0},
                           {BoxPart({}, {0.04f, 0.14f, 1.0f}, 3)}});
    // The tunnel mouth to the house's left: stone jambs and lintel, timber props inside.
    m.nodes.push_back({"Tunnel", "SmallHouse", {-3.6f, 0, -0.5f}, {}, {BoxPart({-0.8f, 1.0f, 0}, {0.4f, 2.0f, 0.6f}, 2), BoxPart({0.8f, 1.0f, 0}, {0.4f, 2.0f, 0.6f}, 2),
                                                                       BoxPart({0, 2.2f, 0}, {2.0f, 0.4f, 0.6f}, 2), BoxPart({0, 0.02f, 1.0f}, {1.2f, 0.04f, 2.0f}, 2)}});
    for (int i = 0; i < 2; ++i)
        m.nodes.push_back({"TunnelBeam" + std::to_string(i + 1), "Tunnel", {0, 1.9f, 0.5f + 0.8f * static_cast<float>(i)}, {},
                           {BoxPart({}, {1.3f, 0.14f, 0.14f}, 3), BoxPart({-0.58f, -0.95f, 0}, {0.14f, 1.8f, 0.14f}, 3), BoxPart({0.58f, -0.95f, 0}, {0.14f, 1.8f, 0.14f}, 3)}});
    m.nodes.push_back({"TunnelCamera", "Tunnel", {0, 1.6f, -2.5f}});

    m.clips.emplace_back("Idle", 1.0f, true, std::vector<Track>{T("DoorHinge", {Key(0), Key(1)})});
    // Blown off: the door swings out, tears free and tumbles to the ground in front.
    m.clips.emplace_back("doorExp", 1.4f, false,
                         std::vector<Track>{T("DoorHinge", {Key(0), Key(0.12f, {0, 0.2f, -0.5f}, {-30, 70, 0}), Key(0.5f, {0.4f, 0.6f, -1.8f}, {-110, 120, 20}),
                                                            Key(0.8f, {0.6f, 0.0f, -2.6f}, {-90, 150, 0}), Key(1.0f, {0.6f, 0.1f, -2.8f}, {-80, 155, 0}),
                                                            Key(1.4f, {0.6f, 0.03f, -2.9f}, {-90, 155, 0})})});
    // The boards burst from the window.
    std::vector<Track> boards;
    for (int i = 0; i < 3; ++i) {
        const float spin = static_cast<float>(i - 1) * 120;
        boards.push_back(T("Board" + std::to_string(i + 1), {Key(0), Key(0.3f, {0.8f, 0.3f - 0.2f * static_cast<float>(i), static_cast<float>(i - 1) * 0.4f}, {spin, 40, 90}),
                                                             Key(0.7f, {1.4f, -0.9f - 0.3f * static_cast<float>(i), static_cast<float>(i - 1) * 0.7f}, {spin * 2, 80, 90}),
                                                             Key(1.0f, {1.5f, -1.0f - 0.3f * static_cast<float>(i), static_cast<float>(i - 1) * 0.7f}, {spin * 2, 90, 90})}));
    }
    m.clips.emplace_back("woodExp", 1.0f, false, boards);
    // The tunnel caves in: the beams buckle and drop, the camera mount shakes and dips toward the mouth.
    std::vector<Track> tunnel = {T("TunnelBeam1", {Key(0), Key(0.3f, {0, -0.1f, 0}, {8, 0, 6}), Key(0.7f, {0.1f, -0.9f, 0.2f}, {30, 10, 40}), Key(1.2f, {0.1f, -1.7f, 0.3f}, {80, 10, 85}), Key(2.0f, {0.1f, -1.75f, 0.3f}, {85, 10, 88})}),
                                 T("TunnelBeam2", {Key(0), Key(0.5f), Key(0.9f, {-0.1f, -0.8f, 0.1f}, {-25, 0, -35}), Key(1.4f, {-0.1f, -1.7f, 0.2f}, {-80, 0, -88}), Key(2.0f, {-0.1f, -1.75f, 0.2f}, {-85, 0, -90})})};
    std::vector<Key> shake;
    for (int k = 0; k <= 20; ++k) {
        const float time = static_cast<float>(k) / 10.0f;
        const float amount = 0.05f * std::max(0.0f, 1.0f - time / 2.0f);
        shake.emplace_back(time, Vector3(amount * std::sin(37.0f * time), amount * std::sin(53.0f * time) - 0.3f * std::min(time, 1.0f), 0.4f * std::min(time, 1.0f)),
                           Vector3(10 * amount * std::sin(41.0f * time), 0, 20 * amount * std::sin(29.0f * time)));
    }
    tunnel.push_back(T("TunnelCamera", std::move(shake)));
    m.clips.emplace_back("tunnelCam", 2.0f, false, tunnel);
    ControllerSpec controller;
    controller.defaultState = "Idle";
    controller.states = {{"Idle", true, {}}, {"doorExp", false, {}}, {"woodExp", false, {}}, {"tunnelCam", false, {}}};
    out.controller = controller;
    return out;
}

}  // namespace modelgen
