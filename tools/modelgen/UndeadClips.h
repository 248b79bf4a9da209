// The undead's clips and animator controllers. Standing kinds share one library on the humanoid skeleton, played
// in each kind's manner (a walker shambles and drags a leg, a runner sprints, a grabber reaches, a beast lumbers);
// the crawler has its own. Clip names are the ones the game plays: the baked names "walk_b", "run_c",
// "HyperAttack_", "getHit", "d1"…"d4", the hit zones' states "_head", "_foot", "_left", "_right", "_middle" and
// "_headCrawl", the boarding bite "bit2", and clips the enemies' lists name (docs/content.md has the table).
#pragma once

#include "Undead.h"

namespace modelgen {

struct HumanoidStyle {
    float pace = 1;         // clip lengths against the walker's
    float stride = 1;       // leg swing
    float reach = 0.6f;     // how far the arms reach forward while moving (0 hanging, 1 straight out)
    bool limp = true;       // drags its right leg
    bool grabs = false;     // has the lunging "Grab"
    bool heavy = false;     // lumbers: wide stance, slow heavy blows
    bool runs = false;      // its default locomotion is the run
};

HumanoidStyle HumanoidStyleOf(UndeadKind kind);
// Adds every clip of a standing kind to the model, and its controller's states.
void AddHumanoidClips(UndeadModel& out, const HumanoidStyle& style, float scale);
// The crawler's clips and controller.
void AddCrawlerClips(UndeadModel& out, float scale);

}  // namespace modelgen
