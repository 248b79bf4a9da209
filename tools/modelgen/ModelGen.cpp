// Writes the game's first-person models as glTF 2.0 binaries, with their animator controllers as JSON: the
// player's own body (PlayerBody.cpp), the arms (a skinned skeleton with hands), five guns, a grenade, an
// adrenaline syringe, an ammunition crate and a training target.
// Every model is built here from boxes and cylinders and every clip keyed by hand, so the repository holds no
// art of unknown origin and every build makes the same bytes. Any glTF viewer opens the files.
//
//   modelgen <assets folder>     writes <folder>/models/*.glb and <folder>/controllers/*.json
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "ControllerWriter.h"
#include "ModelWriter.h"
#include "PlayerBody.h"
#include "Props.h"
#include "Undead.h"

namespace fs = std::filesystem;
using namespace modelgen;

namespace {

// ---- clips -------------------------------------------------------------------------------------------------

Key K(float time, Vector3 offset = {}, Vector3 euler = {}) { return {time, offset, euler}; }

// A clip that moves one node through keys and back to rest at the end.
ClipSpec Motion(std::string name, float length, std::vector<Track> tracks, bool loop = false) {
    // The length is passed on its own, not read from the last key, so a caller keeps the two in
    // step by hand. Tracks may end before the clip does: on the pistol (pace 0.9) Fire lasts 0.18
    // s while its Slide track has its last key at 0.12 s. Nothing here adds a closing key at rest
    // either; a clip that should come back has to end on one.
    return {std::move(name), length, loop, std::move(tracks)};
}

// ---- the animator controllers ------------------------------------------------------------------------------

struct StateSpec {
    // Written both as the state's name and after the "#" of its clip reference, so it must match a
    // ClipSpec name in the same model letter for letter.
    std::string name;
    bool loop = false;
    std::string next;  // the state it returns to at its end; empty: it stays
    // Counts only when loop is false: Controller leaves it out of looping states whatever is set
    // here.
    bool speedParameter = true;
};

// Adds the two quotes and escapes nothing, so the text must hold no quote, backslash or control
// character.
std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// Builds the JSON by hand for models whose states need no more than one way out. "Idle" is written
// as the default state whatever the list holds, so a non-empty list must contain it. The
// transitions written here only lead from a state to its `next`; a state that is nobody's `next`,
// such as Fire, has to be started from outside the controller.
std::string Controller(const std::string& model, const std::vector<StateSpec>& states,
                       const std::vector<std::string>& floatParameters) {
    std::ostringstream out;
    out << "{\n  \"type\": \"AnimatorController\",\n  \"fields\": {\n    \"parameters\": [";
    // The separator goes before every entry but the first, since JSON allows no trailing comma.
    // Speed starts at 1 because one-shot states name it as their speedParameter; any other
    // parameter starts at 0.
    for (std::size_t i = 0; i < floatParameters.size(); ++i)
        out << (i ? ", " : "") << "{\"name\": " << Quote(floatParameters[i]) << ", \"type\": \"Float\", \"defaultFloat\": "
            << (floatParameters[i] == "Speed" ? 1 : 0) << "}";
    out << "],\n    \"layers\": [{\n      \"name\": \"Base Layer\",\n      \"defaultState\": \"Idle\",\n      \"states\": [\n";
    for (std::size_t i = 0; i < states.size(); ++i) {
        const StateSpec& s = states[i];
        out << "        {\"name\": " << Quote(s.name) << ", \"clip\": {\"asset\": " << Quote("models/" + model + ".glb#" + s.name) << "}";
        if (s.loop) out << ", \"loop\": true";
        // Looping states are left out, so a change of Speed is not tied to the idle motion.
        if (s.speedParameter && !s.loop) out << ", \"speedParameter\": \"Speed\"";
        // Exit time 1 is the clip's end, where a blend of 0.1 leads on. With `next` empty no
        // transitions are written, and nothing in the controller leaves the state: Hide stays
        // hidden that way.
        if (!s.next.empty())
            out << ",\n         \"transitions\": [{\"destination\": " << Quote(s.next)
                << ", \"hasExitTime\": true, \"exitTime\": 1, \"duration\": 0.1}]";
        out << "}" << (i + 1 < states.size() ? "," : "") << "\n";
    }
    out << "      ]\n    }]\n  }\n}\n";
    return out.str();
}

// ---- guns --------------------------------------------------------------------------------------------------

struct GunShape {
    // Names the root node, the accent material, the model file and the controller file, so
    // renaming a gun renames its output too.
    std::string name;
    float bodyLength;    // receiver, along z
    float barrelLength;
    float barrelWidth;
    float height;
    bool stock;
    bool scope;
    bool shells;         // loaded shell by shell (shotgun): start / insert / stop reload states
    // Scales the clips except Idle, which is always 2 s. The slide's first keys in Fire stay at
    // 0.04 s and 0.12 s whatever the pace, so it must stay above 0.6 for them to fit into a clip
    // of 0.2 * pace.
    float pace;          // clip lengths scale
    float kick;          // recoil distance
    float r, g, b;       // accent colour
};

// Derives a whole gun from a few measures: the receiver is centred on the Body node's origin with
// the barrel toward +z, and other parts are placed from its faces. Clip tracks find nodes by name
// (the gun's own name, Slide, Magazine, FireModeSelector), so a node renamed below must be renamed
// in its tracks. The clips made here and the states listed by GunStates must change together.
ModelSpec Gun(const GunShape& g) {
    ModelSpec m;
    // The name also decides the file names main writes, and m.controller must spell the same path
    // that main gives the JSON.
    m.name = g.name;
    // Lit by the Standard shader, which has no metal response: a dark steel still needs some albedo to read.
    m.controller = "controllers/" + g.name + ".json";
    // Parts refer to these by position: 0 is the metal, 1 the grip, 2 the accent. Reordering the
    // list repaints the gun.
    m.materials = {{"GunMetal", 0.34f, 0.35f, 0.38f, 0.8f, 0.35f}, {"Grip", 0.17f, 0.14f, 0.12f, 0.0f, 0.8f},
                   {g.name + "Accent", g.r, g.g, g.b, 0.4f, 0.5f}};
    const float w = 0.045f;
    // Boxes are centred on their position, so the receiver's upper face lies at half its height:
    // 0.02 for the pistol's 0.04.
    const float top = g.height * 0.5f;
    // Receiver, grip and the small piece under it at the trigger. The grip is meant to overlap the
    // receiver so that no gap shows: at height 0.04 it runs from -0.014 down to -0.066, while the
    // receiver's underside is at -0.02.
    std::vector<Part> body = {{Part::Shape::Box, {0, 0, 0}, {w, g.height, g.bodyLength}, 0, {}},
                              {Part::Shape::Box, {0, -g.height, -g.bodyLength * 0.25f}, {w * 0.9f, g.height * 1.3f, 0.05f}, 1, {}},
                              {Part::Shape::Box, {0, -top - 0.01f, 0.02f}, {w * 0.4f, 0.03f, 0.04f}, 2, {}}};
    // The stock is 0.24 long and its centre lies 0.12 behind the receiver's rear face, so the two
    // faces meet. For the assault rifle the rear face is at -0.17 and the stock runs from there to
    // -0.41.
    if (g.stock) body.push_back({Part::Shape::Box, {0, -0.01f, -g.bodyLength * 0.5f - 0.12f}, {w, g.height * 0.9f, 0.24f}, 1, {}});
    if (g.scope) body.push_back({Part::Shape::Cylinder, {0, top + 0.035f, 0.0f}, {0.04f, 0.04f, 0.22f}, 0, {}});
    // Positions are relative to the parent. The barrel's part is pushed forward by half its length
    // so that its node sits at the breech, and Muzzle lies a full length further on: for the
    // pistol 0.08 + 0.04 = 0.12 ahead of the Body's origin. MagazineDrop is at the magazine's
    // lower end, 0.12 below the receiver. Trigger and the effect points have no parts of their
    // own.
    m.nodes = {
        {g.name, "", {}, {}, {}},
        {"Body", g.name, {}, {}, body},
        {"Barrel", "Body", {0, top * 0.4f, g.bodyLength * 0.5f}, {}, {{Part::Shape::Cylinder, {0, 0, g.barrelLength * 0.5f}, {g.barrelWidth, g.barrelWidth, g.barrelLength}, 0, {}}}},
        {"Slide", "Body", {0, top + 0.012f, 0}, {}, {{Part::Shape::Box, {}, {w * 1.05f, 0.024f, g.bodyLength * 0.8f}, 2, {}}}},
        {"Magazine", "Body", {0, -top, g.bodyLength * 0.1f}, {}, {{Part::Shape::Box, {0, -0.06f, 0}, {w * 0.8f, 0.12f, 0.05f}, 0, {}}}},
        {"Trigger", "Body", {0, -top - 0.015f, 0.03f}, {}, {}},
        {"FireModeSelector", "Body", {w * 0.5f, 0.01f, -g.bodyLength * 0.2f}, {}, {{Part::Shape::Box, {}, {0.01f, 0.015f, 0.02f}, 2, {}}}},
        // Points the gun's effects start from.
        {"Muzzle", "Barrel", {0, 0, g.barrelLength}, {}, {}},
        {"ShellEjection", "Body", {w * 0.5f, top, g.bodyLength * 0.1f}, {0, 90, 0}, {}},
        {"MagazineDrop", "Body", {0, -top - 0.12f, g.bodyLength * 0.1f}, {}, {}},
    };
    const float p = g.pace;
    const float k = g.kick;
    // A track on the root carries the whole gun, as every other node hangs below it; `node` moves
    // one piece relative to its parent on top of that.
    auto root = [&](std::vector<Key> keys) { return Track{g.name, std::move(keys)}; };
    auto node = [&](const char* name, std::vector<Key> keys) { return Track{name, std::move(keys)}; };
    std::vector<ClipSpec>& c = m.clips;
    // The first and last keys are equal, so the loop has no jump where it starts over.
    c.push_back(Motion("Idle", 2.0f, {root({K(0), K(1.0f, {0, 0.003f, 0}, {0.5f, 0, 0}), K(2.0f)})}, true));
    // Draw begins in the very pose Hide ends in, 0.3 down and tilted, so the two must be changed
    // together. It rises 0.01 past rest at 70% of its length before settling.
    c.push_back(Motion("Draw", 0.5f * p, {root({K(0, {0.05f, -0.3f, -0.1f}, {40, 0, 20}), K(0.35f * p, {0, 0.01f, 0}, {-3, 0, 0}), K(0.5f * p)})}));
    c.push_back(Motion("Hide", 0.4f * p, {root({K(0), K(0.4f * p, {0.05f, -0.3f, -0.1f}, {40, 0, 20})})}));
    // One builder for both shots. With lockBack the slide stays at the rear and a further key
    // holds it there to the clip's end at 0.25 * pace; without it the slide is home again at 0.12
    // s. The recoil of the root is the same in both and is over by 0.2 * pace.
    auto fire = [&](std::string name, bool lockBack) {
        // The stroke is 30% of the receiver's length, 0.048 on the pistol; the reloads use the
        // same figure, so the slide travels equally far in each clip.
        std::vector<Key> slide = {K(0), K(0.04f, {0, 0, -g.bodyLength * 0.3f}), K(0.12f, lockBack ? Vector3{0, 0, -g.bodyLength * 0.3f} : Vector3{})};
        if (lockBack) slide.push_back(K(0.25f * p, {0, 0, -g.bodyLength * 0.3f}));
        return Motion(std::move(name), (lockBack ? 0.25f : 0.2f) * p,
                      {root({K(0), K(0.03f, {0, 0.005f, -k}, {-4, 0, 0}), K(0.2f * p)}), node("Slide", slide)});
    };
    c.push_back(fire("Fire", false));
    c.push_back(fire("Last Fire", true));
    // Key times are fractions of the length, so their order holds for any positive one. The
    // pistol's Reload lasts 1.6 * 0.9 = 1.44 s: the magazine is down at 0.36 s, stays down until
    // 0.79 s and is home at 1.01 s.
    auto reload = [&](std::string name, float length, bool chamber) {
        std::vector<Key> magazine = {K(0), K(0.25f * length, {0, -0.25f, 0}), K(0.55f * length, {0, -0.25f, 0}), K(0.7f * length)};
        std::vector<Track> tracks = {root({K(0), K(0.2f * length, {0, -0.02f, 0}, {10, 0, 25}), K(0.8f * length, {0, -0.02f, 0}, {10, 0, 25}), K(length)}),
                                     node("Magazine", magazine)};
        // The slide is worked only after the magazine is home at 0.7 of the length. The key at
        // rest at 0.75 is needed to hold it still until then; without it the slide would creep
        // back from the start.
        if (chamber) tracks.push_back(node("Slide", {K(0), K(0.75f * length), K(0.82f * length, {0, 0, -g.bodyLength * 0.3f}), K(0.9f * length)}));
        return Motion(std::move(name), length, std::move(tracks));
    };
    // The shell-by-shell clips meet in one pose, 0.03 down and rolled by 30 degrees. Start Reload
    // ends in it, Insert Reload begins and ends in it and so can repeat for each shell, and Stop
    // Reload leaves it for rest. Insert Chamber starts from rest instead and ends in that pose,
    // working the slide on the way. A change to the pose has to be made in all four.
    if (g.shells) {
        c.push_back(Motion("Start Reload", 0.4f * p, {root({K(0), K(0.4f * p, {0, -0.03f, 0}, {5, 0, 30})})}));
        c.push_back(Motion("Insert Reload", 0.5f * p, {root({K(0, {0, -0.03f, 0}, {5, 0, 30}), K(0.25f * p, {0, -0.04f, 0.01f}, {8, 0, 30}), K(0.5f * p, {0, -0.03f, 0}, {5, 0, 30})})}));
        c.push_back(Motion("Insert Chamber", 0.9f * p, {root({K(0), K(0.3f * p, {0, -0.03f, 0}, {5, 0, 30}), K(0.9f * p, {0, -0.03f, 0}, {5, 0, 30})}),
                                                        node("Slide", {K(0), K(0.5f * p, {0, 0, -g.bodyLength * 0.3f}), K(0.7f * p)})}));
        c.push_back(Motion("Stop Reload", 0.5f * p, {root({K(0, {0, -0.03f, 0}, {5, 0, 30}), K(0.5f * p)}),
                                                     node("Slide", {K(0), K(0.2f * p, {0, 0, -g.bodyLength * 0.3f}), K(0.35f * p)})}));
    } else {
        // FullReload differs from Reload by its longer time and the stroke of the slide that
        // `chamber` adds.
        c.push_back(reload("Reload", 1.6f * p, false));
        c.push_back(reload("FullReload", 2.1f * p, true));
    }
    c.push_back(Motion("Melee", 0.6f * p, {root({K(0), K(0.1f * p, {0.05f, 0, 0.12f}, {-10, -25, -40}), K(0.3f * p, {0.05f, 0, 0.12f}, {-10, -25, -40}), K(0.6f * p)})}));
    // The gun rolls and settles back, but the selector stays turned by 60 degrees from 0.2 * pace
    // to the clip's end.
    c.push_back(Motion("SwitchMode", 0.4f * p, {root({K(0), K(0.15f * p, {0, 0, 0}, {0, 0, 25}), K(0.4f * p)}),
                                                node("FireModeSelector", {K(0), K(0.2f * p, {}, {0, 0, 60}), K(0.4f * p, {}, {0, 0, 60})})}));
    c.push_back(Motion("Interact", 0.7f * p, {root({K(0), K(0.2f * p, {-0.05f, -0.15f, -0.05f}, {20, 0, -20}), K(0.5f * p, {-0.05f, -0.15f, -0.05f}, {20, 0, -20}), K(0.7f * p)})}));
    // Two equal keys in the middle hold the gun low and tilted from 0.25 to 0.6 of the pace, so it
    // stays out of the way before coming back up.
    c.push_back(Motion("Vault", 0.8f * p, {root({K(0), K(0.25f * p, {0.08f, -0.2f, 0}, {15, 10, 35}), K(0.6f * p, {0.08f, -0.2f, 0}, {15, 10, 35}), K(0.8f * p)})}));
    return m;
}

// Lists the same names as the clips Gun makes for the same `shells`; a state without its clip
// would refer to something the model does not hold.
std::vector<StateSpec> GunStates(bool shells) {
    std::vector<StateSpec> states = {{"Idle", true, "", false}, {"Draw", false, "Idle"}, {"Hide", false, ""},
                                     {"Fire", false, "Idle"},   {"Last Fire", false, "Idle"}};
    if (shells) {
        // These three have no next state, since how many shells go in is not known here. Whoever
        // drives the reload moves from one to another, and only Stop Reload returns to Idle by
        // itself.
        states.push_back({"Start Reload", false, ""});
        states.push_back({"Insert Reload", false, ""});
        states.push_back({"Insert Chamber", false, ""});
        states.push_back({"Stop Reload", false, "Idle"});
    } else {
        states.push_back({"Reload", false, "Idle"});
        states.push_back({"FullReload", false, "Idle"});
    }
    for (const char* name : {"Melee", "SwitchMode", "Interact", "Vault"}) states.push_back({name, false, "Idle"});
    return states;
}

// ---- the arms: a skinned skeleton with two hands -----------------------------------------------------------

ModelSpec Arms() {
    // Unlike the guns, whose parts hang on separate nodes, the arms are one mesh whose parts each
    // name the bone they follow; the clips move bones.
    ModelSpec m;
    m.name = "Arms";
    m.controller = "controllers/Arms.json";
    m.materials = {{"Skin", 0.78f, 0.6f, 0.5f, 0.0f, 0.7f}, {"Sleeve", 0.2f, 0.25f, 0.2f, 0.0f, 0.9f}};
    m.nodes = {{"Arms", "", {}, {}, {}}, {"Armature", "Arms", {0, -0.25f, 0}, {}, {}}, {"Spine", "Armature", {}, {}, {}}};
    // Each joint is entered here as well as in the nodes. The Arms root and the node that holds
    // the mesh are not bones.
    m.bones = {"Armature", "Spine"};
    std::vector<Part> skin;
    // The right side mirrors the left by the sign of x, which multiplies sideways offsets and
    // turns about y, while lengths along z are shared. The shoulders land at -0.2 and 0.2, and the
    // upper arms turn by 10 and -10 degrees.
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? ".L" : ".R";
        const float x = side == 0 ? -1.0f : 1.0f;
        // The side's suffix is added to the name and to the parent; an empty parent means the one
        // Spine, which has no suffix. Parents must be added before their children are named here
        // only by habit of reading order, but the names must match.
        auto add = [&](const std::string& name, const std::string& parent, Vector3 position, Vector3 euler) {
            m.nodes.push_back({name + s, parent.empty() ? "Spine" : parent + s, position, euler, {}});
            m.bones.push_back(name + s);
        };
        add("Shoulder", "", {0.2f * x, 0.05f, -0.1f}, {});
        add("UpperArm", "Shoulder", {0, 0, 0}, {0, -10 * x, 0});
        add("Forearm", "UpperArm", {0, 0, 0.28f}, {0, 0, 0});
        add("Hand", "Forearm", {0, 0, 0.26f}, {});
        add("Fingers", "Hand", {0, 0, 0.08f}, {});
        add("Thumb", "Hand", {-0.03f * x, 0.01f, 0.03f}, {0, -30 * x, 0});
        // Each box starts at its bone's joint and reaches to the next: centre 0.14 and length 0.28
        // for the upper arm, whose Forearm joint sits at 0.28. To lengthen a limb, change the
        // box's centre, its length and the next joint's offset together.
        skin.push_back({Part::Shape::Box, {0, 0, 0.14f}, {0.09f, 0.09f, 0.28f}, 1, "UpperArm" + s});
        skin.push_back({Part::Shape::Box, {0, 0, 0.13f}, {0.075f, 0.075f, 0.26f}, 1, "Forearm" + s});
        skin.push_back({Part::Shape::Box, {0, 0, 0.04f}, {0.08f, 0.03f, 0.08f}, 0, "Hand" + s});
        skin.push_back({Part::Shape::Box, {0, 0, 0.035f}, {0.075f, 0.025f, 0.07f}, 0, "Fingers" + s});
        skin.push_back({Part::Shape::Box, {0, 0, 0.025f}, {0.022f, 0.022f, 0.05f}, 0, "Thumb" + s});
    }
    m.nodes.push_back({"ArmsMesh", "Arms", {}, {}, skin});
    // Must be the name of the node just added, which holds the parts of both sides.
    m.skinnedMesh = "ArmsMesh";

    auto t = [](std::string node, std::vector<Key> keys) { return Track{std::move(node), std::move(keys)}; };
    std::vector<ClipSpec>& c = m.clips;
    c.push_back(Motion("Idle", 2.0f, {t("Spine", {K(0), K(1, {0, 0.004f, 0}, {0.6f, 0, 0}), K(2)})}, true));
    c.push_back(Motion("Draw", 0.45f, {t("Spine", {K(0, {0, -0.35f, 0}, {30, 0, 0}), K(0.45f)})}));
    c.push_back(Motion("Hide", 0.35f, {t("Spine", {K(0), K(0.35f, {0, -0.35f, 0}, {30, 0, 0})})}));
    // The fingers are closed by 0.05 s, before the arm is fully out at 0.1 s, and open only after
    // 0.3 s, so the fist is shut throughout the reach. Only bones of the given side are keyed.
    auto punch = [&](const std::string& name, const std::string& s) {
        return Motion(name, 0.35f, {t("UpperArm" + s, {K(0), K(0.1f, {0, 0.02f, 0.18f}, {-5, 0, 0}), K(0.35f)}),
                                    t("Forearm" + s, {K(0, {}, {0, 0, 0}), K(0.1f, {}, {-10, 0, 0}), K(0.35f)}),
                                    t("Fingers" + s, {K(0), K(0.05f, {}, {80, 0, 0}), K(0.3f, {}, {80, 0, 0}), K(0.35f)})});
    };
    c.push_back(punch("Left Punch", ".L"));
    c.push_back(punch("Right Punch", ".R"));
    // The arm arrives at 0.2 s and the hand finishes its turn at 0.25 s; both hold until 0.45 s
    // and return together.
    c.push_back(Motion("Interact", 0.6f, {t("UpperArm.R", {K(0), K(0.2f, {0, 0.05f, 0.1f}, {-20, 0, 0}), K(0.45f, {0, 0.05f, 0.1f}, {-20, 0, 0}), K(0.6f)}),
                                          t("Hand.R", {K(0), K(0.25f, {}, {0, 0, 60}), K(0.45f, {}, {0, 0, 60}), K(0.6f)})}));
    c.push_back(Motion("Vault", 0.8f, {t("Spine", {K(0), K(0.25f, {0, -0.15f, 0.1f}, {20, 0, 0}), K(0.6f, {0, -0.15f, 0.1f}, {20, 0, 0}), K(0.8f)}),
                                       t("UpperArm.L", {K(0), K(0.25f, {0, -0.05f, 0.1f}, {35, 0, 0}), K(0.6f, {0, -0.05f, 0.1f}, {35, 0, 0}), K(0.8f)}),
                                       t("UpperArm.R", {K(0), K(0.25f, {0, -0.05f, 0.1f}, {35, 0, 0}), K(0.6f, {0, -0.05f, 0.1f}, {35, 0, 0}), K(0.8f)})}));
    return m;
}

// ---- items -------------------------------------------------------------------------------------------------

ModelSpec Grenade() {
    ModelSpec m;
    m.name = "Grenade";
    m.controller = "controllers/Grenade.json";
    // Parts pick these by position: the body is 0, the lever and the pin are 1.
    m.materials = {{"Olive", 0.3f, 0.35f, 0.2f, 0.2f, 0.7f}, {"Steel", 0.6f, 0.6f, 0.62f, 0.9f, 0.3f}};
    m.nodes = {{"Grenade", "", {}, {}, {}},
               {"Body", "Grenade", {}, {}, {{Part::Shape::Cylinder, {}, {0.06f, 0.06f, 0.09f}, 0, {}}}},
               {"Lever", "Body", {0.03f, 0, 0}, {}, {{Part::Shape::Box, {0, 0, 0.01f}, {0.008f, 0.015f, 0.08f}, 1, {}}}},
               {"Pin", "Body", {-0.02f, 0, 0.05f}, {}, {{Part::Shape::Cylinder, {}, {0.025f, 0.025f, 0.004f}, 1, {}}}}};
    auto t = [](std::string node, std::vector<Key> keys) { return Track{std::move(node), std::move(keys)}; };
    // Two keys at rest keep the grenade still. The clip is there because the controller's default
    // state is Idle and needs something to play.
    m.clips.push_back(Motion("Idle", 1.0f, {t("Grenade", {K(0), K(1)})}, true));
    // The grenade is up at 0.25 s and the pin starts to move only at 0.35 s. The last pose, 0.02
    // up and 0.02 back, is the one Throw starts from, so the two clips join without a jump.
    m.clips.push_back(Motion("Pull", 0.6f, {t("Grenade", {K(0, {0, -0.2f, 0}), K(0.25f), K(0.6f, {0, 0.02f, -0.02f})}),
                                             t("Pin", {K(0), K(0.35f), K(0.6f, {-0.1f, 0.05f, 0}, {0, 0, 90})})}));
    // Ends low and forward instead of at rest, and its state has no next one, so the empty hand's
    // pose is not undone by the controller.
    m.clips.push_back(Motion("Throw", 0.7f, {t("Grenade", {K(0, {0, 0.02f, -0.02f}), K(0.15f, {0, 0.1f, -0.2f}, {-40, 0, 0}), K(0.3f, {0, 0.05f, 0.4f}, {30, 0, 0}), K(0.7f, {0, -0.3f, 0.2f})})}));
    return m;
}

// The plunger and the needle are children of the syringe, so the root's track carries them and the
// plunger's own track only has to push it in.
ModelSpec Adrenaline() {
    ModelSpec m;
    m.name = "Adrenaline";
    m.controller = "controllers/Adrenaline.json";
    m.materials = {{"Glass", 0.8f, 0.9f, 0.95f, 0.0f, 0.1f}, {"Cap", 0.8f, 0.15f, 0.1f, 0.0f, 0.5f}, {"Needle", 0.7f, 0.7f, 0.7f, 1.0f, 0.2f}};
    m.nodes = {{"Adrenaline", "", {}, {}, {}},
               {"Syringe", "Adrenaline", {}, {}, {{Part::Shape::Cylinder, {}, {0.02f, 0.02f, 0.12f}, 0, {}}}},
               {"Plunger", "Syringe", {0, 0, -0.06f}, {}, {{Part::Shape::Cylinder, {0, 0, -0.02f}, {0.012f, 0.012f, 0.05f}, 1, {}}}},
               {"Needle", "Syringe", {0, 0, 0.06f}, {}, {{Part::Shape::Cylinder, {0, 0, 0.015f}, {0.002f, 0.002f, 0.03f}, 2, {}}}}};
    auto t = [](std::string node, std::vector<Key> keys) { return Track{std::move(node), std::move(keys)}; };
    m.clips.push_back(Motion("Idle", 1.0f, {t("Adrenaline", {K(0), K(1)})}, true));
    // The syringe is turned to its place by 0.9 s and held there to the end; the plunger waits
    // until 1.0 s and then slides 0.05 toward the needle in 0.3 s.
    m.clips.push_back(Motion("Inject", 1.6f, {t("Adrenaline", {K(0, {0, -0.2f, 0}), K(0.4f), K(0.9f, {-0.1f, -0.1f, 0.05f}, {0, -60, 0}), K(1.6f, {-0.1f, -0.1f, 0.05f}, {0, -60, 0})}),
                                               t("Plunger", {K(0), K(1.0f), K(1.3f, {0, 0, 0.05f})})}));
    return m;
}

// Has neither clips nor a controller path, which goes with the empty state list main gives it.
ModelSpec AmmoCrate() {
    ModelSpec m;
    m.name = "AmmoCrate";
    m.materials = {{"Wood", 0.45f, 0.32f, 0.18f, 0.0f, 0.8f}, {"Paint", 0.75f, 0.65f, 0.1f, 0.0f, 0.6f}};
    // The Lid node lies on the box's upper edge at z = 0.175, half the depth, and its part is
    // shifted back by as much. Turning the node therefore swings the lid about that edge and not
    // about its middle. The painted panel is centred just outside the opposite face, so it stands
    // out from the wood.
    m.nodes = {{"AmmoCrate", "", {}, {}, {}},
               {"Box", "AmmoCrate", {0, 0.15f, 0}, {}, {{Part::Shape::Box, {}, {0.6f, 0.3f, 0.35f}, 0, {}}, {Part::Shape::Box, {0, 0, -0.176f}, {0.3f, 0.1f, 0.005f}, 1, {}}}},
               {"Lid", "Box", {0, 0.15f, 0.175f}, {}, {{Part::Shape::Box, {0, 0.02f, -0.175f}, {0.62f, 0.04f, 0.37f}, 0, {}}}}};
    return m;
}

// A round steel plate with a red centre on a hinge atop a post: a hit tips it back, and it swings upright again.
// Faces -z, toward a shooter looking +z.
ModelSpec TrainingTarget() {
    ModelSpec m;
    m.name = "TrainingTarget";
    m.controller = "controllers/TrainingTarget.json";
    m.materials = {{"Steel", 0.55f, 0.56f, 0.58f, 0.8f, 0.4f}, {"Red", 0.75f, 0.1f, 0.08f, 0.0f, 0.6f},
                   {"Base", 0.25f, 0.25f, 0.27f, 0.6f, 0.7f}};
    // The post reaches from 0.045 to 1.195, a little into the base and just short of the hinge at
    // 1.2. The plate hangs on the hinge with its centre 0.3 above it, so turning the hinge tips
    // the plate about a point below its rim. The red disc spans -0.021 to -0.015 in z and rests on
    // the plate's front face at -0.015.
    m.nodes = {{"TrainingTarget", "", {}, {}, {}},
               {"Stand", "TrainingTarget", {}, {}, {{Part::Shape::Box, {0, 0.03f, 0}, {0.6f, 0.06f, 0.4f}, 2, {}},
                                                    {Part::Shape::Box, {0, 0.62f, 0}, {0.06f, 1.15f, 0.06f}, 2, {}}}},
               {"Hinge", "Stand", {0, 1.2f, 0}, {}, {}},
               {"Plate", "Hinge", {0, 0.3f, 0}, {}, {{Part::Shape::Cylinder, {}, {0.5f, 0.5f, 0.03f}, 0, {}},
                                                     {Part::Shape::Cylinder, {0, 0, -0.018f}, {0.14f, 0.14f, 0.006f}, 1, {}}}}};
    auto t = [](std::string node, std::vector<Key> keys) { return Track{std::move(node), std::move(keys)}; };
    m.clips.push_back(Motion("Idle", 1.0f, {t("Hinge", {K(0), K(1)})}, true));
    // A swing that dies away: 40 degrees back, then 10 past upright, 4 back again and rest at 0.9
    // s.
    m.clips.push_back(Motion("TargetHit", 0.9f, {t("Hinge", {K(0), K(0.1f, {}, {40, 0, 0}), K(0.45f, {}, {-10, 0, 0}),
                                                                K(0.7f, {}, {4, 0, 0}), K(0.9f)})}));
    return m;
}

// Binary mode keeps "\n" as it is on every platform, so the bytes do not depend on where the tool
// runs. A file that cannot be opened leaves the stream failed, and the result is false.
bool WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// Returns 2 for wrong arguments, 1 at the first file that cannot be written and 0 when all are
// done. Files written before a failure stay where they are.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelgen <assets folder>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    // With an error code given, a failure to create a folder does not throw; it shows up later,
    // when a file in that folder cannot be written. Folders that already exist are fine.
    std::error_code ec;
    fs::create_directories(folder / "models", ec);
    fs::create_directories(folder / "controllers", ec);

    // Columns follow GunShape: four measures, stock, scope, shells, pace, kick and the accent's
    // red, green and blue.
    const std::vector<GunShape> guns = {
        {"Pistol", 0.16f, 0.04f, 0.018f, 0.04f, false, false, false, 0.9f, 0.03f, 0.3f, 0.3f, 0.32f},
        {"AssaultRifle", 0.34f, 0.28f, 0.022f, 0.06f, true, false, false, 1.0f, 0.025f, 0.35f, 0.3f, 0.2f},
        {"Shotgun", 0.30f, 0.40f, 0.032f, 0.06f, true, false, true, 1.1f, 0.05f, 0.4f, 0.22f, 0.12f},
        {"SubmachineGun", 0.24f, 0.12f, 0.02f, 0.055f, false, false, false, 0.9f, 0.02f, 0.15f, 0.2f, 0.3f},
        {"SniperRifle", 0.40f, 0.45f, 0.022f, 0.06f, true, true, false, 1.2f, 0.06f, 0.25f, 0.3f, 0.25f},
    };
    std::vector<std::pair<ModelSpec, std::vector<StateSpec>>> models;
    // The same `shells` goes to both calls, which keeps the clips and the states in agreement.
    for (const GunShape& gun : guns) models.emplace_back(Gun(gun), GunStates(gun.shells));
    models.emplace_back(Arms(), std::vector<StateSpec>{{"Idle", true, "", false}, {"Draw", false, "Idle"}, {"Hide", false, ""},
                                                       {"Left Punch", false, "Idle"}, {"Right Punch", false, "Idle"},
                                                       {"Interact", false, "Idle"}, {"Vault", false, "Idle"}});
    models.emplace_back(Grenade(), std::vector<StateSpec>{{"Idle", true, "", false}, {"Pull", false, ""}, {"Throw", false, ""}});
    models.emplace_back(Adrenaline(), std::vector<StateSpec>{{"Idle", true, "", false}, {"Inject", false, ""}});
    models.emplace_back(AmmoCrate(), std::vector<StateSpec>{});
    // The last false leaves Speed out of TargetHit, so the plate's swing is not tied to that
    // parameter.
    models.emplace_back(TrainingTarget(), std::vector<StateSpec>{{"Idle", true, "", false}, {"TargetHit", false, "Idle", false}});

    // The organic models take the most time: they are made side by side (each alone, so the bytes do not change).
    std::vector<std::future<UndeadModel>> making;
    // std::launch::async makes each start at once; the default policy could put the work off until
    // get() and run it in turn. `kind` is captured by value because the loop moves on while the
    // task runs.
    for (UndeadKind kind : {UndeadKind::Walker, UndeadKind::Runner, UndeadKind::Grabber, UndeadKind::Beast, UndeadKind::Crawler})
        making.push_back(std::async(std::launch::async, [kind] { return MakeUndead(kind); }));
    making.push_back(std::async(std::launch::async, [] { return MakeUndead(UndeadKind::Walker, true); }));
    std::future<PlayerBodyModel> playerBody = std::async(std::launch::async, [] { return MakePlayerBody(); });
    auto writeOrganic = [&folder](const ModelSpec& model, const ControllerSpec& states) {
        std::string why;
        // The path comes from the model's name alone, so each model needs a name of its own or a
        // later one overwrites it.
        const fs::path file = folder / "models" / (model.name + ".glb");
        if (!WriteModel(model, file.string(), why)) {
            std::fprintf(stderr, "modelgen: %s: %s\n", file.string().c_str(), why.c_str());
            return false;
        }
        const fs::path controller = folder / "controllers" / (model.name + ".json");
        if (!WriteText(controller, ControllerJson("models/" + model.name + ".glb", states))) {
            std::fprintf(stderr, "modelgen: cannot write %s\n", controller.string().c_str());
            return false;
        }
        return true;
    };
    // Results are taken in the order they were started, whichever finishes first, so the writing
    // and any error message come in a fixed order. get() waits for its model and rethrows what its
    // task threw. Returning early still waits for the tasks left, since the future of a std::async
    // task blocks when it is destroyed.
    for (auto& made : making) {
        const UndeadModel undead = made.get();
        if (!writeOrganic(undead.model, undead.controller)) return 1;
    }
    const PlayerBodyModel body = playerBody.get();
    if (!writeOrganic(body.model, body.controller)) return 1;

    for (const PropModel& prop : MakeProps()) {
        std::string why;
        const fs::path file = folder / "models" / (prop.model.name + ".glb");
        if (!WriteModel(prop.model, file.string(), why)) {
            std::fprintf(stderr, "modelgen: %s: %s\n", file.string().c_str(), why.c_str());
            return 1;
        }
        // The controller is optional: a prop without one is complete with its .glb, and it must
        // not be dereferenced below.
        if (!prop.controller) continue;
        const fs::path controller = folder / "controllers" / (prop.model.name + ".json");
        if (!WriteText(controller, ControllerJson("models/" + prop.model.name + ".glb", *prop.controller))) {
            std::fprintf(stderr, "modelgen: cannot write %s\n", controller.string().c_str());
            return 1;
        }
    }

    for (const auto& [model, states] : models) {
        std::string why;
        const fs::path file = folder / "models" / (model.name + ".glb");
        if (!WriteModel(model, file.string(), why)) {
            std::fprintf(stderr, "modelgen: %s: %s\n", file.string().c_str(), why.c_str());
            return 1;
        }
        // An empty list means no controller is wanted; of the models gathered above, that is the
        // ammunition crate.
        if (states.empty()) continue;
        // The arms declare Velocity as well, starting at 0; the states written for them refer only
        // to Speed.
        const std::vector<std::string> parameters = model.name == "Arms" ? std::vector<std::string>{"Speed", "Velocity"}
                                                                         : std::vector<std::string>{"Speed"};
        const fs::path controller = folder / "controllers" / (model.name + ".json");
        if (!WriteText(controller, Controller(model.name, states, parameters))) {
            std::fprintf(stderr, "modelgen: cannot write %s\n", controller.string().c_str());
            return 1;
        }
    }
    return 0;
}
