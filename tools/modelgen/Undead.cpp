// The undead's bodies. Authored standing in the game's frame, facing +z, left at -x, feet on y = 0 (the crawler
// lies along z with its head forward). Sizes are metres for the walker; the other kinds scale and thicken it.
#include "Undead.h"

#include <cmath>

#include "Organic.h"
#include "Paint.h"
#include "Skeleton.h"
#include "UndeadClips.h"

namespace modelgen {

namespace {

using namespace sdf;

// The numbers that set one kind apart. The defaults hold the walker's proportions, and BuildOf
// overrides what differs. Thicknesses mostly use scale * bulk (the local f in the builders), while
// joint positions use scale without bulk, so a heavier body keeps its joints in place. Narrower
// factors multiply on top: the beast's arms get 1.32 * 1.35 * 1.45, about 2.58 times the walker's
// thickness.
struct Build {
    UndeadKind kind = UndeadKind::Walker;
    float scale = 1;      // overall size
    float bulk = 1;       // flesh thickness
    float armLength = 1;  // arm length against the walker's
    float hunch = 12;     // degrees the chest leans forward at rest
    float headSize = 1;
    bool clawed = false;  // long hooked fingers
    bool shirt = true, trousers = true;
    Vector3 chest{1, 1, 1};  // the ribcage's width, height and depth against bulk
    float shoulders = 1, waist = 1, limbs = 1, legs = 1;  // thickness of shoulders and neck, belly and hips, arms, legs
    bool spurs = false;   // bone breaking out along the spine
    // Displaced shapes add their own offset to this (1 for the torso, 3 and 4 for the arms, 40 for
    // the shirt), so the pieces do not repeat each other's bumps. A new shape needs an offset of
    // its own for the same reason.
    std::uint32_t seed = 1;
    Mottle skin;
    Rgb shirtColor{0.32f, 0.3f, 0.26f}, trouserColor{0.2f, 0.22f, 0.28f};
    std::size_t bodyBudget = 1600, headBudget = 900, armBudget = 600, legBudget = 500;
    float cell = 1;  // the meshing grid against the usual
};

const Rgb kBlood{0.36f, 0.03f, 0.025f};
const Rgb kWound{0.5f, 0.06f, 0.05f};
const Rgb kDarkWound{0.16f, 0.02f, 0.02f};
const Rgb kBone{0.82f, 0.78f, 0.66f};
const Rgb kEye{0.85f, 0.82f, 0.55f};
const Rgb kSocket{0.05f, 0.03f, 0.03f};

Build BuildOf(UndeadKind kind) {
    Build b;
    b.kind = kind;
    // Only the walker keeps this skin; the other four cases replace it. The shirt colour below
    // also serves as a default, which the runner and the crawler override.
    b.skin = {{0.6f, 0.64f, 0.5f}, {0.32f, 0.36f, 0.27f}, {0.45f, 0.28f, 0.34f}, 0.06f, 0.4f, 11};
    b.shirtColor = {0.5f, 0.45f, 0.36f};
    switch (kind) {
        case UndeadKind::Walker:
            b.seed = 11;
            break;
        case UndeadKind::Runner:
            // Fresher and leaner: a torn vest, pale skin.
            b.seed = 23;
            b.bulk = 0.9f;
            b.hunch = 22;
            b.skin = {{0.66f, 0.64f, 0.55f}, {0.44f, 0.43f, 0.38f}, {0.5f, 0.28f, 0.3f}, 0.06f, 0.3f, 23};
            b.shirtColor = {0.45f, 0.12f, 0.1f};
            b.trouserColor = {0.16f, 0.16f, 0.17f};
            break;
        case UndeadKind::Grabber:
            // Long arms with hooked claws, grey and bare to the waist.
            b.seed = 37;
            b.armLength = 1.22f;
            b.hunch = 18;
            b.clawed = true;
            b.shirt = false;
            b.skin = {{0.5f, 0.52f, 0.5f}, {0.3f, 0.31f, 0.3f}, {0.3f, 0.36f, 0.22f}, 0.08f, 0.45f, 37};
            b.trouserColor = {0.28f, 0.24f, 0.18f};
            break;
        case UndeadKind::Beast:
            // A third taller; top-heavy: a chest and arms swollen far past the walker's, a waist hardly thicker, bone spurs out of
            // its back, ashen skin torn to the muscle in places.
            b.seed = 53;
            b.scale = 1.32f;
            b.bulk = 1.35f;
            // Multiplies the ribcage on top of scale and bulk. Its half width goes from 0.155 to
            // 0.155 * 1.35 * 1.782 = 0.373 m, while the pelvis, under the waist factor, goes from
            // 0.15 to 0.15 * 0.95 * 1.782 = 0.254 m. That difference makes the figure top-heavy.
            b.chest = {1.35f, 0.95f, 1.05f};
            b.shoulders = 1.6f;
            b.waist = 0.95f;
            b.limbs = 1.45f;
            b.legs = 1.25f;
            b.spurs = true;
            b.armLength = 1.15f;
            b.hunch = 30;
            b.headSize = 0.82f;
            b.clawed = true;
            b.shirt = false;
            b.skin = {{0.52f, 0.5f, 0.53f}, {0.27f, 0.25f, 0.29f}, {0.4f, 0.1f, 0.1f}, 0.09f, 0.3f, 53};
            b.trouserColor = {0.22f, 0.17f, 0.13f};
            b.bodyBudget = 2000;
            b.armBudget = 700;
            break;
        case UndeadKind::Crawler:
            b.seed = 71;
            b.bulk = 0.95f;
            b.skin = {{0.5f, 0.55f, 0.44f}, {0.3f, 0.33f, 0.27f}, {0.4f, 0.25f, 0.3f}, 0.07f, 0.4f, 71};
            b.shirtColor = {0.25f, 0.3f, 0.33f};
            break;
    }
    return b;
}

// ---- the standing skeleton ---------------------------------------------------------------------------------------

// The joints of a standing undead: the walker's, scaled, the arms stretched and the chest leaning by the hunch.
Skeleton StandingSkeleton(const Build& b) {
    const float s = b.scale;
    const Vector3 spine(0, 1.10f, 0);
    const Quaternion lean = Quaternion::Euler(b.hunch, 0, 0);
    // The head takes only about a third of the lean, so the face stays up when the back is bent: a
    // hunch of 30 degrees tips the head by 10.5.
    const Quaternion headLean = Quaternion::Euler(b.hunch * 0.35f, 0, 0);
    // Takes a point of the upright walker and swings it about the spine joint, which itself stays
    // put. With a hunch of 12 degrees the neck, 0.37 above the pivot, moves from y = 1.47, z = 0
    // to about y = 1.462, z = 0.077.
    auto chest = [&](Vector3 p) { return spine + lean * (p - spine); };
    const Vector3 neck = chest({0, 1.47f, 0});
    const Vector3 head = neck + headLean * Vector3(0, 0.09f, 0.01f);
    // Offsets from the head joint shrink or grow with the head and tilt with it. Head() places its
    // features by the same rule, so the jaw joint stays at the modelled jaw for any headSize.
    auto headPoint = [&](Vector3 offset) { return head + headLean * (offset * b.headSize); };
    // The order of this list fixes the bone indices: 0 to 5 here, then four for the left arm, four
    // for the right, and three for each leg, 20 in all. Coordinates are still in the walker's
    // metres; the scale comes in at the end.
    std::vector<Joint> joints = {
        {"Hips", "", {0, 0.98f, 0}, spine, 0.12f},
        {"Spine", "Hips", spine, chest({0, 1.27f, 0}), 0.1f},
        {"Chest", "Spine", chest({0, 1.27f, 0}), neck, 0.13f},
        {"Neck", "Chest", neck, head, 0.045f},
        {"Head", "Neck", head, headPoint({0, 0.2f, 0}), 0.08f},
        {"Jaw", "Head", headPoint({0, 0.04f, 0.025f}), headPoint({0, -0.015f, 0.09f}), 0.03f},
    };
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const std::string s_ = side == 0 ? ".L" : ".R";
        const Vector3 shoulder = chest({0.05f * x, 1.42f, 0});
        const Vector3 upper = chest({0.17f * x, 1.41f, 0});
        // The shoulder follows the leaning chest, but the arm's offsets are not rotated, so the
        // arms hang down however far the body stoops. armLength stretches them: from shoulder to
        // fingertips the walker's drop 0.67 and the grabber's 0.67 * 1.22 = 0.82.
        const Vector3 elbow = upper + Vector3(0.08f * x, -0.27f, 0.02f) * b.armLength;
        const Vector3 wrist = elbow + Vector3(0.05f * x, -0.25f, 0.04f) * b.armLength;
        const Vector3 fingertips = wrist + Vector3(0.012f * x, -0.15f, 0.03f) * b.armLength;
        joints.push_back({"Shoulder" + s_, "Chest", shoulder, upper, 0.05f});
        joints.push_back({"UpperArm" + s_, "Shoulder" + s_, upper, elbow, 0.04f});
        joints.push_back({"Forearm" + s_, "UpperArm" + s_, elbow, wrist, 0.032f});
        joints.push_back({"Hand" + s_, "Forearm" + s_, wrist, fingertips, 0.02f});
    }
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const std::string s_ = side == 0 ? ".L" : ".R";
        joints.push_back({"Thigh" + s_, "Hips", {0.095f * x, 0.93f, 0}, {0.105f * x, 0.51f, 0.015f}, 0.06f});
        joints.push_back({"Shin" + s_, "Thigh" + s_, {0.105f * x, 0.51f, 0.015f}, {0.115f * x, 0.085f, -0.01f}, 0.042f});
        joints.push_back({"Foot" + s_, "Shin" + s_, {0.115f * x, 0.085f, -0.01f}, {0.12f * x, 0.03f, 0.14f}, 0.03f});
    }
    // Scaling once, after the joints are laid out, keeps the numbers above in one unit; scaling
    // any of them earlier would count twice. Bulk goes into the radius alone.
    for (Joint& j : joints) {
        j.position = j.position * s;
        j.tail = j.tail * s;
        j.radius *= s * b.bulk;
    }
    return Skeleton(std::move(joints));
}

// ---- the pieces --------------------------------------------------------------------------------------------------

struct Pieces {
    Shape body, head, armL, armR, legL, legR;
    // Where the pieces sit inside the body: the body is a stump there, with bone.
    std::vector<Shape> stumpBones;
    Shape chestWound, ribs;
};

Shape Finger(Vector3 knuckle, Vector3 down, Vector3 curl, float length, float radius, bool claw) {
    const Vector3 middle = knuckle + down * (length * 0.5f) + curl * (length * 0.12f);
    const Vector3 tip = middle + down * (length * 0.35f) + curl * (length * (claw ? 0.35f : 0.2f));
    Shape finger = SmoothUnion(Capsule(knuckle, middle, radius, radius * 0.85f), Capsule(middle, tip, radius * 0.85f, radius * (claw ? 0.35f : 0.7f)), radius * 0.4f);
    // The hook is joined sharply so that it stays distinct. Its root, at 0.4 of the radius, is
    // slightly thicker than the finger's end at 0.35, so the two overlap without a gap.
    if (claw) finger = Union(finger, Capsule(tip, tip + down * (length * 0.12f) + curl * (length * 0.2f), radius * 0.4f, radius * 0.12f));
    return finger;
}

// How a hand lies: across its knuckles, the way its fingers curl, where its thumb points.
struct HandFrame {
    // `wide` and `curl` are unit vectors. `thumb` is not: its length also sets how far from the
    // palm's middle the thumb is rooted, 0.6 * 0.05 * f for a hanging hand.
    Vector3 wide, curl, thumb;
};

// `x` is -1 for the left hand and 1 for the right. Its sign turns the curl towards the body on
// either side.
HandFrame HangingHand(float x) { return {{0, 0, 1}, Vector3(-0.25f * x, 0, 0.55f).normalized(), Vector3(0, 0, 0.6f)}; }

// Models one arm as a list of overlapping solids blended together, from the shoulder's ball to the
// fingertips. It reads only joints that both skeletons have, and the hand's pose comes in through
// `hand`, so the standing figures and the crawler share it. Left and right differ through the
// joints and the hand frame; the side itself only picks the noise seed.
Shape Arm(const Build& b, const Skeleton& k, const std::string& side, const HandFrame& hand) {
    const float f = b.scale * b.bulk;
    const float x = side == ".L" ? -1.0f : 1.0f;
    // A joint's position is where its bone begins, so the forearm joint is the elbow and the hand
    // joint the wrist. The end of the hand is found only in the joint's tail.
    const Vector3 upper = k["UpperArm" + side], elbow = k["Forearm" + side], wrist = k["Hand" + side];
    const Vector3 down = (k.Find("Hand" + side).tail - wrist).normalized();
    // The palm: thin through the hand, long down the fingers, wide across the knuckles.
    const Quaternion palm = Quaternion::LookRotation(hand.wide, -down);
    // The limb factor thickens the arm down to the wrist. Palm and fingers use plain f, so the
    // beast's swollen arms end in hands without the extra 1.45.
    const float limb = f * b.limbs;
    // The muscle ellipsoids are longest along their local y. Turning (0, -1, 0) onto the bone's
    // direction lays that length along the limb in any pose.
    std::vector<Shape> parts = {
        Sphere(upper, 0.05f * limb),                            // the shoulder's ball, sunk in the body
        Capsule(upper, elbow, 0.04f * limb, 0.03f * limb),      // bony upper arm
        Ellipsoid(Vector3::Lerp(upper, elbow, 0.35f), Vector3(0.036f, 0.08f, 0.038f) * limb, Quaternion::FromToRotation({0, -1, 0}, (elbow - upper).normalized())),
        Sphere(elbow, 0.031f * limb),
        Capsule(elbow, wrist, 0.031f * limb, 0.022f * limb),
        Ellipsoid(Vector3::Lerp(elbow, wrist, 0.3f), Vector3(0.032f, 0.07f, 0.03f) * limb, Quaternion::FromToRotation({0, -1, 0}, (wrist - elbow).normalized())),
        Ellipsoid(wrist + down * (0.045f * b.scale), Vector3(0.016f, 0.045f, 0.036f) * f, palm),
    };
    const Vector3 knuckles = wrist + down * (0.085f * b.scale);
    // Fingers stretch with the arm but do not thicken with it: the walker's are 0.075 long, the
    // grabber's 0.1 * 1.22 = 0.122.
    const float fingerLength = (b.clawed ? 0.1f : 0.075f) * b.scale * b.armLength;
    const float fingerRadius = 0.0085f * f;
    for (int i = 0; i < 4; ++i) {
        // Spreads the four fingers evenly about the middle of the palm, at -1.5, -0.5, 0.5 and 1.5
        // steps. A step of 0.017 * f is twice the finger radius of 0.0085 * f, so neighbours just
        // touch at the roots. The two outer ones are shorter and start a little further back.
        const float across = (static_cast<float>(i) - 1.5f) * 0.017f * f;
        const float length = fingerLength * (i == 1 || i == 2 ? 1.0f : 0.85f);
        parts.push_back(Finger(knuckles + hand.wide * across - down * (0.004f * std::fabs(static_cast<float>(i) - 1.5f)), down, hand.curl, length,
                               fingerRadius, b.clawed));
    }
    // The thumb leaves the side of the palm near the wrist, pointing halfway between the fingers
    // and the thumb direction. Taking half of that direction off the curl bends its tip back in
    // front of the palm.
    parts.push_back(Finger(wrist + down * (0.03f * b.scale) + hand.thumb * (0.05f * f), (down + hand.thumb).normalized(),
                           (hand.curl - hand.thumb * 0.5f).normalized(), fingerLength * 0.6f, fingerRadius * 1.1f, b.clawed));
    // The bumps go on after blending, so they run unbroken over the seams between the parts. Their
    // height follows f, while their size across the skin stays 0.03 for all kinds.
    return Displace(SmoothUnion(parts, 0.012f * f), 0.0015f * f, 0.03f, b.seed + (x < 0 ? 3 : 4));
}

// Builds one leg from hip to toes around the standing joints. The thickness factor includes
// `legs`, but the joints do not move with it, so a heavier leg keeps its knee and ankle height. It
// needs the thigh, shin and foot joints, which the crawler's skeleton lacks.
Shape Leg(const Build& b, const Skeleton& k, const std::string& side) {
    const float f = b.scale * b.bulk * b.legs;
    const Vector3 hip = k["Thigh" + side], knee = k["Shin" + side], ankle = k["Foot" + side];
    const Vector3 toe = k.Find("Foot" + side).tail;
    std::vector<Shape> parts = {
        Sphere(hip, 0.07f * f),
        Capsule(hip, knee, 0.066f * f, 0.046f * f),
        Ellipsoid(Vector3::Lerp(hip, knee, 0.35f) + Vector3(0, 0, 0.012f * f), Vector3(0.06f, 0.13f, 0.06f) * f),
        Sphere(knee + Vector3(0, 0, 0.012f * f), 0.044f * f),
        Capsule(knee, ankle, 0.044f * f, 0.028f * f),
        Ellipsoid(Vector3::Lerp(knee, ankle, 0.28f) + Vector3(0, 0, -0.022f * f), Vector3(0.04f, 0.1f, 0.042f) * f),
        Sphere(ankle, 0.03f * f),
        // A bare foot: heel, sole and toes.
        // (Sole and heel rest on the ground, however thick the foot.)
        Ellipsoid({ankle.x, 0.032f * f, ankle.z - 0.015f * b.scale}, Vector3(0.034f, 0.032f, 0.045f) * f),
        RoundedBox({(ankle.x + toe.x) * 0.5f, 0.022f * f, (ankle.z + toe.z) * 0.5f}, Vector3(0.042f * f, 0.022f * f, 0.085f * b.scale), 0.018f * f),
    };
    for (int i = 0; i < 4; ++i) {
        const float across = (static_cast<float>(i) - 1.5f) * 0.019f * f;
        // Centre height and radius are both 0.012 * f, so the toes touch y = 0 whatever the
        // thickness, before blending and bumps.
        parts.push_back(Sphere({toe.x + across, 0.012f * f, toe.z - 0.004f * std::fabs(static_cast<float>(i) - 1.5f)}, 0.012f * f));
    }
    return Displace(SmoothUnion(parts, 0.02f * f), 0.0015f * f, 0.035f, b.seed + (side == ".L" ? 5 : 6));
}

// Models the head around its joint and hands back the regions the caller needs for painting: eyes,
// sockets, mouth and skull wound. `lean` must be the tilt the skeleton was built with, otherwise
// the flesh turns away from the joints. Solid parts come first, then the hollows are cut, and last
// come the things that sit in the hollows.
Shape Head(const Build& b, const Skeleton& k, Quaternion lean, Shape& eyes, Shape& sockets, Shape& mouth, Shape& skullWound) {
    const float h = b.scale * b.headSize;
    const Vector3 base = k["Head"];
    auto at = [&](float x, float y, float z) { return base + lean * (Vector3(x, y, z) * h); };
    // Positions use h and radii use f. Above a bulk of 1.2 the features swell by a quarter around
    // unchanged centres; of the kinds here only the beast, at 1.35, gets this. Its h is 1.32 *
    // 0.82 = 1.08 and its f 1.35.
    const float f = h * (b.bulk > 1.2f ? 1.25f : 1.0f);
    std::vector<Shape> parts = {
        Ellipsoid(at(0, 0.115f, -0.01f), Vector3(0.079f, 0.095f, 0.098f) * f, lean),  // cranium
        Ellipsoid(at(0, 0.065f, 0.045f), Vector3(0.062f, 0.07f, 0.06f) * f, lean),     // face
        Ellipsoid(at(0, 0.02f, 0.055f), Vector3(0.05f, 0.03f, 0.05f) * f, lean),       // jaw
        Sphere(at(0, 0.012f, 0.092f), 0.02f * f),                                        // chin
        Sphere(at(-0.046f, 0.08f, 0.07f), 0.022f * f), Sphere(at(0.046f, 0.08f, 0.07f), 0.022f * f),  // cheekbones
        Capsule(at(-0.045f, 0.122f, 0.082f), at(0.045f, 0.122f, 0.082f), 0.017f * f),  // brow ridge
        Ellipsoid(at(0, 0.088f, 0.1f), Vector3(0.012f, 0.024f, 0.016f) * f, lean),     // what is left of the nose
        Ellipsoid(at(-0.079f, 0.085f, 0.0f), Vector3(0.011f, 0.024f, 0.017f) * f, lean),
        Ellipsoid(at(0.079f, 0.085f, 0.0f), Vector3(0.011f, 0.024f, 0.017f) * f, lean),
        Capsule(k["Neck"] + (base - k["Neck"]) * 0.2f, at(0, 0.05f, -0.01f), 0.042f * b.scale * b.bulk, 0.045f * f),  // neck top
    };
    Shape head = SmoothUnion(parts, 0.02f * f);
    sockets = Union(Sphere(at(-0.031f, 0.095f, 0.094f), 0.02f * f), Sphere(at(0.031f, 0.095f, 0.094f), 0.02f * f));
    mouth = Capsule(at(-0.028f, 0.033f, 0.1f), at(0.028f, 0.033f, 0.1f), 0.011f * f);
    const Shape nose = Ellipsoid(at(0, 0.075f, 0.114f), Vector3(0.008f, 0.012f, 0.012f) * f, lean);
    skullWound = Sphere(at(0.06f, 0.17f, 0.02f), 0.035f * f);
    // The hollows are cut from the finished blend of skull and flesh. Cutting before the blend
    // would let neighbouring parts fill them again.
    head = SmoothSubtract(head, Union({sockets, mouth, nose}), 0.008f * f);
    head = SmoothSubtract(head, skullWound, 0.006f * f);
    // Added after the sockets are cut, or the cut would take most of the eyes away. At size 1 an
    // eye reaches back to z = 0.084 - 0.0125 = 0.0715 and the socket only to 0.094 - 0.02 = 0.074,
    // so the eyeball is rooted in the skull and does not float.
    eyes = Union(Sphere(at(-0.031f, 0.094f, 0.084f), 0.0125f * f), Sphere(at(0.031f, 0.094f, 0.084f), 0.0125f * f));
    head = Union(head, eyes);
    // Teeth along the gaping mouth.
    std::vector<Shape> teeth;
    // Six pairs at -2.5 to 2.5 steps span x from -0.024 to 0.024, inside the mouth's 0.028. The
    // mouth is open from y = 0.022 to 0.044, so the rows at 0.043 and 0.022 sit on its upper and
    // lower rims. Like the eyes, they must follow the cut.
    for (int i = 0; i < 6; ++i) {
        const float x = (static_cast<float>(i) - 2.5f) * 0.0095f;
        teeth.push_back(Ellipsoid(at(x, 0.043f, 0.1f), Vector3(0.0045f, 0.0065f, 0.004f) * f, lean));
        teeth.push_back(Ellipsoid(at(x * 0.9f, 0.022f, 0.097f), Vector3(0.0042f, 0.006f, 0.004f) * f, lean));
    }
    head = Union(head, Union(teeth));
    return Displace(head, 0.0012f * f, 0.02f, b.seed + 7);
}

// Models the trunk with the stubs of neck and hips, and returns the wound, the ribs across it and
// the spurs as separate shapes for painting. `spursOut` is assigned only when the build has spurs;
// otherwise it stays as passed in, and the caller tests it for null. The returned shapes are
// without the final bumps.
Shape Torso(const Build& b, const Skeleton& k, Shape& chestWound, Shape& ribs, Shape& spursOut) {
    const float f = b.scale * b.bulk;
    const Vector3 hips = k["Hips"], chest = k["Chest"], neck = k["Neck"];
    const Quaternion lean = Quaternion::Euler(b.hunch, 0, 0);
    // Offsets are given in the leaning chest's own frame and grow with scale but not with bulk.
    // Where a feature must stay on the surface of a thicker body, the calls multiply its depth by
    // bulk themselves.
    auto onChest = [&](float x, float y, float z) { return chest + lean * (Vector3(x, y, z) * b.scale); };
    const Vector3 shoulderL = k["UpperArm.L"], shoulderR = k["UpperArm.R"];
    const float chestBulk = f * b.shoulders, waistBulk = f * b.waist;  // shoulders and neck, belly and hips
    std::vector<Shape> parts = {
        Ellipsoid(hips + Vector3(0, -0.01f, 0) * b.scale, Vector3(0.15f, 0.1f, 0.1f) * waistBulk),  // pelvis
        Capsule(hips + Vector3(0, 0.04f, 0.005f) * b.scale, onChest(0, -0.06f, 0), 0.095f * waistBulk, 0.105f * f),  // a sunken belly
        Ellipsoid(onChest(0, 0.04f, 0), Vector3::Scale(Vector3(0.155f, 0.165f, 0.11f), b.chest) * f, lean),  // ribcage
        Capsule(shoulderL + Vector3(0.02f, 0.01f, 0) * f, shoulderR + Vector3(-0.02f, 0.01f, 0) * f, 0.052f * chestBulk),  // collarbones and shoulders
        Ellipsoid(onChest(0, 0.17f, -0.035f), Vector3(0.11f, 0.045f, 0.06f) * chestBulk, lean),     // trapezius
        Capsule(neck + Vector3(0, -0.04f, -0.005f) * b.scale, k["Head"] + Vector3(0, 0.03f, -0.005f) * b.scale, 0.046f * f, 0.042f * f),
        // Shoulder blades and a ridge of vertebrae: an emaciated back.
        Ellipsoid(onChest(-0.07f, 0.07f, -0.1f), Vector3(0.05f, 0.06f, 0.02f) * f, lean),
        Ellipsoid(onChest(0.07f, 0.07f, -0.1f), Vector3(0.05f, 0.06f, 0.02f) * f, lean),
        Sphere(k["Thigh.L"], 0.065f * f), Sphere(k["Thigh.R"], 0.065f * f),
    };
    for (int i = 0; i < 7; ++i) {
        // Runs from 0 to 1 inclusive, so the first vertebra sits at the lower back and the seventh
        // behind the chest. The row is a straight line between the two.
        const float t = static_cast<float>(i) / 6.0f;
        const Vector3 p = Vector3::Lerp(hips + Vector3(0, 0.06f, -0.085f) * f, onChest(0, 0.14f, -0.095f * b.bulk), t);
        parts.push_back(Sphere(p, 0.016f * f));
    }
    Shape body = SmoothUnion(parts, 0.035f * f);
    if (b.spurs) {
        // Bone breaking out of the back along the spine, longest between the shoulders.
        std::vector<Shape> spurs;
        for (int i = 0; i < 5; ++i) {
            const float t = 0.2f + 0.17f * static_cast<float>(i);
            const Vector3 root = Vector3::Lerp(hips + Vector3(0, 0.06f, -0.09f) * f, onChest(0, 0.12f, -0.13f * b.shoulders * b.bulk), t);
            // The sine peaks near t = 0.5, so the third of the five spurs, at t = 0.54, is the
            // longest: (0.06 + 0.07 * 0.995) * 1.32 is about 0.17 m, against 0.13 for the first
            // and 0.12 for the last.
            const float length = (0.06f + 0.07f * std::sin(t * 3.1f)) * b.scale;
            // `i % 2 * 2 - 1` gives -1, 1, -1 and so on, tilting the spurs slightly to alternate
            // sides. They point backwards and up in the chest's frame and taper to a fifth of
            // their root radius.
            spurs.push_back(Capsule(root, root + lean * Vector3(0.01f * static_cast<float>(i % 2 * 2 - 1), 0.5f, -0.85f).normalized() * length,
                                    0.02f * f, 0.004f * f));
        }
        spursOut = Union(spurs);
        body = SmoothUnion(body, spursOut, 0.012f * f);
    }
    // Ribs standing out on the flanks.
    std::vector<Shape> ridges;
    for (int i = 0; i < 4; ++i) {
        const float y = 0.06f - 0.045f * static_cast<float>(i);
        for (float x : {-1.0f, 1.0f})
            ridges.push_back(Capsule(onChest(0.075f * x, y, 0.09f * b.bulk), onChest(0.125f * x * b.bulk, y - 0.02f, 0.045f * b.bulk), 0.008f * f));
    }
    body = SmoothUnion(body, Union(ridges), 0.01f * f);
    // A torn chest: a hole in the flesh with the ribs across it.
    chestWound = Ellipsoid(onChest(0.055f, -0.02f, 0.115f * b.bulk), Vector3(0.055f, 0.065f, 0.05f) * f, lean);
    // The hole is cut after the flank ridges are blended in, so it goes through them too, and
    // before the bars are added, which would otherwise be cut away with the flesh.
    body = SmoothSubtract(body, chestWound, 0.012f * f);
    std::vector<Shape> bars;
    for (int i = 0; i < 3; ++i) {
        // The bars lie at y = 0.015, -0.015 and -0.045, and the hole is centred at -0.02, so they
        // cross its middle. They are joined sharply to stay apart as bare bone.
        const float y = 0.015f - 0.03f * static_cast<float>(i);
        bars.push_back(Capsule(onChest(0.015f, y, 0.094f * b.bulk), onChest(0.085f, y - 0.01f, 0.082f * b.bulk), 0.008f * f));
    }
    ribs = Union(bars);
    body = Union(body, ribs);
    return Displace(body, 0.002f * f, 0.04f, b.seed + 1);
}

// The clothes: a torn shirt over the torso, trousers to the shins, both ragged at their edges and holed.
Shape ShirtVolume(const Build& b, const Skeleton& k) {
    // This volume is not meshed; it goes to the painters as the region that takes the shirt's
    // colour. The body and both arms each build it from the same joints and seed, so the noise
    // gives the same ragged edge in each and the cloth lines up across the shoulder. Changing the
    // arguments for one piece would break that line.
    const float f = b.scale * b.bulk;
    // The half space faces down, so it keeps what lies above a level just under the spine joint
    // and gives the shirt its hem. The capsule is much wider than the torso, so the hem and the
    // holes decide where the cloth ends.
    const Shape torso = Intersect(Capsule(k["Spine"], k["Neck"] + Vector3(0, -0.04f, 0) * b.scale, 0.25f * f),
                                  HalfSpace(k["Spine"] + Vector3(0, -0.03f, 0) * b.scale, {0, -1, 0}));
    // The left sleeve reaches 60% of the way to the elbow and the right one 30%, for an uneven
    // tear.
    const Shape sleeves = Union(Capsule(k["UpperArm.L"], Vector3::Lerp(k["UpperArm.L"], k["Forearm.L"], 0.6f), 0.07f * f),
                                Capsule(k["UpperArm.R"], Vector3::Lerp(k["UpperArm.R"], k["Forearm.R"], 0.3f), 0.07f * f));
    const Shape cloth = Subtract(Union(torso, sleeves), Sphere(k["Head"] + Vector3(0, 0.02f, 0.04f) * b.scale, 0.11f * f));
    // Rips: the skin shows through.
    const Shape rips = Union({Ellipsoid(k["Spine"] + Vector3(-0.1f, 0.06f, 0.1f) * f, Vector3(0.06f, 0.08f, 0.07f) * f),
                              Ellipsoid(k["Chest"] + Vector3(-0.12f, -0.05f, -0.1f) * f, Vector3(0.07f, 0.06f, 0.09f) * f),
                              Ellipsoid(k["Chest"] + Vector3(0.13f, 0.02f, -0.06f) * f, Vector3(0.05f, 0.07f, 0.08f) * f)});
    // An amplitude of 0.022 is over ten times the skin's bumps of about 0.002. On a region used
    // for colour it moves the border of the cloth and leaves the body's form alone.
    return Displace(Subtract(cloth, rips), 0.022f * b.scale, 0.022f, b.seed + 40);
}

Shape TrouserVolume(const Build& b, const Skeleton& k) {
    const float f = b.scale * b.bulk;
    const Shape waist = Ellipsoid(k["Hips"] + Vector3(0, -0.01f, 0) * b.scale, Vector3(0.2f, 0.13f, 0.16f) * f);
    // This leg ends 60% of the way down the shin. As with the shirt, the body and both legs use
    // the same volume, so the cloth continues across the hip.
    const Shape left = Capsule(k["Thigh.L"], Vector3::Lerp(k["Shin.L"], k["Foot.L"], 0.6f), 0.11f * f);
    const Shape right = Capsule(k["Thigh.R"], k["Shin.R"] + Vector3(0, 0.03f, 0) * b.scale, 0.11f * f);  // torn off at the knee
    const Shape holes = Union(Sphere(k["Shin.L"] + Vector3(0, 0.02f, 0.05f) * f, 0.045f * f), Sphere(k["Thigh.R"] + Vector3(-0.04f, -0.2f, -0.06f) * f, 0.04f * f));
    return Displace(Subtract(Union({waist, left, right}), holes), 0.018f * b.scale, 0.025f, b.seed + 41);
}

Shape Blood(const Build& b, Vector3 at, Vector3 size, float ragged, std::uint32_t seed) {
    // Size and raggedness follow the scale alone, so a bulkier body gets no larger stain. Callers
    // place the centre themselves, already scaled.
    return Displace(Ellipsoid(at, size * b.scale), ragged * b.scale, 0.02f, seed);
}

// A skinned piece of the body below the model's root: the shape meshed, painted and weighted to its bones.
void AddPiece(ModelSpec& m, const std::string& root, const Build& b, const Skeleton& k, const char* node, const Shape& shape, float cellSize,
              std::size_t budget, const std::vector<std::string>& bones, const ColorFunction& color, Vector3 uvCenter, Vector3 uvAxis) {
    OrganicOptions o;
    o.cellSize = cellSize;
    o.triangleBudget = budget;
    o.color = color;
    // The segments carry indices into this skeleton's joint list, so `k` must be the one whose
    // AddTo filled the model. Naming the bones limits what can pull on a piece: a left leg offers
    // no right thigh to its vertices.
    o.bones = k.Segments(bones);
    o.blend = 0.05f * b.scale;
    o.uvCenter = uvCenter;
    o.uvAxis = uvAxis;
    // Dividing by the scale cancels the size of the figure: a point 1.32 m from the centre on the
    // beast maps like one 1 m away on the walker.
    o.uvScale = 1.0f / b.scale;
    NodeSpec n(node, root);
    n.skinned = true;
    n.meshes.push_back(MakeOrganic(shape, o).mesh);
    m.nodes.push_back(std::move(n));
}

// Assembles an upright figure. The root and the skeleton's nodes go in first, then the shapes are
// built around the joints, and finally each piece is painted and meshed as its own node. The
// pieces overlap where they join, and each paints the overlap as a wound, so removing a limb shows
// raw flesh on both sides.
void AddStanding(UndeadModel& out, const Build& b, const std::string& name) {
    ModelSpec& m = out.model;
    const Skeleton k = StandingSkeleton(b);
    m.nodes.emplace_back(name, "");
    k.AddTo(m, name);

    Shape eyes, sockets, mouth, skullWound, chestWound, ribs, spurs;
    const Shape torso = Torso(b, k, chestWound, ribs, spurs);
    // The tilt must equal headLean in StandingSkeleton, so the two factors of 0.35 have to change
    // together.
    const Shape head = Head(b, k, Quaternion::Euler(b.hunch * 0.35f, 0, 0), eyes, sockets, mouth, skullWound);
    const Shape armL = Arm(b, k, ".L", HangingHand(-1)), armR = Arm(b, k, ".R", HangingHand(1));
    const Shape legL = Leg(b, k, ".L"), legR = Leg(b, k, ".R");
    const float f = b.scale * b.bulk;

    // Bone stubs inside the joints: shown with the stump when the piece is gone.
    const Shape stumpBones = Union({Capsule(k["UpperArm.L"] + Vector3(0.02f, 0, 0) * f, k["UpperArm.L"] + (k["Forearm.L"] - k["UpperArm.L"]) * 0.12f, 0.013f * f),
                                    Capsule(k["UpperArm.R"] + Vector3(-0.02f, 0, 0) * f, k["UpperArm.R"] + (k["Forearm.R"] - k["UpperArm.R"]) * 0.12f, 0.013f * f),
                                    Capsule(k["Thigh.L"], k["Thigh.L"] + (k["Shin.L"] - k["Thigh.L"]) * 0.14f, 0.017f * f),
                                    Capsule(k["Thigh.R"], k["Thigh.R"] + (k["Shin.R"] - k["Thigh.R"]) * 0.14f, 0.017f * f),
                                    Capsule(k["Neck"], k["Head"] + (k["Head"] - k["Neck"]) * 0.35f, 0.011f * f)});
    // `body` is what gets meshed, with the bone stubs inside it. `figure` below is the whole
    // undead without the stubs and serves the painters only, so a limb can be shaded by the torso
    // beside it.
    const Shape body = Union(torso, stumpBones);
    const Shape stumps = Union({armL, armR, legL, legR, head});
    const Shape figure = Union({torso, armL, armR, legL, legR, head});
    const float reach = 0.04f * f;

    // The body's grid is coarser than those below: 0.014 for the walker, against 0.0052 for the
    // head, 0.0065 for the arms and 0.011 for the legs. The crowd factor of 1.6 makes it 0.0224.
    const float cell = 0.014f * f * b.cell;
    const Vector3 up(0, 1, 0);
    auto piece = [&](const char* node, const Shape& shape, float cellSize, std::size_t budget, std::vector<std::string> bones,
                     const ColorFunction& color, Vector3 uvCenter, Vector3 uvAxis) {
        AddPiece(m, name, b, k, node, shape, cellSize, budget, bones, color, uvCenter, uvAxis);
    };

    // The body: skin, the shirt and trousers, blood down the chest, the wound, and a stump wherever a piece joins.
    Painter bodyPaint(b.skin);
    bodyPaint.Occlude(figure, reach);
    if (b.trousers) bodyPaint.Add({TrouserVolume(b, k), b.trouserColor, 0.005f, 0.45f});
    if (b.shirt) bodyPaint.Add({ShirtVolume(b, k), b.shirtColor, 0.005f, 0.45f});
    bodyPaint.Add({Blood(b, k["Chest"] + Vector3(0.04f, -0.12f, 0.12f) * f, {0.07f, 0.16f, 0.06f}, 0.025f, b.seed + 50), kBlood, 0.01f, 0.3f});
    bodyPaint.Add({Blood(b, k["Neck"] + Vector3(0, -0.02f, 0.05f) * f, {0.06f, 0.06f, 0.05f}, 0.02f, b.seed + 51), kBlood, 0.01f, 0.3f});
    bodyPaint.Add({chestWound, kDarkWound, 0.01f, 0.2f});
    // Colours the body's skin where it lies inside a limb or the head. While the piece is
    // attached, that skin is hidden within it.
    bodyPaint.Add({stumps, kWound, 0.004f, 0.25f});
    bodyPaint.Add({Offset(stumpBones, 0.002f * f), kBone, 0.003f, 0.15f});
    // The ribs' surface was bumped by up to 0.002 * f when the torso was displaced. Growing the
    // region by the same amount keeps that surface within the bone's colour.
    bodyPaint.Add({Offset(ribs, 0.002f * f), kBone, 0.003f, 0.15f});
    if (spurs) bodyPaint.Add({Offset(spurs, 0.001f * f), kBone, 0.004f, 0.2f});
    piece("BodyMesh", body, cell, b.bodyBudget, {"Hips", "Spine", "Chest", "Neck", "Shoulder.L", "Shoulder.R"}, bodyPaint.function(), k["Spine"], up);

    Painter headPaint(b.skin);
    // The head is occluded by its own shape alone and over half the reach, as its hollows are far
    // smaller than the body's.
    headPaint.Occlude(head, reach * 0.5f);
    headPaint.Add({Blood(b, k["Jaw"] + Vector3(0, -0.02f, 0.06f) * f, {0.05f, 0.05f, 0.04f}, 0.015f, b.seed + 52), kBlood, 0.006f, 0.3f});
    headPaint.Add({Offset(mouth, 0.004f * f), kDarkWound, 0.004f, 0.2f});
    headPaint.Add({Offset(sockets, 0.004f * f), kSocket, 0.004f, 0.1f});
    headPaint.Add({Offset(eyes, 0.0015f * f), kEye, 0.002f, 0.1f});
    headPaint.Add({Offset(skullWound, 0.006f * f), kBone, 0.006f, 0.25f});
    // Patchy hair on the scalp.
    headPaint.Add({Displace(Ellipsoid(k["Head"] + Vector3(0, 0.16f, -0.03f) * f, Vector3(0.085f, 0.06f, 0.09f) * f), 0.025f * f, 0.02f, b.seed + 53),
                   Rgb{0.1f, 0.09f, 0.07f}, 0.004f, 0.4f});
    // The counterpart of the body's stump colour: the part of the neck that lies inside the torso
    // becomes an open wound. An offset of 0 leaves the torso's shape as it is.
    headPaint.Add({Offset(torso, 0.0f), kWound, 0.004f, 0.25f});
    piece("HeadMesh", head, 0.0052f * b.scale * b.headSize * b.cell, b.headBudget, {"Neck", "Head", "Jaw"}, headPaint.function(), k["Head"], up);

    for (const char* side : {".L", ".R"}) {
        const bool left = std::string(side) == ".L";
        Painter armPaint(b.skin);
        armPaint.Occlude(figure, reach * 0.6f);
        if (b.shirt) armPaint.Add({ShirtVolume(b, k), b.shirtColor, 0.005f, 0.45f});
        armPaint.Add({Blood(b, k[std::string("Hand") + side] + (k.Find(std::string("Hand") + side).tail - k[std::string("Hand") + side]) * 0.8f,
                            {0.02f, 0.035f, 0.03f}, 0.01f, b.seed + (left ? 54 : 55)),
                      kBlood, 0.008f, 0.3f});
        armPaint.Add({Offset(torso, 0.0f), kWound, 0.004f, 0.25f});
        // The mapping axis runs from shoulder to wrist, because the arm hangs at a slant; the
        // body, head and legs use the upright axis.
        piece(left ? "ArmMesh.L" : "ArmMesh.R", left ? armL : armR, 0.0065f * f * b.cell, b.armBudget,
              {std::string("UpperArm") + side, std::string("Forearm") + side, std::string("Hand") + side}, armPaint.function(),
              k[std::string("UpperArm") + side], (k[std::string("Hand") + side] - k[std::string("UpperArm") + side]).normalized());
    }
    for (const char* side : {".L", ".R"}) {
        const bool left = std::string(side) == ".L";
        Painter legPaint(b.skin);
        legPaint.Occlude(figure, reach);
        if (b.trousers) legPaint.Add({TrouserVolume(b, k), b.trouserColor, 0.005f, 0.45f});
        legPaint.Add({Offset(torso, 0.0f), kWound, 0.004f, 0.25f});
        piece(left ? "LegMesh.L" : "LegMesh.R", left ? legL : legR, 0.011f * f * b.cell, b.legBudget,
              {std::string("Thigh") + side, std::string("Shin") + side, std::string("Foot") + side}, legPaint.function(),
              k[std::string("Thigh") + side], up);
    }
}

// ---- the crawler: lying on its belly, torn off at the waist, dragging itself on its arms -------------------------

Skeleton CrawlerSkeleton(const Build& b) {
    // The first 14 joints have the same names and order as the standing skeleton's, so their bone
    // indices match; only the leg joints are absent. This lets Arm and Head work on either
    // skeleton. The pose is written out directly, with the body along z close to the ground, so
    // hunch plays no part.
    std::vector<Joint> joints = {
        {"Hips", "", {0, 0.1f, -0.4f}, {0, 0.11f, -0.24f}, 0.1f},
        {"Spine", "Hips", {0, 0.11f, -0.24f}, {0, 0.125f, -0.04f}, 0.1f},
        {"Chest", "Spine", {0, 0.125f, -0.04f}, {0, 0.18f, 0.17f}, 0.12f},
        {"Neck", "Chest", {0, 0.18f, 0.17f}, {0, 0.23f, 0.24f}, 0.045f},
        {"Head", "Neck", {0, 0.23f, 0.24f}, {0, 0.41f, 0.26f}, 0.08f},
        {"Jaw", "Head", {0, 0.27f, 0.265f}, {0, 0.215f, 0.33f}, 0.03f},
    };
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const std::string s_ = side == 0 ? ".L" : ".R";
        // The arms reach ahead to the ground, elbows out, hands flat and clawing.
        const Vector3 upper(0.17f * x, 0.17f, 0.1f), elbow(0.28f * x, 0.12f, 0.3f), wrist(0.3f * x, 0.035f, 0.52f);
        joints.push_back({"Shoulder" + s_, "Chest", {0.05f * x, 0.17f, 0.09f}, upper, 0.05f});
        joints.push_back({"UpperArm" + s_, "Shoulder" + s_, upper, elbow, 0.04f});
        joints.push_back({"Forearm" + s_, "UpperArm" + s_, elbow, wrist, 0.032f});
        joints.push_back({"Hand" + s_, "Forearm" + s_, wrist, {0.31f * x, 0.018f, 0.68f}, 0.02f});
    }
    for (Joint& j : joints) {
        j.position = j.position * b.scale;
        j.tail = j.tail * b.scale;
        j.radius *= b.scale * b.bulk;
    }
    return Skeleton(std::move(joints));
}

// Follows the same course as AddStanding, with a torso of its own that lies along z and ends in a
// tear at the waist. Arms and head come from the shared builders, posed for the ground.
void AddCrawler(UndeadModel& out, const Build& b, const std::string& name) {
    ModelSpec& m = out.model;
    const Skeleton k = CrawlerSkeleton(b);
    m.nodes.emplace_back(name, "");
    k.AddTo(m, name);
    const float f = b.scale * b.bulk;
    const Vector3 chest = k["Chest"], spine = k["Spine"], hips = k["Hips"];

    // The torso lies along z: ribcage, a wasted belly, the waist torn open behind, the spine sticking out of it.
    std::vector<Shape> parts = {
        Ellipsoid(chest + Vector3(0, 0, 0.02f) * f, Vector3(0.155f, 0.105f, 0.16f) * f),
        Capsule(spine + Vector3(0, -0.01f, 0.05f) * f, hips + Vector3(0, -0.02f, -0.06f) * f, 0.1f * f, 0.092f * f),
        Capsule(k["UpperArm.L"] + Vector3(0.02f, 0, 0) * f, k["UpperArm.R"] + Vector3(-0.02f, 0, 0) * f, 0.05f * f),
        Ellipsoid(chest + Vector3(0, 0.08f, 0.12f) * f, Vector3(0.11f, 0.05f, 0.07f) * f),  // the hunched shoulders
        Capsule(k["Neck"] + Vector3(0, -0.03f, -0.04f) * f, k["Head"] + Vector3(0, 0.03f, 0) * f, 0.046f * f, 0.042f * f),
        Ellipsoid(chest + Vector3(-0.07f, 0.08f, -0.02f) * f, Vector3(0.05f, 0.02f, 0.06f) * f),
        Ellipsoid(chest + Vector3(0.07f, 0.08f, -0.02f) * f, Vector3(0.05f, 0.02f, 0.06f) * f),
    };
    for (int i = 0; i < 7; ++i) {
        const float t = static_cast<float>(i) / 6.0f;
        parts.push_back(Sphere(Vector3::Lerp(hips + Vector3(0, 0.085f, -0.05f) * f, chest + Vector3(0, 0.1f, 0.08f) * f, t), 0.016f * f));
    }
    Shape torso = SmoothUnion(parts, 0.035f * f);
    // Torn at the waist: cut off behind, raggedly.
    const Shape tear = Displace(HalfSpace(hips + Vector3(0, 0, -0.08f) * f, {0, 0, -1}), 0.03f * f, 0.03f, b.seed + 60);
    // The half space faces backwards, so the part in front of the tear is kept. The belly would
    // end 0.06 + 0.092 = 0.152 * f behind the hips; the cut at 0.08 * f takes that rounded end
    // off, and noise of 0.03 * f makes the edge ragged.
    torso = SmoothIntersect(torso, tear, 0.01f * f);
    const Shape spineBone = Union({Capsule(hips + Vector3(0, 0.02f, -0.02f) * f, hips + Vector3(0.01f, 0.03f, -0.24f) * f, 0.017f * f),
                                   Sphere(hips + Vector3(0.005f, 0.03f, -0.15f) * f, 0.026f * f),
                                   Sphere(hips + Vector3(0.01f, 0.03f, -0.22f) * f, 0.024f * f)});
    // Entrails hanging out of the tear and trailing on the ground.
    const Shape guts = SmoothUnion({Capsule(hips + Vector3(-0.04f, -0.02f, -0.08f) * f, hips + Vector3(-0.08f, -0.06f, -0.22f) * f, 0.03f * f),
                                    Capsule(hips + Vector3(-0.08f, -0.06f, -0.22f) * f, hips + Vector3(-0.02f, -0.07f, -0.36f) * f, 0.027f * f),
                                    Capsule(hips + Vector3(0.05f, -0.03f, -0.09f) * f, hips + Vector3(0.09f, -0.066f, -0.2f) * f, 0.028f * f),
                                    Capsule(hips + Vector3(0.09f, -0.066f, -0.2f) * f, hips + Vector3(0.16f, -0.072f, -0.28f) * f, 0.024f * f)},
                                   0.015f * f);
    // Ribs on the flanks, and the same torn chest as the others.
    std::vector<Shape> ridges;
    for (int i = 0; i < 4; ++i)
        for (float x : {-1.0f, 1.0f}) {
            const float z = 0.08f - 0.045f * static_cast<float>(i);
            ridges.push_back(Capsule(chest + Vector3(0.09f * x, 0.05f, z) * f, chest + Vector3(0.14f * x, -0.02f, z - 0.02f) * f, 0.008f * f));
        }
    torso = SmoothUnion(torso, Union(ridges), 0.01f * f);
    // Spine and entrails join only now, after the cut, since they reach well behind the tear and
    // would have been cut off with the belly.
    const Shape body = Displace(Union({torso, spineBone, guts}), 0.0018f * f, 0.04f, b.seed + 1);

    Shape eyes, sockets, mouth, skullWound;
    // A negative angle tips the face up, the opposite of a hunch, so the head looks ahead from the
    // ground.
    const Shape head = Head(b, k, Quaternion::Euler(-12, 0, 0), eyes, sockets, mouth, skullWound);
    // The hand lies flat: knuckles across x and fingers curling into the ground. The thumb's x has
    // the opposite sign to the side, so it points towards the middle.
    const auto flatHand = [](float x) { return HandFrame{{1, 0, 0}, Vector3(0, -0.85f, 0.2f).normalized(), Vector3(-x * 0.8f, 0, 0.2f)}; };
    const Shape armL = Arm(b, k, ".L", flatHand(-1)), armR = Arm(b, k, ".R", flatHand(1));
    const Shape figure = Union({body, head, armL, armR});
    const Shape stumpBones = Union({Capsule(k["UpperArm.L"] + Vector3(0.02f, 0, 0) * f, Vector3::Lerp(k["UpperArm.L"], k["Forearm.L"], 0.12f), 0.013f * f),
                                    Capsule(k["UpperArm.R"] + Vector3(-0.02f, 0, 0) * f, Vector3::Lerp(k["UpperArm.R"], k["Forearm.R"], 0.12f), 0.013f * f),
                                    Capsule(k["Neck"], k["Head"] + (k["Head"] - k["Neck"]) * 0.35f, 0.011f * f)});
    const float reach = 0.04f * f;

    Painter bodyPaint(b.skin);
    bodyPaint.Occlude(figure, reach);
    bodyPaint.Add({Displace(Capsule(chest + Vector3(0, 0, 0.16f) * f, spine, 0.2f * f), 0.02f * f, 0.022f, b.seed + 40), b.shirtColor, 0.005f, 0.45f});
    bodyPaint.Add({Blood(b, hips + Vector3(0, 0, -0.08f) * f, {0.16f, 0.14f, 0.08f}, 0.03f, b.seed + 61), kBlood, 0.012f, 0.3f});
    bodyPaint.Add({Offset(guts, 0.002f * f), Rgb{0.5f, 0.22f, 0.26f}, 0.004f, 0.6f});
    // This half space faces forwards and keeps what lies behind 0.06 * f. With the cut at about
    // 0.08 * f, that leaves the torn face and a narrow band of flesh before it.
    bodyPaint.Add({Offset(Intersect(torso, HalfSpace(hips + Vector3(0, 0, -0.06f) * f, {0, 0, 1})), 0.0f), kDarkWound, 0.01f, 0.25f});
    bodyPaint.Add({Offset(spineBone, 0.002f * f), kBone, 0.003f, 0.2f});
    bodyPaint.Add({Union({head, armL, armR}), kWound, 0.004f, 0.25f});
    bodyPaint.Add({Offset(stumpBones, 0.002f * f), kBone, 0.003f, 0.15f});
    // The mapping axis is z here, along the lying body, where the standing figures use y.
    AddPiece(m, name, b, k, "BodyMesh", Union(body, stumpBones), 0.014f * f, b.bodyBudget, {"Hips", "Spine", "Chest", "Neck", "Shoulder.L", "Shoulder.R"},
             bodyPaint.function(), spine, {0, 0, 1});

    Painter headPaint(b.skin);
    headPaint.Occlude(head, reach * 0.5f);
    headPaint.Add({Blood(b, k["Jaw"] + Vector3(0, -0.02f, 0.06f) * f, {0.05f, 0.05f, 0.04f}, 0.015f, b.seed + 52), kBlood, 0.006f, 0.3f});
    headPaint.Add({Offset(mouth, 0.004f * f), kDarkWound, 0.004f, 0.2f});
    headPaint.Add({Offset(sockets, 0.004f * f), kSocket, 0.004f, 0.1f});
    headPaint.Add({Offset(eyes, 0.0015f * f), kEye, 0.002f, 0.1f});
    headPaint.Add({Offset(skullWound, 0.006f * f), kBone, 0.006f, 0.25f});
    headPaint.Add({torso, kWound, 0.004f, 0.25f});
    AddPiece(m, name, b, k, "HeadMesh", head, 0.0052f * b.scale * b.headSize, b.headBudget, {"Neck", "Head", "Jaw"}, headPaint.function(),
             k["Head"], {0, 1, 0});

    for (const char* side : {".L", ".R"}) {
        const bool left = std::string(side) == ".L";
        const std::string hand = std::string("Hand") + side, upper = std::string("UpperArm") + side;
        Painter armPaint(b.skin);
        armPaint.Occlude(figure, reach * 0.6f);
        armPaint.Add({Blood(b, k[hand] + (k.Find(hand).tail - k[hand]) * 0.7f, {0.03f, 0.025f, 0.05f}, 0.01f, b.seed + (left ? 54 : 55)), kBlood, 0.008f, 0.3f});
        armPaint.Add({torso, kWound, 0.004f, 0.25f});
        AddPiece(m, name, b, k, left ? "ArmMesh.L" : "ArmMesh.R", left ? armL : armR, 0.0065f * f, b.armBudget,
                 {upper, std::string("Forearm") + side, hand}, armPaint.function(), k[upper], (k[hand] - k[upper]).normalized());
    }
}

}  // namespace

// The returned text is more than a label: MakeUndead builds the model's name, its root node and
// the controller's path from it, so renaming a kind here moves all three.
const char* UndeadName(UndeadKind kind) {
    switch (kind) {
        case UndeadKind::Walker: return "Walker";
        case UndeadKind::Runner: return "Runner";
        case UndeadKind::Grabber: return "Grabber";
        case UndeadKind::Beast: return "Beast";
        case UndeadKind::Crawler: return "Crawler";
    }
    // Reached only by a value outside the five kinds, for instance one cast from a number.
    return "Undead";
}

// Builds one kind from its numbers to a finished model: shape settings first, then name and
// material, then skeleton and pieces, and the clips last. With `crowd` the shapes, colours and
// joints stay the same, and only the mesh settings and the name change.
UndeadModel MakeUndead(UndeadKind kind, bool crowd) {
    UndeadModel out;
    Build b = BuildOf(kind);
    if (crowd) {
        // An eighth of the triangles, for hundreds drawn at once: the same bones, pieces and clips.
        b.bodyBudget = 200;
        b.headBudget = 110;
        b.armBudget = 70;
        b.legBudget = 60;
        b.cell = 1.6f;
    }
    // The crowd variant gets a name and controller of its own: a walker becomes "WalkerCrowd" with
    // "controllers/WalkerCrowd.json".
    const std::string name = std::string(UndeadName(kind)) + (crowd ? "Crowd" : "");
    out.model.name = name;
    out.model.controller = "controllers/" + name + ".json";
    // One material over every piece, its colours in the vertices; it takes the dissolve.
    out.model.materials = {{"UndeadFlesh", 1, 1, 1, 0.0f, 0.85f, "Dissolve"}};
    // The crawler lacks leg joints and rests in another pose, so it has separate clips. The four
    // upright kinds share one set, varied by style. Both sets take the scale that was applied to
    // the joints.
    if (kind == UndeadKind::Crawler) {
        AddCrawler(out, b, name);
        AddCrawlerClips(out, b.scale);
    } else {
        AddStanding(out, b, name);
        AddHumanoidClips(out, HumanoidStyleOf(kind), b.scale);
    }
    return out;
}

}  // namespace modelgen
