// The build check warns about objects that load but that the engine cannot place or simulate well: far
// outside any sane world, or a collider or body of zero or endless scale. Each warning names the file, the
// object's path and its entry; none of them is an error.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/DataTestTypes.h"
#include "data/TempDir.h"
#include "engine/scene/Scene.h"

namespace {

using tarrow_test::AssetFolder;
using tarrow_test::TempDir;

// One small build and what its validation must say about it.
struct PlacementCase {
    const char* name;
    // Pairs of a path below the asset folder and the JSON text to put there. A template sits
    // beside the scene in the same list.
    std::vector<std::pair<std::string, std::string>> files;  // besides build.json, which lists scenes/Level.json
    // Each is looked for anywhere in the joined text, so their order is free. The number after the
    // file name is the line on which the object starts: Beacon opens on the second line of its raw
    // string, hence "Level.json:2".
    std::vector<std::string> expected;                        // fragments of the warnings, one line each
    // Checked apart from the fragments, because a case that expects silence has no fragments and
    // would otherwise pass whatever was warned about. It also catches a warning given twice.
    std::size_t warningCount;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlacementCase. Without it a failing case is printed as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PlacementWarnings : public ::testing::TestWithParam<PlacementCase> {};

// Writes the files of the case, validates the build and compares the warnings. No World is made,
// so the check works on the files alone.
TEST_P(PlacementWarnings, NameTheObjectAndWhatIsWrong) {
    const PlacementCase& c = GetParam();
    TempDir dir;
    // Lies inside `dir`, which therefore has to be declared first and goes last.
    AssetFolder assets{dir / "assets"};
    assets.Write("build.json", R"({"scenes": ["Level"]})");
    for (const auto& [path, text] : c.files) assets.Write(path, text);

    // Warnings come back through the pointer and errors as the result, which lets the test demand
    // that the errors are empty while warnings are present.
    engine::DataErrors warnings;
    engine::DataErrors errors = engine::SceneManager::ValidateBuild(&warnings);
    std::string all;
    // The prefix tells errors from warnings in the failure text, where both are listed together.
    for (const auto& e : errors) all += "error: " + e.ToString() + "\n";
    for (const auto& w : warnings) all += w.ToString() + "\n";
    EXPECT_TRUE(errors.empty()) << all;
    for (const std::string& expected : c.expected)
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    EXPECT_EQ(warnings.size(), c.warningCount) << all;
}

// Follows the distance in the message. The cases lie on both sides of the limit: 900000 on an axis
// passes in silence, 2000000 is warned about.
const char* const kFarAway = "units from the origin, farther than the 1e+06 a world may span";
// The scale meant is the one multiplied down from the parents. Wheel sets none of its own, but
// under Cart's (0, 0, 0) it ends at (0, 0, 0). Only Wheel is named, since Cart has no collider or
// body.
const char* const kZeroScale = "is zero on an axis: colliders have no extent along it";

// The infinite values come from combining numbers that each fit a float, whose largest is about
// 3.4e38: positions 3e38 + 3e38 give 6e38, scales 1e30 × 1e30 give 1e60, and both become inf. So
// the parent Far is merely too far away while its child is not finite, and Giant on its own gets
// no warning. The last argument turns the case's name into the test's name, which may hold only
// letters, digits and underscores and must be unique in the suite.
INSTANTIATE_TEST_SUITE_P(
    Validation, PlacementWarnings,
    ::testing::Values(
        PlacementCase{"ordinary_values",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Crate",
                          "transform": {"position": [900000, 5, -3], "scale": [0.01, 2, 1]},
                          "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})"}},
                      {},
                      0},
        PlacementCase{"far_position",
                      {{"scenes/Level.json", R"({"objects": [{"name": "A"},
                          {"name": "Beacon", "transform": {"position": [0, 2000000, 0]}}]})"}},
                      {std::string("scenes/Level.json:2: Beacon (/objects/1): position (0, 2000000, 0) is 2000000 ") +
                       kFarAway},
                      1},
        PlacementCase{"position_near_the_float_limit",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Lost", "transform": {"position": [3e38, 0, 0]},
                          "components": [{"type": "SphereCollider"}]}]})"}},
                      {"Lost (/objects/0): position (3e+38, 0, 0) is 3e+38 units"},
                      1},
        PlacementCase{"positions_adding_up_beyond_a_float",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Far", "transform": {"position": [3e38, 0, 0]},
                          "children": [{"name": "Farther", "transform": {"position": [3e38, 0, 0]}}]}]})"}},
                      {"Far (/objects/0): position (3e+38, 0, 0)",
                       "Far/Farther (/objects/0/children/0): position (inf, 0, 0) is not finite"},
                      2},
        PlacementCase{"zero_scale_collider",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Wall", "transform": {"scale": [4, 0, 1]},
                          "components": [{"type": "BoxCollider"}]}]})"}},
                      {std::string("scenes/Level.json:1: Wall (/objects/0): scale (4, 0, 1) ") + kZeroScale},
                      1},
        PlacementCase{"body_under_a_parent_of_zero_scale",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Cart", "transform": {"scale": [0, 0, 0]},
                          "children": [{"name": "Wheel", "components": [{"type": "Rigidbody"}]}]}]})"}},
                      {std::string("Cart/Wheel (/objects/0/children/0): scale (0, 0, 0) ") + kZeroScale},
                      1},
        PlacementCase{"scale_beyond_a_float",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Giant", "transform": {"scale": [1e30, 1, 1]},
                          "children": [{"name": "Hand", "transform": {"scale": [1e30, 1, 1]},
                          "components": [{"type": "CapsuleCollider"}]}]}]})"}},
                      {"Giant/Hand (/objects/0/children/0): scale (inf, 1, 1) of an object with a collider or body is "
                       "not finite"},
                      1},
        PlacementCase{"zero_scale_without_physics_is_fine",
                      {{"scenes/Level.json", R"({"objects": [{"name": "Decal", "transform": {"scale": [1, 0, 1]},
                          "components": [{"type": "TestProbe"}]}]})"}},
                      {},
                      0},
        // Reported where it is written, and where a scene places a copy of it.
        PlacementCase{"template_with_a_flat_collider",
                      {{"templates/Barrel.json", R"({"name": "Barrel", "children": [{"name": "Lid",
                          "transform": {"scale": [1, 0, 1]}, "components": [{"type": "BoxCollider"}]}]})"},
                       {"scenes/Level.json",
                        R"({"objects": [{"name": "Left", "template": "templates/Barrel.json"}]})"}},
                      {std::string("scenes/Level.json:1: Left/Lid (/objects/0): scale (1, 0, 1) ") + kZeroScale,
                       std::string("templates/Barrel.json:1: Barrel/Lid (/children/0): scale (1, 0, 1) ") + kZeroScale},
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
