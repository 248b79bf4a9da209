// Vertex colours for organic models: a base of mottled skin (or wood, or sacking) with regions painted over it
// in order — clothes, blood, wounds, bone — each region a distance-field volume, softly edged.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Organic.h"
#include "Sdf.h"

namespace modelgen {

using Rgb = Vector3;

struct Mottle {
    Rgb light, dark;          // mixed by low noise
    Rgb blotch;               // spots where a second noise runs high (bruises, mould, knots)
    float featureSize = 0.08f;
    float blotchAmount = 0.35f;  // 0: none, 1: everywhere
    std::uint32_t seed = 1;
};

struct PaintRegion {
    sdf::Shape volume;  // painted where the field is below 0
    Rgb color;
    float soft = 0.006f;  // the blend's width at the edge
    float grime = 0.25f;  // how much the base's mottling still shows through
};

class Painter {
public:
    explicit Painter(Mottle base) : m_Base(base) {}
    Painter& Add(PaintRegion region) {
        m_Regions.push_back(std::move(region));
        return *this;
    }
    // Darkens creases and hollows of this shape (armpits, eye sockets, between fingers), as light reaches them
    // less; `reach` is how far out from the surface it looks.
    Painter& Occlude(sdf::Shape shape, float reach) {
        m_Occluder = std::move(shape);
        m_Reach = reach;
        return *this;
    }
    std::array<float, 4> operator()(Vector3 position, Vector3 normal) const;
    ColorFunction function() const {
        return [painter = *this](Vector3 p, Vector3 n) { return painter(p, n); };
    }

private:
    Mottle m_Base;
    std::vector<PaintRegion> m_Regions;
    sdf::Shape m_Occluder;
    float m_Reach = 0;
};

}  // namespace modelgen
