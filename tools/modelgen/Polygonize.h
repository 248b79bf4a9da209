// Turns a distance field into a closed triangle mesh: the field is sampled on a grid of cubes, each cube cut
// into six tetrahedra the same way everywhere (the marching-cubes family's variant that cannot crack), and
// the surface is laid where the field changes sign along their edges.
#pragma once

#include "Sdf.h"
#include "TriangleMesh.h"

namespace modelgen {

// Meshes the shape's inside within its bounds at `cellSize`. Each vertex lies on its grid edge where the field
// interpolates to zero; the surface is closed and wound outward for any shape whose inside lies within bounds.
TriangleMesh Polygonize(const sdf::Shape& shape, float cellSize);

}  // namespace modelgen
