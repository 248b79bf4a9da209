// Animation: clips of keyed transform motion, named floats and events; animator controllers (JSON named
// assets); the Animator component and the animation phase that steps every animator once a frame; clips baked
// into bone matrices (BakedAnimation) and the BakedMeshAnimator that plays them on crowds.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/BakedAnimation.h"
#include "engine/anim/BakedMeshAnimator.h"
