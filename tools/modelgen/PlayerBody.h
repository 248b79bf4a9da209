// The player's own body below the first-person view: hips, legs in trousers and boots, and the torso up to the
// belly, on the humanoid skeleton's bones (Hips, Spine, Chest, Thigh, Shin, Foot), with the locomotion, jump,
// fall, landing, slide and vault clips the legs animator plays and a controller that picks the locomotion from
// its "Turn", "Running", "Crouch", "Horizontal" and "Vertical" parameters.
#pragma once

#include "ControllerWriter.h"
#include "ModelWriter.h"

namespace modelgen {

struct PlayerBodyModel {
    ModelSpec model;
    ControllerSpec controller;
};

PlayerBodyModel MakePlayerBody();

}  // namespace modelgen
