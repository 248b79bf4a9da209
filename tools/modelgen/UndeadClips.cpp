// Angles are degrees in the game's frame: turning a bone about x by a negative angle swings a limb that hangs
// down forward (and leans a bone that points up backward); about z by a negative angle swings a left limb out to
// the side (TurnBoth mirrors it for the right).
#include "UndeadClips.h"

#include <cmath>

#include "PoseClips.h"

namespace modelgen {

namespace {

// Phases below count whole cycles from 0 to 1, so a sine of this times the phase, or of a whole
// multiple of it, ends where it began and the looped clips close without a jump.
constexpr float kTwoPi = 6.2831853f;

float Positive(float v) { return v > 0 ? v : 0; }

// The stance every action starts from and returns to: a slight crouch, arms half raised.
Pose Stance(const HumanoidStyle& style) {
    // The result depends on the style alone, so every clip that begins and ends on it meets the
    // others in the same pose. The arms rise with reach: 0.95 gives -25 * 0.95 - 5 = -28.75
    // degrees, 0.35 gives -13.75. The head's tilt of 10 about z makes the stance lopsided, which
    // matters when a pose is mirrored.
    Pose p;
    p.TurnBoth("UpperArm", {-25.0f * style.reach - 5, 0, -6}).TurnBoth("Forearm", {-20, 0, 0});
    p.TurnBoth("Thigh", {-6, 0, style.heavy ? -6.0f : -2.0f}).TurnBoth("Shin", {10, 0, 0}).TurnBoth("Foot", {-4, 0, 0});
    p.Turn("Neck", {-6, 0, 0}).Turn("Head", {0, 0, 10}).Turn("Jaw", {10, 0, 0});
    return p;
}

// Poses one moment of the stride from a zero pose, not from Stance, so every angle here is the
// whole angle. At phase 0 the legs pass each other, at 0.25 the left leg is furthest forward, at
// 0.75 the right one.
Pose Gait(const HumanoidStyle& style, float phase, bool run, float scale) {
    // s places the thighs, and c, its rate of change, tells which leg is coming forward: the left
    // while c is positive, the right while it is negative.
    const float s = std::sin(kTwoPi * phase), c = std::cos(kTwoPi * phase);
    const float swing = (run ? 40.0f : 24.0f) * style.stride;
    const float knee = run ? 95.0f : 50.0f;
    // A limping walk cuts the right leg's swing and knee bend to 0.55; a run ignores the limp.
    const float drag = style.limp && !run ? 0.55f : 1.0f;
    Pose p;
    const float thighL = -swing * s, thighR = swing * s * drag;
    // The knee bends while its own leg comes forward, which lifts the foot past the standing one.
    // Walking at phase 0 the left shin is at 6 + 50 = 56 degrees and the right at 6; at phase 0.5
    // the right reaches 56 too, or 6 + 27.5 = 33.5 with a limp. The constant 6 keeps the knee from
    // ever locking straight.
    const float shinL = 6 + knee * std::pow(Positive(c), 1.3f), shinR = 6 + knee * drag * std::pow(Positive(-c), 1.3f);
    p.Turn("Thigh.L", {thighL, 0, 0}).Turn("Thigh.R", {thighR, style.limp && !run ? -12.0f : 0.0f, 0});
    p.Turn("Shin.L", {shinL, 0, 0}).Turn("Shin.R", {shinR, 0, 0});
    // Each foot takes back a little over half of the pitch its thigh and shin add up to, so the
    // sole stays nearer to level: 56 degrees of leg gives -30.8 at the foot.
    p.Turn("Foot.L", {-(thighL + shinL) * 0.55f, 0, 0}).Turn("Foot.R", {-(thighR + shinR) * 0.55f, 0, 0});
    // The body rides up and down, rolls over the standing leg and twists against the legs.
    const float bob = (run ? 0.05f : 0.03f) * scale;
    // Using |s| makes the body sink twice a cycle, lowest when the legs are spread widest and
    // highest as they pass. The limp sinks it further in the second half only: at phase 0.75 a
    // limping walk is down 0.03 + 0.02 = 0.05 times scale.
    p.Move("Hips", {0, -bob * std::fabs(s) - (style.limp && !run ? 0.02f * scale * Positive(-s) : 0.0f), 0});
    p.Turn("Hips", {run ? 8.0f : 2.0f, 6 * s, (style.heavy ? 7.0f : 4.0f) * s});
    // Spine and chest twist against the hips: with s = 1 the hips turn 6 degrees about y and these
    // two take back 4 and 7.
    p.Turn("Spine", {(run ? 14.0f : 4.0f) + 2 * std::sin(2 * kTwoPi * phase), -4 * s, 0});
    p.Turn("Chest", {run ? 6.0f : 2.0f, -7 * s, -3 * s});
    // Neck and head undo the forward lean of the bones below, so the face looks ahead. Running,
    // hips, spine and chest lean 8 + 14 + 6 = 28 and these return 18 + 6; walking, 2 + 4 + 2 = 8
    // is returned by the neck alone. Change one lean and these must follow.
    p.Turn("Neck", {run ? -18.0f : -8.0f, 0, 0});
    p.Turn("Head", {3 * std::sin(2 * kTwoPi * phase) + (run ? -6.0f : 0.0f), 4 * s, 12 + 3 * s});
    p.Turn("Jaw", {12 + 6 * std::sin(2 * kTwoPi * phase), 0, 0});
    if (run) {
        // Arms flail forward, out of step with the legs.
        p.Turn("UpperArm.L", {-55 * style.reach - 20 + 40 * s, 0, -12}).Turn("UpperArm.R", {-55 * style.reach - 20 - 40 * s, 0, 12});
        p.TurnBoth("Forearm", {-45, 0, 0}).TurnBoth("Hand", {15, 0, 0});
    } else {
        // One arm reaches for the living, the other swings dead at its side.
        p.Turn("UpperArm.L", {-80 * style.reach + 5 * s, 0, -8}).Turn("Forearm.L", {-18, 0, 0}).Turn("Hand.L", {20, 0, 0});
        // This arm has the same sign of s as the right thigh, so it swings along with its leg and
        // not against it as in a natural walk.
        p.Turn("UpperArm.R", {-25 * style.reach + 14 * s, 0, 6}).Turn("Forearm.R", {-12 - 6 * c, 0, 0});
        p.Turn("Shoulder.R", {0, 0, -6});
    }
    // Nothing here adds the stance, so the locomotion clips do not start on the pose that the
    // actions start from.
    return p;
}

// Layers small waves over the stance: a slow sway once a cycle and quicker movement twice a cycle.
// The eighth power in the hand's twitch flattens the sine to almost nothing except near its three
// peaks, so the hand jerks briefly instead of waving.
Pose Idle(const HumanoidStyle& style, float phase, float scale) {
    const float s = std::sin(kTwoPi * phase), s2 = std::sin(2 * kTwoPi * phase);
    Pose p = Stance(style);
    p.Move("Hips", {0.015f * scale * s, -0.01f * scale * std::fabs(s), 0});
    p.Turn("Hips", {0, 0, 3 * s});
    p.Turn("Spine", {2 * s2, 0, -2 * s}).Turn("Chest", {2 * s2, 3 * s, 0});
    p.Turn("Head", {4 * s2, 6 * s, 6 * s}).Turn("Jaw", {6 * Positive(s2), 0, 0});
    p.Turn("UpperArm.L", {4 * s2, 0, 0}).Turn("UpperArm.R", {-4 * s2, 0, 0});
    // A twitch of the right hand now and then.
    p.Turn("Hand.R", {25 * std::pow(Positive(std::sin(3 * kTwoPi * phase)), 8.0f), 0, 0});
    return p;
}

// Death poses lie on the ground: the hips drop from their height to a body's thickness above it.
Pose Lying(float scale, bool onBack, float spin) {
    // Starts from a zero pose, so callers set arms, neck and head as whole angles without the
    // stance beneath them. The hips go 0.72 times scale backward or forward as well as down, to
    // the side the body falls to. A spin turns the body about y.
    Pose p;
    p.Turn("Hips", {onBack ? -88.0f : 86.0f, spin, 0}).Move("Hips", Vector3(0, -0.85f, onBack ? -0.72f : 0.72f) * scale);
    p.TurnBoth("Thigh", {-4, 0, -6}).TurnBoth("Shin", {8, 0, 0}).TurnBoth("Foot", {onBack ? 20.0f : -30.0f, 0, 0});
    return p;
}

std::vector<ClipSpec> HumanoidClips(const HumanoidStyle& style, float scale) {
    // Pace multiplies lengths and key times, so a larger value is slower: at 1.25 the walk takes
    // 1.35 * 1.25 = 1.6875 seconds, at 0.85 the run takes 0.612.
    const float pace = style.pace;
    const Pose stance = Stance(style);
    std::vector<ClipSpec> clips;
    // The sampler divides the clip's time by the same length the clip is given, so the phase
    // covers exactly one cycle; the two lengths must change together. The lambdas capture locals
    // by reference and are valid only while this function runs.
    clips.push_back(SampledClip("Idle", 3.2f * pace, true, [&](float t) { return Idle(style, t / (3.2f * pace), scale); }));
    const float walk = 1.35f * pace, run = 0.72f * pace;
    clips.push_back(SampledClip("walk_b", walk, true, [&](float t) { return Gait(style, t / walk, false, scale); }));
    clips.push_back(SampledClip("run_c", run, true, [&](float t) { return Gait(style, t / run, true, scale); }));

    // A menacing stance for galleries: arms out, mouth open, one foot forward.
    Pose menace = stance;
    menace.TurnBoth("UpperArm", {-60, 0, -14}).TurnBoth("Forearm", {-10, 0, 0}).TurnBoth("Hand", {15, 0, 0});
    menace.Turn("Thigh.L", {-18, 0, 0}).Turn("Shin.L", {12, 0, 0}).Turn("Thigh.R", {12, 0, 0}).Turn("Shin.R", {14, 0, 0});
    menace.Turn("Jaw", {22, 0, 0}).Turn("Head", {-8, 0, 6}).Move("Hips", Vector3(0, -0.03f, 0) * scale);
    // A single key in a looped clip holds the pose still.
    clips.push_back(KeyedClip("Pose", 1, true, {{0, menace}}));

    // Attacks. The strike's moment calls "attackAudio" on the enemy (its attack sound).
    {
        Pose raised = stance;
        raised.TurnBoth("UpperArm", {-165, 0, -12}).TurnBoth("Forearm", {-35, 0, 0}).Turn("Chest", {-14, 0, 0}).Turn("Spine", {-6, 0, 0});
        raised.Turn("Head", {-12, 0, 0}).Turn("Jaw", {32, 0, 0}).Move("Hips", Vector3(0, 0.02f, -0.03f) * scale);
        Pose slam = stance;
        slam.TurnBoth("UpperArm", {-45, 0, -6}).TurnBoth("Forearm", {-8, 0, 0}).Turn("Chest", {32, 0, 0}).Turn("Spine", {16, 0, 0});
        slam.Turn("Head", {12, 0, 0}).Turn("Jaw", {8, 0, 0}).Move("Hips", Vector3(0, -0.08f, 0.1f) * scale);
        slam.Turn("Thigh.L", {-30, 0, 0}).Turn("Shin.L", {30, 0, 0}).Turn("Thigh.R", {14, 0, 0}).Turn("Shin.R", {20, 0, 0});
        // The arms are up at 0.38 of the length, down at 0.52 and held there until 0.75 to give
        // the blow weight. The event comes at 0.5, just ahead of the slam's key. A heavy style at
        // pace 1.25 gets 1.1 * 1.25 * 1.15 = 1.58 seconds, with the event at 0.79.
        const float t = 1.1f * pace * (style.heavy ? 1.15f : 1.0f);
        clips.push_back(KeyedClip("HyperAttack_", t, false, {{0, stance}, {0.38f * t, raised}, {0.52f * t, slam}, {0.75f * t, slam}, {t, stance}},
                                  {{0.5f * t, "attackAudio", ""}}));
    }
    {
        Pose wind = stance;
        // The torso winds up one way and unwinds through the other, which carries the arm across:
        // the chest goes from 28 to -32 and the spine from 10 to -12, 82 degrees in all. Both
        // poses are built on the stance, so either can be tuned alone.
        wind.Turn("UpperArm.R", {-105, 0, 55}).Turn("Forearm.R", {-35, 0, 0}).Turn("Chest", {0, 28, 0}).Turn("Spine", {0, 10, 0});
        Pose swipe = stance;
        swipe.Turn("UpperArm.R", {-70, 0, -45}).Turn("Forearm.R", {-15, 0, 0}).Turn("Chest", {12, -32, 0}).Turn("Spine", {6, -12, 0});
        swipe.Move("Hips", Vector3(0, -0.03f, 0.06f) * scale).Turn("Jaw", {30, 0, 0});
        const float t = 0.85f * pace;
        // The event falls two thirds of the way from wind-up to swipe: 0.44 lies 0.12 into the
        // 0.18 between the keys at 0.32 and 0.5.
        clips.push_back(KeyedClip("Attack", t, false, {{0, stance}, {0.32f * t, wind}, {0.5f * t, swipe}, {t, stance}}, {{0.44f * t, "attackAudio", ""}}));
    }
    {
        Pose lunge = stance;
        lunge.Turn("Spine", {12, 0, 0}).Turn("Chest", {26, 0, 0}).Turn("Neck", {22, 0, 0}).Turn("Head", {-24, 0, 0}).Turn("Jaw", {38, 0, 0});
        lunge.TurnBoth("UpperArm", {-75, 0, -20}).TurnBoth("Forearm", {-35, 0, 0}).Move("Hips", Vector3(0, -0.04f, 0.08f) * scale);
        Pose snap = lunge;
        // Copied from the lunge, so the body stays thrown forward and only head and jaw move: -38
        // takes back the lunge's 38 and leaves the jaw as open as in the stance.
        snap.Turn("Jaw", {-38, 0, 0}).Turn("Head", {16, 0, 0});
        const float t = 1.0f * pace;
        // The jaws close twice, at 0.42 and 0.66, but the event is raised only at the first, so
        // one bite calls for one sound.
        clips.push_back(KeyedClip("Bite", t, false, {{0, stance}, {0.3f * t, lunge}, {0.42f * t, snap}, {0.55f * t, lunge}, {0.66f * t, snap}, {t, stance}},
                                  {{0.42f * t, "attackAudio", ""}}));
        // Biting at a spot below it, over and over (boarding a vehicle, feeding).
        Pose low = stance;
        low.Turn("Spine", {24, 0, 0}).Turn("Chest", {28, 0, 0}).Turn("Neck", {18, 0, 0}).Turn("Head", {8, 0, 0});
        low.TurnBoth("UpperArm", {-45, 0, -10}).TurnBoth("Forearm", {-40, 0, 0}).TurnBoth("Thigh", {-30, 0, 0}).TurnBoth("Shin", {45, 0, 0});
        low.Move("Hips", Vector3(0, -0.1f, 0) * scale);
        // Both come from the same bent pose, so only head and jaw move between the keys.
        Pose open = low, shut = low;
        open.Turn("Jaw", {30, 0, 0}).Turn("Head", {-8, 0, 0});
        shut.Turn("Jaw", {-8, 0, 0}).Turn("Head", {10, 5, 0});
        // First and last key are the same open pose, so the loop closes without a jump. It snaps
        // twice in 1.2 * pace seconds and raises no event.
        clips.push_back(KeyedClip("bit2", 1.2f * pace, true, {{0, open}, {0.3f * pace, shut}, {0.6f * pace, open}, {0.9f * pace, shut}, {1.2f * pace, open}}));
    }
    // Styles that do not grab get no such clip, and so no such state either, since the
    // controller's states are made from the clips.
    if (style.grabs) {
        Pose wide = stance;
        wide.TurnBoth("UpperArm", {-85, 0, -38}).TurnBoth("Forearm", {-8, 0, 0}).Turn("Chest", {18, 0, 0}).Turn("Jaw", {30, 0, 0});
        wide.Turn("Thigh.L", {-32, 0, 0}).Turn("Shin.L", {30, 0, 0}).Move("Hips", Vector3(0, -0.05f, 0.14f) * scale);
        Pose clasp = wide;
        // The clasp keeps the step and lean of the wide pose and brings the arms in: 50 about z
        // outweighs the 38 they were spread by.
        clasp.TurnBoth("UpperArm", {0, 0, 50}).TurnBoth("Forearm", {-45, 0, 0}).TurnBoth("Hand", {30, 0, 0});
        // Built on the stance again, so the stepping leg and the hips come back while the bent
        // forearms draw the catch in.
        Pose pull = stance;
        pull.TurnBoth("UpperArm", {-40, 0, 8}).TurnBoth("Forearm", {-100, 0, 0}).Turn("Chest", {8, 0, 0}).Turn("Jaw", {35, 0, 0});
        const float t = 1.25f * pace;
        clips.push_back(KeyedClip("Grab", t, false, {{0, stance}, {0.3f * t, wide}, {0.48f * t, clasp}, {0.75f * t, pull}, {t, stance}},
                                  {{0.48f * t, "attackAudio", ""}}));
    }
    {
        Pose scream = stance;
        scream.Turn("Neck", {-24, 0, 0}).Turn("Head", {-26, 0, 0}).Turn("Jaw", {42, 0, 0}).Turn("Chest", {-14, 0, 0}).Turn("Spine", {-6, 0, 0});
        scream.TurnBoth("UpperArm", {18, 0, -48}).TurnBoth("Forearm", {-35, 0, 0}).TurnBoth("Hand", {-25, 0, 0});
        Pose shake = scream;
        // Slight turns added to the scream; the keys go back and forth between the two poses to
        // make the head tremble.
        shake.Turn("Head", {4, 8, 4}).Turn("Chest", {2, 4, 0});
        const float t = 1.8f * pace;
        clips.push_back(KeyedClip("Scream", t, false, {{0, stance}, {0.22f * t, scream}, {0.4f * t, shake}, {0.55f * t, scream}, {0.7f * t, shake}, {t, stance}}));
    }

    // Hit reactions: one for any hit, one per hit zone, and two staggers for the body's random reactions.
    auto reaction = [&](const char* name, float length, float at, const Pose& hit) {
        // Takes length and the moment of the hit in seconds before pace, so both scale alike: 0.5
        // and 0.12 at pace 1.25 become 0.625 and 0.15. The moment must lie between 0 and the
        // length to keep the keys in order.
        clips.push_back(KeyedClip(name, length * pace, false, {{0, stance}, {at * pace, hit}, {length * pace, stance}}));
    };
    {
        Pose p = stance;
        p.Turn("Chest", {-16, 0, 0}).Turn("Spine", {-8, 0, 0}).Turn("Head", {-16, 0, 0}).TurnBoth("UpperArm", {12, 0, -18});
        reaction("getHit", 0.5f, 0.12f, p);
    }
    {
        Pose p = stance;
        p.Turn("Neck", {-26, 0, 0}).Turn("Head", {-36, 8, 0}).Turn("Chest", {-10, 0, 0}).Turn("Jaw", {26, 0, 0});
        reaction("_head", 0.6f, 0.1f, p);
    }
    {
        Pose p = stance;
        p.Move("Hips", Vector3(0, -0.12f, -0.02f) * scale).Turn("Thigh.L", {-35, 0, 0}).Turn("Shin.L", {80, 0, 0}).Turn("Foot.L", {-30, 0, 0});
        p.Turn("Thigh.R", {-10, 0, 0}).Turn("Shin.R", {25, 0, 0}).Turn("Spine", {20, 0, 0}).TurnBoth("UpperArm", {0, 0, -25});
        reaction("_foot", 0.8f, 0.15f, p);
    }
    Pose left = stance;
    left.Turn("Chest", {0, -30, 0}).Turn("Spine", {0, -10, 0}).Turn("UpperArm.L", {40, 0, -20}).Turn("Head", {0, 15, -10});
    reaction("_left", 0.6f, 0.12f, left);
    // Subtracts the stance, mirrors what is left and adds the stance back. Mirroring the whole
    // pose would also flip the stance's own head tilt, and the clip would no longer move evenly
    // out of the pose it starts from.
    reaction("_right", 0.6f, 0.12f, stance + (left + stance * -1.0f).Mirrored());
    {
        Pose p = stance;
        p.Turn("Spine", {30, 0, 0}).Turn("Chest", {25, 0, 0}).Turn("Neck", {10, 0, 0}).Turn("Head", {10, 0, 0});
        p.TurnBoth("UpperArm", {-40, 0, 12}).TurnBoth("Forearm", {-70, 0, 0}).Move("Hips", Vector3(0, -0.02f, -0.06f) * scale);
        reaction("_middle", 0.7f, 0.15f, p);
    }
    {
        Pose back = stance;
        back.Move("Hips", Vector3(0, -0.02f, -0.12f) * scale).Turn("Chest", {-20, 0, 0}).Turn("Head", {-20, 0, 0}).TurnBoth("UpperArm", {20, 0, -30});
        // Keeps the backward lean and only moves the right leg, so the body seems to catch itself
        // before it recovers.
        Pose step = back;
        step.Turn("Thigh.R", {20, 0, 0}).Turn("Shin.R", {30, 0, 0});
        clips.push_back(KeyedClip("ReactA", 0.8f * pace, false, {{0, stance}, {0.15f * pace, back}, {0.45f * pace, step}, {0.8f * pace, stance}}));
        Pose twist = stance;
        twist.Turn("Chest", {0, 35, 0}).Turn("Spine", {0, 15, 0}).Turn("Hips", {0, 10, 0}).Turn("Head", {0, 20, 0});
        twist.Turn("UpperArm.L", {-50, 0, -30}).Turn("UpperArm.R", {30, 0, 20});
        clips.push_back(KeyedClip("ReactB", 0.8f * pace, false, {{0, stance}, {0.18f * pace, twist}, {0.8f * pace, stance}}));
    }

    // Deaths, held at their end: back, face down, to the knees and over, spun round.
    const float death = 1.8f * pace;
    {
        Pose reel = stance;
        reel.Move("Hips", Vector3(0, -0.05f, -0.05f) * scale).Turn("Chest", {-20, 0, 0}).Turn("Head", {-20, 0, 0}).TurnBoth("UpperArm", {-60, 0, -40});
        Pose down = Lying(scale, true, 0);
        down.TurnBoth("UpperArm", {-150, 0, -30}).TurnBoth("Forearm", {-20, 0, 0}).Turn("Head", {10, 0, 0});
        Pose still = down;
        still.Turn("Head", {0, 30, 0}).Turn("Jaw", {30, 0, 0}).Move("Hips", Vector3(0, -0.01f, -0.02f) * scale);
        // The last pose is keyed twice, at 0.62 and at the end, so the body lies motionless for
        // the rest of the clip.
        clips.push_back(KeyedClip("d1", death, false, {{0, stance}, {0.15f * death, reel}, {0.5f * death, down}, {0.62f * death, still}, {death, still}}));
    }
    {
        Pose buckle = stance;
        buckle.Turn("Chest", {30, 0, 0}).Turn("Spine", {15, 0, 0}).TurnBoth("Thigh", {-20, 0, 0}).TurnBoth("Shin", {40, 0, 0});
        buckle.Move("Hips", Vector3(0, -0.15f, 0.05f) * scale);
        // The lying pose has no stance in it, so the arms' angles here are complete. The head is
        // turned 60 degrees so that it rests on its side.
        Pose down = Lying(scale, false, 0);
        down.TurnBoth("UpperArm", {-110, 0, -25}).TurnBoth("Forearm", {-30, 0, 0}).Turn("Head", {-20, 60, 0}).Turn("Neck", {-10, 0, 0});
        Pose still = down;
        still.Turn("Jaw", {25, 0, 0}).Turn("Hand.L", {30, 0, 0});
        clips.push_back(KeyedClip("d2", death, false, {{0, stance}, {0.2f * death, buckle}, {0.5f * death, down}, {0.6f * death, still}, {death, still}}));
    }
    {
        Pose kneel = stance;
        kneel.Move("Hips", Vector3(0, -0.42f, 0.04f) * scale).TurnBoth("Thigh", {-5, 0, -4}).TurnBoth("Shin", {92, 0, 0}).TurnBoth("Foot", {40, 0, 0});
        kneel.Turn("Chest", {22, 0, 0}).Turn("Head", {20, 0, 0}).TurnBoth("UpperArm", {5, 0, -5});
        // Adds to the kneeling pose instead of using Lying, because the body tips sideways: the
        // hips roll 82 degrees about z and sink 0.4 below the kneel's 0.42, 0.82 in all, close to
        // the 0.85 of the other deaths. A change to the kneel moves this pose too.
        Pose over = kneel;
        over.Turn("Hips", {10, 0, 82}).Move("Hips", Vector3(-0.35f, -0.4f, 0.05f) * scale).TurnBoth("Thigh", {-65, 0, 0}).TurnBoth("Shin", {10, 0, 0});
        over.Turn("Head", {0, 0, -20}).Turn("UpperArm.R", {-40, 0, 30});
        // The kneel is keyed at 0.35 and again at 0.5, a pause on the knees before the fall.
        clips.push_back(KeyedClip("d3", death, false, {{0, stance}, {0.35f * death, kneel}, {0.5f * death, kneel}, {0.78f * death, over}, {death, over}}));
    }
    {
        Pose spin = stance;
        spin.Turn("Hips", {0, 80, 0}).Turn("Chest", {0, 40, 0}).TurnBoth("UpperArm", {0, 0, -70});
        Pose fall = spin;
        fall.Turn("Hips", {20, 60, 0}).Move("Hips", Vector3(0, -0.3f, 0.1f) * scale).TurnBoth("Shin", {40, 0, 0});
        // The hips' turn about y grows from key to key, 80, then 80 + 60 = 140, then 160, so the
        // body keeps spinning one way as it drops. A spin below 140 here would turn it back in
        // mid-fall.
        Pose down = Lying(scale, false, 160);
        down.Turn("UpperArm.L", {-100, 0, -60}).Turn("UpperArm.R", {10, 0, 10}).Turn("Head", {0, -70, 0});
        clips.push_back(KeyedClip("d4", death, false, {{0, stance}, {0.25f * death, spin}, {0.45f * death, fall}, {0.7f * death, down}, {death, down}}));
    }
    return clips;
}

// Matches clip names used by both the humanoids and the crawler. A new death clip must be listed
// here, or it gets the transitions of an action and the dead would move again.
bool IsDeath(const std::string& name) { return name == "d1" || name == "d2" || name == "d3" || name == "d4"; }

// Actions return to whichever locomotion the "run" parameter asks for.
std::vector<TransitionSpec> BackToMoving(const std::string& walk, const std::string& run) {
    // The two conditions are opposites, so exactly one of them holds whatever the parameter says,
    // and an action cannot be left without a way out.
    return {{run, {{"run", "If", 0}}, true, 1, 0.2f}, {walk, {{"run", "IfNot", 0}}, true, 1, 0.2f}};
}

}  // namespace

HumanoidStyle HumanoidStyleOf(UndeadKind kind) {
    // Begins with the struct's defaults and sets just what differs. The walker keeps them all; so
    // does the crawler, whose clips take no style.
    HumanoidStyle style;
    switch (kind) {
        case UndeadKind::Walker: break;
        case UndeadKind::Runner:
            style.pace = 0.85f;
            style.reach = 0.45f;
            style.limp = false;
            style.runs = true;
            break;
        case UndeadKind::Grabber:
            style.reach = 0.95f;
            style.grabs = true;
            break;
        case UndeadKind::Beast:
            style.pace = 1.25f;
            style.stride = 0.85f;
            style.reach = 0.35f;
            style.limp = false;
            style.heavy = true;
            break;
        case UndeadKind::Crawler: break;
    }
    return style;
}

// Replaces whatever clips the model had, then makes one state for each clip under the clip's name.
// Transitions name their targets by those strings, so renaming a locomotion clip means changing
// them here as well.
void AddHumanoidClips(UndeadModel& out, const HumanoidStyle& style, float scale) {
    out.model.clips = HumanoidClips(style, scale);
    ControllerSpec& c = out.controller;
    // The parameter's initial value agrees with the default state below, so a runner starts in its
    // run and does not switch away at once.
    c.parameters = {{"run", "Bool", style.runs}};
    c.defaultState = style.runs ? "run_c" : "walk_b";
    const auto back = BackToMoving("walk_b", "run_c");
    for (const ClipSpec& clip : out.model.clips) {
        ControllerStateSpec state{clip.name, clip.loop, {}};
        // The two loops switch into each other as the parameter changes. Idle leaves only when it
        // turns true, and no transition made here leads back to Idle.
        if (clip.name == "walk_b") state.transitions = {{"run_c", {{"run", "If", 0}}, false, 1, 0.25f}};
        else if (clip.name == "run_c") state.transitions = {{"walk_b", {{"run", "IfNot", 0}}, false, 1, 0.25f}};
        else if (clip.name == "Idle") state.transitions = {{"run_c", {{"run", "If", 0}}, false, 1, 0.25f}};
        else if (!clip.loop && !IsDeath(clip.name)) state.transitions = back;  // deaths hold, loops go on
        c.states.push_back(std::move(state));
    }
}

namespace {

// The crawler's arms point ahead to the ground: turning them about x by a negative angle lifts them to reach
// further, by a positive one pulls them down and back under the body.
Pose CrawlRest() {
    // Plays the part Stance has for the humanoids: the crawler's actions start and end here, and
    // its crawling is added on top.
    Pose p;
    p.Turn("Neck", {-8, 0, 0}).Turn("Head", {-6, 0, 0}).Turn("Jaw", {12, 0, 0});
    return p;
}

// The arms work half a cycle apart, with reach as the swing in degrees. At phase 0.25 and reach 24
// the left arm is at -24, stretched ahead, and the right at 24, drawn back. While c is positive
// the left arm travels forward, so it gets the extra lift and the bent forearm; while c is
// negative the right one does.
Pose Crawling(float phase, float reach, float scale) {
    const float s = std::sin(kTwoPi * phase), c = std::cos(kTwoPi * phase);
    Pose p = CrawlRest();
    // One arm reaches while the other pulls; the reaching hand lifts off the ground, the pulling one digs in.
    p.Turn("UpperArm.L", {-reach * s - 8 * Positive(c), -8 * s, 0}).Turn("Forearm.L", {18 * Positive(c) - 10 * Positive(-c), 0, 0});
    p.Turn("UpperArm.R", {reach * s - 8 * Positive(-c), 8 * s, 0}).Turn("Forearm.R", {18 * Positive(-c) - 10 * Positive(c), 0, 0});
    p.TurnBoth("Hand", {-10, 0, 0});
    // The body heaves toward the pulling arm and lifts a little with each pull.
    p.Turn("Chest", {-4 - 3 * std::fabs(s), 6 * s, 7 * s}).Turn("Spine", {0, -4 * s, -3 * s}).Turn("Hips", {0, -5 * s, 0});
    // Moves the chest and not the hips, so the hind part stays down while the front rises, twice a
    // cycle.
    p.Move("Chest", Vector3(0, 0.012f * std::fabs(s), 0) * scale);
    p.Turn("Neck", {-3 * std::sin(2 * kTwoPi * phase), -3 * s, 0}).Turn("Head", {0, 0, 5 * s}).Turn("Jaw", {6 * std::sin(2 * kTwoPi * phase), 0, 0});
    return p;
}

}  // namespace

void AddCrawlerClips(UndeadModel& out, float scale) {
    // A reference to the model's own list: clips are appended to what is there, and the loop at
    // the end makes states for all of them, so it has to come after the last push_back.
    std::vector<ClipSpec>& clips = out.model.clips;
    const Pose rest = CrawlRest();
    clips.push_back(SampledClip("Idle", 3.0f, true, [&](float t) {
        const float s = std::sin(kTwoPi * t / 3.0f);
        Pose p = rest;
        p.Turn("Chest", {-2 * s, 0, 0}).Turn("Head", {4 * s, 8 * s, 6 * s}).Turn("Jaw", {8 * Positive(s), 0, 0});
        p.Turn("Hand.R", {-25 * std::pow(Positive(std::sin(3 * kTwoPi * t / 3.0f)), 8.0f), 0, 0});
        return p;
    }));
    // The fast crawl is quicker in two ways, a shorter cycle and a longer reach: 34 degrees in 1
    // second against 24 in 1.6. Lengths here are plain seconds, with no pace.
    clips.push_back(SampledClip("Crawl", 1.6f, true, [&](float t) { return Crawling(t / 1.6f, 24, scale); }));
    clips.push_back(SampledClip("CrawlFast", 1.0f, true, [&](float t) { return Crawling(t / 1.0f, 34, scale); }));

    // The front of the body reared up. The gallery pose, the bite, the scream and the start of the
    // death all build on it, so a change here shows in four clips.
    Pose raised = rest;
    raised.Turn("Chest", {-28, 0, 0}).Turn("Spine", {-10, 0, 0}).Turn("Neck", {12, 0, 0}).TurnBoth("UpperArm", {25, 0, 0}).TurnBoth("Forearm", {-20, 0, 0});
    Pose pose = raised;
    pose.Turn("UpperArm.R", {-32, 0, 0}).Turn("Forearm.R", {15, 0, 0}).Turn("Jaw", {25, 0, 0});
    clips.push_back(KeyedClip("Pose", 1, true, {{0, pose}}));
    {
        Pose lunge = raised;
        lunge.Turn("Head", {-10, 0, 0}).Turn("Jaw", {36, 0, 0});
        Pose snap = lunge;
        // The jaw closes by 38 against the lunge's 36, which leaves it at 10, slightly tighter
        // than the 12 it has at rest.
        snap.Turn("Jaw", {-38, 0, 0}).Turn("Chest", {8, 0, 0}).Turn("Head", {14, 0, 0});
        clips.push_back(KeyedClip("Bite", 1.0f, false, {{0, rest}, {0.3f, lunge}, {0.42f, snap}, {0.55f, lunge}, {0.66f, snap}, {1.0f, rest}},
                                  {{0.42f, "attackAudio", ""}}));
    }
    {
        Pose scream = raised;
        scream.Turn("Chest", {-12, 0, 0}).Turn("Neck", {-10, 0, 0}).Turn("Head", {-24, 0, 0}).Turn("Jaw", {44, 0, 0});
        Pose shake = scream;
        shake.Turn("Head", {4, 8, 4});
        clips.push_back(KeyedClip("Scream", 1.6f, false, {{0, rest}, {0.35f, scream}, {0.6f, shake}, {0.85f, scream}, {1.05f, shake}, {1.6f, rest}}));
    }
    auto reaction = [&](const char* name, float length, float at, const Pose& hit) {
        // Both times are final seconds, unlike the humanoids' reactions, which are scaled by pace.
        clips.push_back(KeyedClip(name, length, false, {{0, rest}, {at, hit}, {length, rest}}));
    };
    {
        Pose p = rest;
        p.Turn("Chest", {-14, 0, 4}).Turn("Head", {-18, 10, 0}).Turn("Jaw", {20, 0, 0});
        reaction("React", 0.5f, 0.1f, p);
        Pose hard = rest;
        hard.Turn("Chest", {-22, -15, -10}).Turn("Spine", {-6, -8, 0}).Turn("Head", {-25, -20, 0}).TurnBoth("UpperArm", {-20, 0, -20});
        reaction("ReactHard", 0.7f, 0.12f, hard);
        Pose head = rest;
        head.Turn("Neck", {-20, 0, 0}).Turn("Head", {-32, 12, 0}).Turn("Jaw", {26, 0, 0}).Move("Chest", Vector3(0, 0.02f, -0.04f) * scale);
        reaction("_headCrawl", 0.8f, 0.12f, head);
    }
    {
        // Collapses flat, arms splayed, and gathers itself again.
        Pose flat = rest;
        flat.Turn("Chest", {8, 0, 0}).Turn("Neck", {28, 0, 0}).Turn("Head", {12, 0, 0}).TurnBoth("UpperArm", {10, 0, -35}).TurnBoth("Forearm", {-15, 0, 0});
        clips.push_back(KeyedClip("Stumble", 1.0f, false, {{0, rest}, {0.2f, flat}, {0.6f, flat}, {1.0f, rest}}));
    }
    {
        Pose dead = rest;
        dead.Turn("Chest", {8, 0, -6}).Turn("Neck", {35, 0, 0}).Turn("Head", {20, 50, 0}).Turn("Jaw", {28, 0, 0});
        dead.TurnBoth("UpperArm", {15, 0, -45}).TurnBoth("Forearm", {-10, 0, 0}).TurnBoth("Hand", {5, 0, 0});
        // Rears up first, then drops by 0.8 seconds; the repeated last key keeps it still until
        // the end.
        clips.push_back(KeyedClip("d1", 1.5f, false, {{0, rest}, {0.25f, raised}, {0.8f, dead}, {1.5f, dead}}));
    }

    ControllerSpec& c = out.controller;
    c.parameters = {{"run", "Bool", false}};
    c.defaultState = "Crawl";
    // Same scheme as for the humanoids, with Crawl and CrawlFast as the pair the parameter
    // switches between. Idle waits until it turns true, actions return to one of the two, and the
    // death and the looped pose get no way out.
    for (const ClipSpec& clip : clips) {
        ControllerStateSpec state{clip.name, clip.loop, {}};
        if (clip.name == "Crawl" || clip.name == "Idle") state.transitions = {{"CrawlFast", {{"run", "If", 0}}, false, 1, 0.25f}};
        else if (clip.name == "CrawlFast") state.transitions = {{"Crawl", {{"run", "IfNot", 0}}, false, 1, 0.25f}};
        else if (!clip.loop && !IsDeath(clip.name)) state.transitions = BackToMoving("Crawl", "CrawlFast");
        c.states.push_back(std::move(state));
    }
}

}  // namespace modelgen
