// A line through points, drawn as a ribbon of the given width that always faces the camera: tracers, lasers.
// Its colour runs from startColor to endColor along the line and multiplies the material's.
#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;  // false: positions are in the object's space
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    LineRenderer() { m_Kind = Kind::Line; }

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPosition(int index, Vector3 position);  // grows the list when index is past its end
    void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(Color color) { startColor = endColor = color; }
};

}  // namespace engine
