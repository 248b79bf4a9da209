// The undead: a humanoid skeleton of 20 bones and, on it, bodies modelled as distance fields — walker, runner,
// grabber and the larger beast standing, the crawler lying on its belly with no legs. Each body is split into the
// pieces the hit zones hide (head, arms, legs) as skinned meshes of their own over one skin; where a piece joins
// the body, the body is a bloody stump with bone showing, hidden while the piece is on.
#pragma once

#include <string>

#include "ControllerWriter.h"
#include "ModelWriter.h"

namespace modelgen {

enum class UndeadKind { Walker, Runner, Grabber, Beast, Crawler };

struct UndeadModel {
    ModelSpec model;
    ControllerSpec controller;
};

// `crowd`: the same undead with an eighth of the triangles ("<Kind>Crowd"), for crowds drawn by the hundred.
UndeadModel MakeUndead(UndeadKind kind, bool crowd = false);
const char* UndeadName(UndeadKind kind);

}  // namespace modelgen
