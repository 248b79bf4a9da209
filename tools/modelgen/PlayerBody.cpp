// The player's body, authored standing in the game's frame: facing +z, left at -x, feet on y = 0, 1.8 tall. Only
// what the player sees of himself looking down is made: hips, legs and the torso up to the lower chest (the arms
// and the head are the first-person view's own). Angles as in UndeadClips.cpp: about x, negative swings a hanging
// limb forward; about z, negative swings a left limb out.
#include "PlayerBody.h"

#include <cmath>
#include <string>
#include <vector>

#include "Organic.h"
#include "Paint.h"
#include "PoseClips.h"
#include "Skeleton.h"

namespace modelgen {

namespace {

using namespace sdf;

constexpr float kTwoPi = 6.2831853f;

float Positive(float v) { return v > 0 ? v : 0; }

// ---- the skeleton and the pieces ---------------------------------------------------------------------------------

Skeleton PlayerSkeleton() {
    std::vector<Joint> joints = {
        {"Hips", "", {0, 0.98f, 0}, {0, 1.1f, 0}, 0.14f},
        {"Spine", "Hips", {0, 1.1f, 0}, {0, 1.27f, 0}, 0.13f},
        {"Chest", "Spine", {0, 1.27f, 0}, {0, 1.4f, 0}, 0.15f},
    };
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const std::string s = side == 0 ? ".L" : ".R";
        joints.push_back({"Thigh" + s, "Hips", {0.1f * x, 0.93f, 0}, {0.105f * x, 0.51f, 0.01f}, 0.075f});
        joints.push_back({"Shin" + s, "Thigh" + s, {0.105f * x, 0.51f, 0.01f}, {0.11f * x, 0.095f, -0.01f}, 0.055f});
        joints.push_back({"Foot" + s, "Shin" + s, {0.11f * x, 0.095f, -0.01f}, {0.115f * x, 0.03f, 0.17f}, 0.045f});
    }
    return Skeleton(std::move(joints));
}

// A trouser leg tucked into a boot.
Shape Leg(const Skeleton& k, const std::string& side) {
    const Vector3 hip = k["Thigh" + side], knee = k["Shin" + side], ankle = k["Foot" + side];
    const Vector3 toe = k.Find("Foot" + side).tail;
    const std::vector<Shape> parts = {
        Sphere(hip, 0.085f),
        Capsule(hip, knee, 0.08f, 0.058f),
        Ellipsoid(Vector3::Lerp(hip, knee, 0.4f) + Vector3(0, 0, 0.01f), Vector3(0.075f, 0.15f, 0.075f)),
        Sphere(knee + Vector3(0, 0, 0.012f), 0.058f),
        Capsule(knee, ankle, 0.056f, 0.05f),
        Ellipsoid(Vector3::Lerp(knee, ankle, 0.3f) + Vector3(0, 0, -0.02f), Vector3(0.052f, 0.11f, 0.055f)),
        // The boot: a shaft over the ankle, a heel and a rounded toe cap on a flat sole.
        Capsule(ankle + Vector3(0, 0.1f, 0), ankle, 0.058f, 0.055f),
        RoundedBox({(ankle.x + toe.x) * 0.5f, 0.045f, (ankle.z + toe.z) * 0.5f + 0.005f}, Vector3(0.052f, 0.045f, 0.12f), 0.03f),
        RoundedBox({ankle.x, 0.02f, (ankle.z + toe.z) * 0.5f}, Vector3(0.056f, 0.02f, 0.135f), 0.012f),
    };
    return Displace(SmoothUnion(parts, 0.025f), 0.0015f, 0.04f, side == ".L" ? 5 : 6);
}

// Hips and the belly, rounded off above the belt: looking down, the player sees the top of his belly below him and
// his legs stepping out ahead of it.
Shape Torso(const Skeleton& k) {
    const Vector3 hips = k["Hips"], spine = k["Spine"], chest = k["Chest"];
    const std::vector<Shape> parts = {
        Ellipsoid(hips + Vector3(0, -0.01f, 0), Vector3(0.17f, 0.11f, 0.12f)),
        Sphere(k["Thigh.L"], 0.082f), Sphere(k["Thigh.R"], 0.082f),
        Capsule(hips + Vector3(0, 0.05f, 0.01f), spine + Vector3(0, 0.05f, 0.01f), 0.135f, 0.13f),
        Ellipsoid(chest + Vector3(0, 0.02f, 0), Vector3(0.18f, 0.16f, 0.12f)),
        // A belt, and the pockets of the trousers.
        Cylinder(hips + Vector3(0, 0.05f, 0.01f), 0.145f, 0.025f, 0.01f),
        Ellipsoid(hips + Vector3(-0.13f, -0.07f, 0.06f), Vector3(0.04f, 0.06f, 0.03f)),
        Ellipsoid(hips + Vector3(0.13f, -0.07f, 0.06f), Vector3(0.04f, 0.06f, 0.03f)),
    };
    const Shape body = SmoothUnion(parts, 0.04f);
    return Displace(SmoothIntersect(body, HalfSpace(spine + Vector3(0, 0.14f, 0), {0, 1, 0}), 0.08f), 0.0012f, 0.05f, 3);
}

// Olive trousers, dark boots, a leather belt, a grey-blue shirt.
ColorFunction Clothes(const Skeleton& k) {
    Painter paint({{0.3f, 0.32f, 0.22f}, {0.2f, 0.22f, 0.15f}, {0.26f, 0.22f, 0.16f}, 0.09f, 0.25f, 17});
    const Vector3 hips = k["Hips"];
    paint.Add({HalfSpace({0, 0.2f, 0}, {0, 1, 0}), {0.11f, 0.09f, 0.07f}, 0.01f, 0.2f});
    paint.Add({HalfSpace({0, 0.03f, 0}, {0, 1, 0}), {0.05f, 0.045f, 0.04f}, 0.004f, 0.1f});
    paint.Add({Intersect(HalfSpace(hips + Vector3(0, 0.025f, 0), {0, -1, 0}), HalfSpace(hips + Vector3(0, 0.075f, 0), {0, 1, 0})),
               {0.14f, 0.09f, 0.05f}, 0.004f, 0.15f});
    paint.Add({HalfSpace(hips + Vector3(0, 0.075f, 0), {0, -1, 0}), {0.22f, 0.26f, 0.31f}, 0.006f, 0.3f});
    return paint.function();
}

// ---- the clips -----------------------------------------------------------------------------------------------------

// Standing at ease: knees a little bent.
Pose Stance() {
    Pose p;
    p.TurnBoth("Thigh", {-4, 0, -1}).TurnBoth("Shin", {7, 0, 0}).TurnBoth("Foot", {-3, 0, 0});
    return p;
}

// A deep crouch with the feet still under the body: thighs forward, knees folded, the torso leaning over them.
Pose Crouched() {
    Pose p;
    p.TurnBoth("Thigh", {-75, 0, -4}).TurnBoth("Shin", {115, 0, 0}).TurnBoth("Foot", {-40, 0, 0});
    p.Move("Hips", {0, -0.46f, -0.13f}).Turn("Spine", {24, 0, 0}).Turn("Chest", {6, 0, 0});
    return p;
}

// One leg's stride at its phase: the thigh swings, the knee folds as the leg comes forward, the foot stays level.
void Stride(Pose& p, const std::string& side, float phase, float swing, float knee) {
    const float s = std::sin(kTwoPi * phase), c = std::cos(kTwoPi * phase);
    const float thigh = -swing * s;
    const float shin = 6 + knee * std::pow(Positive(c), 1.3f);
    p.Turn("Thigh" + side, {thigh, 0, 0}).Turn("Shin" + side, {shin, 0, 0}).Turn("Foot" + side, {-(thigh + shin) * 0.6f, 0, 0});
}

// Walking and running forward (or backward with `direction` -1).
Pose Gait(float phase, bool run, float direction) {
    const float p = direction >= 0 ? phase : 1.0f - phase;
    const float swing = run ? 45.0f : 34.0f * (direction >= 0 ? 1.0f : 0.75f);
    const float knee = run ? 95.0f : 45.0f;
    Pose pose;
    Stride(pose, ".L", p, swing, knee);
    Stride(pose, ".R", p + 0.5f, swing, knee);
    const float s = std::sin(kTwoPi * p);
    pose.Move("Hips", {0, -(run ? 0.05f : 0.025f) * std::fabs(s) - (run ? 0.04f : 0.0f), 0});
    pose.Turn("Hips", {run ? 6.0f : 0.0f, 5 * s, 3 * s}).Turn("Spine", {run ? 10.0f : 2.0f, -4 * s, 0}).Turn("Chest", {0, -3 * s, 0});
    return pose;
}

// A side step to the left (`direction` -1) or right: the leading leg reaches out, the other closes to it.
Pose SideStep(float phase, float direction) {
    const float s = std::sin(kTwoPi * phase), c = std::cos(kTwoPi * phase);
    const std::string lead = direction < 0 ? ".L" : ".R", trail = direction < 0 ? ".R" : ".L";
    // Out is negative about z for the left leg and positive for the right.
    const float out = direction < 0 ? -1.0f : 1.0f;
    Pose p = Stance();
    p.Turn("Thigh" + lead, {-8 * Positive(s), 0, 16 * out * Positive(s)}).Turn("Shin" + lead, {22 * Positive(s), 0, 0});
    p.Turn("Thigh" + trail, {-8 * Positive(-s), 0, 8 * out * Positive(-s)}).Turn("Shin" + trail, {22 * Positive(-s), 0, 0});
    p.Move("Hips", {0.035f * direction * c * -1.0f, -0.015f * std::fabs(s), 0}).Turn("Hips", {0, 0, -4 * out * s});
    return p;
}

// Stepping round on the spot: the hips turn to the side and the feet shuffle after them.
Pose TurnInPlace(float phase, float direction) {
    const float s = std::sin(kTwoPi * phase);
    Pose p = Stance();
    p.Turn("Hips", {0, 10 * direction * Positive(s), 0});
    p.Turn("Thigh.L", {-14 * Positive(s), 0, 0}).Turn("Shin.L", {26 * Positive(s), 0, 0});
    p.Turn("Thigh.R", {-14 * Positive(-s), 0, 0}).Turn("Shin.R", {26 * Positive(-s), 0, 0});
    return p;
}

Pose Idle(float phase) {
    const float s = std::sin(kTwoPi * phase);
    Pose p = Stance();
    p.Move("Hips", {0.012f * s, -0.005f * std::fabs(s), 0}).Turn("Hips", {0, 0, 2 * s});
    p.Turn("Thigh.L", {0, 0, -2 * s}).Turn("Thigh.R", {0, 0, -2 * s}).Turn("Spine", {0, 0, -2 * s});
    return p;
}

std::vector<ClipSpec> PlayerBodyClips() {
    std::vector<ClipSpec> clips;
    // Cycle lengths that match the feet to the ground at the legs animator's playback speed: a walk at 4.25 plays
    // at 1.0625, a run at 9.56 at 0.956, a crouched walk at 2 at 0.7.
    const float walk = 0.62f, run = 0.36f, crouchWalk = 0.56f, side = 0.55f, turn = 0.6f;
    clips.push_back(SampledClip("Idle", 3.0f, true, [](float t) { return Idle(t / 3.0f); }));
    clips.push_back(SampledClip("Walk", walk, true, [&](float t) { return Gait(t / walk, false, 1); }));
    clips.push_back(SampledClip("WalkBack", walk, true, [&](float t) { return Gait(t / walk, false, -1); }));
    clips.push_back(SampledClip("Run", run, true, [&](float t) { return Gait(t / run, true, 1); }));
    clips.push_back(SampledClip("StrafeLeft", side, true, [&](float t) { return SideStep(t / side, -1); }));
    clips.push_back(SampledClip("StrafeRight", side, true, [&](float t) { return SideStep(t / side, 1); }));
    clips.push_back(SampledClip("TurnLeft", turn, true, [&](float t) { return TurnInPlace(t / turn, -1); }));
    clips.push_back(SampledClip("TurnRight", turn, true, [&](float t) { return TurnInPlace(t / turn, 1); }));
    const Pose crouched = Crouched();
    clips.push_back(KeyedClip("CrouchIdle", 1, true, {{0, crouched}}));
    clips.push_back(SampledClip("CrouchWalk", crouchWalk, true, [&](float t) {
        Pose p;
        Stride(p, ".L", t / crouchWalk, 16, 22);
        Stride(p, ".R", t / crouchWalk + 0.5f, 16, 22);
        return crouched + p;
    }));

    // A standing jump: down, up onto the toes, knees drawn up in the air; it goes on in the fall pose.
    Pose gather = Stance();
    gather.TurnBoth("Thigh", {-30, 0, -2}).TurnBoth("Shin", {55, 0, 0}).TurnBoth("Foot", {-25, 0, 0}).Move("Hips", {0, -0.14f, -0.03f});
    Pose push = Stance();
    push.TurnBoth("Thigh", {4, 0, -1}).TurnBoth("Shin", {4, 0, 0}).TurnBoth("Foot", {30, 0, 0});
    Pose tuck = Stance();
    tuck.TurnBoth("Thigh", {-45, 0, -3}).TurnBoth("Shin", {75, 0, 0}).TurnBoth("Foot", {10, 0, 0});
    clips.push_back(KeyedClip("Jumping", 0.5f, false, {{0, Stance()}, {0.12f, gather}, {0.24f, push}, {0.5f, tuck}}));
    // Falling: legs apart and bent, treading the air.
    clips.push_back(SampledClip("Flying", 1.2f, true, [](float t) {
        const float s = std::sin(kTwoPi * t / 1.2f);
        Pose p = Stance();
        p.Turn("Thigh.L", {-25 + 10 * s, 0, -5}).Turn("Shin.L", {40 - 10 * s, 0, 0}).Turn("Foot.L", {15, 0, 0});
        p.Turn("Thigh.R", {-10 - 10 * s, 0, 5}).Turn("Shin.R", {35 + 10 * s, 0, 0}).Turn("Foot.R", {15, 0, 0});
        return p;
    }));
    // Landing: the knees take the weight and straighten.
    Pose absorb = Stance();
    absorb.TurnBoth("Thigh", {-40, 0, -3}).TurnBoth("Shin", {75, 0, 0}).TurnBoth("Foot", {-35, 0, 0}).Move("Hips", {0, -0.2f, -0.05f});
    absorb.Turn("Spine", {12, 0, 0});
    clips.push_back(KeyedClip("Landing", 0.45f, false, {{0, tuck}, {0.1f, absorb}, {0.45f, Stance()}}));
    // Sliding: low on one hip, the leading leg stretched out ahead, the other folded under, leaning back.
    Pose slide;
    slide.Turn("Thigh.L", {-80, 0, -4}).Turn("Shin.L", {8, 0, 0}).Turn("Foot.L", {20, 0, 0});
    slide.Turn("Thigh.R", {-25, 0, 12}).Turn("Shin.R", {105, 0, 0}).Turn("Foot.R", {-10, 0, 0});
    slide.Move("Hips", {0, -0.6f, -0.1f}).Turn("Hips", {-10, 0, 6}).Turn("Spine", {-22, 0, 0}).Turn("Chest", {-8, 0, 0});
    clips.push_back(KeyedClip("Sliding", 1.1f, false, {{0, Stance()}, {0.18f, slide}, {0.9f, slide}, {1.1f, crouched}}));
    // Vaulting: up and over with both knees drawn to the right.
    Pose over;
    over.TurnBoth("Thigh", {-70, 0, 0}).TurnBoth("Shin", {95, 0, 0}).Turn("Thigh.L", {0, 0, 25}).Turn("Thigh.R", {0, 0, 30});
    over.Move("Hips", {0.05f, 0.12f, 0}).Turn("Hips", {0, 0, -15});
    clips.push_back(KeyedClip("Vaulting", 0.55f, false, {{0, gather}, {0.2f, over}, {0.4f, over}, {0.55f, Stance()}}));
    return clips;
}

// ---- the controller ------------------------------------------------------------------------------------------------

// Where the legs animator's values put each locomotion state: a set of conditions any of which may hold (each
// a list that must all hold).
constexpr float kMoving = 0.2f;  // input beyond this moves the feet
constexpr float kTurning = 0.3f;
constexpr float kHalf = 0.5f;

struct Region {
    std::string state;
    std::vector<std::vector<ConditionSpec>> anyOf;
};

std::vector<Region> LocomotionRegions() {
    const ConditionSpec crouched{"Crouch", "Greater", kHalf}, standing{"Crouch", "Less", kHalf};
    const ConditionSpec running{"Running", "Greater", kHalf}, notRunning{"Running", "Less", kHalf};
    const ConditionSpec forward{"Vertical", "Greater", kMoving}, backward{"Vertical", "Less", -kMoving};
    const ConditionSpec right{"Horizontal", "Greater", kMoving}, left{"Horizontal", "Less", -kMoving};
    const std::vector<ConditionSpec> stillV = {{"Vertical", "Less", kMoving}, {"Vertical", "Greater", -kMoving}};
    const std::vector<ConditionSpec> stillH = {{"Horizontal", "Less", kMoving}, {"Horizontal", "Greater", -kMoving}};
    auto all = [](std::initializer_list<std::vector<ConditionSpec>> lists) {
        std::vector<ConditionSpec> out;
        for (const auto& list : lists) out.insert(out.end(), list.begin(), list.end());
        return out;
    };
    const auto walking = std::vector<ConditionSpec>{standing, notRunning};
    return {
        {"CrouchWalk", {{crouched, forward}, {crouched, backward}, {crouched, right}, {crouched, left}}},
        {"CrouchIdle", {all({{crouched}, stillV, stillH})}},
        {"Run", {{standing, running}}},
        {"Walk", {all({walking, {forward}})}},
        {"WalkBack", {all({walking, {backward}})}},
        {"StrafeRight", {all({walking, stillV, {right}})}},
        {"StrafeLeft", {all({walking, stillV, {left}})}},
        {"TurnRight", {all({walking, stillV, stillH, {{"Turn", "Greater", kTurning}}})}},
        {"TurnLeft", {all({walking, stillV, stillH, {{"Turn", "Less", -kTurning}}})}},
        {"Idle", {all({walking, stillV, stillH, {{"Turn", "Less", kTurning}, {"Turn", "Greater", -kTurning}}})}},
    };
}

ControllerSpec PlayerBodyController(const std::vector<ClipSpec>& clips) {
    ControllerSpec c;
    for (const char* name : {"Turn", "Running", "Crouch", "Horizontal", "Vertical"}) c.parameters.push_back({name, "Float", false});
    c.defaultState = "Idle";
    const std::vector<Region> regions = LocomotionRegions();
    for (const ClipSpec& clip : clips) {
        ControllerStateSpec state{clip.name, clip.loop, {}};
        bool locomotion = false;
        for (const Region& region : regions) locomotion = locomotion || region.state == clip.name;
        if (locomotion) {
            // From each way of moving to any other the values ask for, blending over a fifth of a second.
            for (const Region& region : regions) {
                if (region.state == clip.name) continue;
                for (const auto& conditions : region.anyOf) state.transitions.push_back({region.state, conditions, false, 1, 0.2f});
            }
        } else if (clip.name == "Jumping") {
            state.transitions = {{"Flying", {}, true, 1, 0.15f}};
        } else if (clip.name != "Flying") {
            // Landing, sliding and vaulting end standing, and the locomotion takes over from there.
            state.transitions = {{"Idle", {}, true, 1, 0.15f}};
        }
        c.states.push_back(std::move(state));
    }
    return c;
}

}  // namespace

PlayerBodyModel MakePlayerBody() {
    PlayerBodyModel out;
    ModelSpec& m = out.model;
    m.name = "PlayerBody";
    m.controller = "controllers/PlayerBody.json";
    m.materials = {{"PlayerClothes", 1, 1, 1, 0.0f, 0.85f}};
    const Skeleton k = PlayerSkeleton();
    m.nodes.emplace_back("PlayerBody", "");
    k.AddTo(m, "PlayerBody");
    const ColorFunction clothes = Clothes(k);
    auto piece = [&](const char* node, const Shape& shape, float cellSize, std::size_t budget, std::vector<std::string> bones) {
        OrganicOptions o;
        o.cellSize = cellSize;
        o.triangleBudget = budget;
        o.color = clothes;
        o.bones = k.Segments(bones);
        o.blend = 0.06f;
        o.uvCenter = k["Hips"];
        NodeSpec n(node, "PlayerBody");
        n.skinned = true;
        n.meshes.push_back(MakeOrganic(shape, o).mesh);
        m.nodes.push_back(std::move(n));
    };
    piece("BodyMesh", Torso(k), 0.012f, 1400, {"Hips", "Spine", "Chest"});
    piece("LegMesh.L", Leg(k, ".L"), 0.009f, 900, {"Thigh.L", "Shin.L", "Foot.L"});
    piece("LegMesh.R", Leg(k, ".R"), 0.009f, 900, {"Thigh.R", "Shin.R", "Foot.R"});
    m.clips = PlayerBodyClips();
    out.controller = PlayerBodyController(m.clips);
    return out;
}

}  // namespace modelgen
