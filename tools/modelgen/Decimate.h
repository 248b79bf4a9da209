// Brings a triangle mesh down to a triangle budget by collapsing edges where that moves the surface least
// (quadric error), never tearing or folding it: a closed mesh stays closed and keeps its topology.
#pragma once

#include <vector>

#include "TriangleMesh.h"

namespace modelgen {

using engine::Vector3;

// At most `triangleBudget` triangles when that can be reached without changing the topology; a mesh already
// within the budget comes back as it was. Vertices on open edges stay where they are. With `colors` (one per
// vertex), an edge between different colours costs more to collapse, so that painted edges (a ring on a target,
// a shirt's hem) keep vertices along them; a collapsed edge keeps the colour of the end it moves nearest to.
TriangleMesh Decimate(const TriangleMesh& mesh, std::size_t triangleBudget, const std::vector<Vector3>* colors = nullptr);

}  // namespace modelgen
