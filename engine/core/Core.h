// The engine core: objects, components, lifecycle, time, timed routines, named calls, event lists, log and
// random. The reflection registry (engine/core/Reflection.h) is included by the files that register or read
// it. Contract and frame order: docs/engine-core.md.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
