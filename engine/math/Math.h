// The engine's maths: vectors, rotations, matrices, colours, scalar helpers and keyframe curves.
// Left-handed space (y up, z forward); angles in degrees unless a name says radians.
#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
