/*
 * Sets points by index, growing the list as needed, and registers the line's points, space, widths
 * and colours as reflected fields.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Reflection.h"

namespace engine {

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0) return;
    // Setting index 4 on a two-point line leaves five points, with 2 and 3 zero-filled until set.
    if (index >= positionCount()) positions.resize(static_cast<std::size_t>(index) + 1);
    positions[static_cast<std::size_t>(index)] = position;
}

}  // namespace engine

TARROW_REFLECT(engine::LineRenderer, engine::Renderer, [](auto& c) {
    TARROW_FIELD(positions);
    TARROW_FIELD(useWorldSpace);
    TARROW_FIELD(startWidth);
    TARROW_FIELD(endWidth);
    TARROW_FIELD(startColor);
    TARROW_FIELD(endColor);
});
