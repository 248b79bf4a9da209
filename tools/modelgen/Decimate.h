// Brings a triangle mesh down to a triangle budget by collapsing edges where that moves the surface least
// (quadric error), never tearing or folding it: a closed mesh stays closed and keeps its topology.
#pragma once

#include "TriangleMesh.h"

namespace modelgen {

// At most `triangleBudget` triangles when that can be reached without changing the topology; a mesh already
// within the budget comes back as it was. Vertices on open edges stay where they are.
TriangleMesh Decimate(const TriangleMesh& mesh, std::size_t triangleBudget);

}  // namespace modelgen
