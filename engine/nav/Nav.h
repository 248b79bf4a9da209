// Navigation: navigation meshes baked from a scene's static colliders, queries on them, and agents that walk
// them as a crowd. The world's navigation subsystem is engine/nav/NavigationWorld.h, included where it is used.
#pragma once

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
