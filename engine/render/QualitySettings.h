// Quality levels: named sets of shadow resolution and distance, anti-aliasing and texture size, chosen by
// index or name. The chosen level is process-wide; the game window keeps it in the preferences store
// (engine/app WindowSettings).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
    std::string name;
    int shadowResolution = 1024;  // texels per side of the directional shadow map; 0 turns shadows off
    float shadowDistance = 50.0f;  // shadows are drawn this far from the camera
    int antiAliasing = 0;          // samples per pixel the window asks for (0, 2, 4, 8)
    int textureLimit = 0;          // mip levels skipped: 1 halves every texture's size
};

class QualitySettings {
public:
    static const std::vector<QualityLevel>& levels();
    static std::vector<std::string> names();
    static int GetQualityLevel();
    static const QualityLevel& current();
    // Out of range indexes and unknown names are refused with a warning; the level stays.
    static bool SetQualityLevel(int index);
    static bool SetQualityLevel(const std::string& name);
};

}  // namespace engine
