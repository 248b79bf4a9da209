// Quality levels: named sets of shadow resolution, distance and softness, anti-aliasing, texture size and
// filtering, decorative screen effects, render scale, particle share and the image effects kept, chosen by index
// or name. The levels come from a data file (data/QualityLevels.json, a QualityLevels asset) that the game reads
// at start-up; until then the engine's own four stand in. The chosen level is process-wide; the game window keeps
// it in the preferences store (engine/app WindowSettings).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct QualityLevel {
    static constexpr const char* kReflectedStruct = "QualityLevel";
    std::string name;
    int shadowResolution = 1024;  // texels per side of the directional shadow map; 0 turns shadows off
    float shadowDistance = 50.0f;  // shadows are drawn this far from the camera
    int antiAliasing = 0;          // samples per pixel the window asks for (0, 2, 4, 8)
    int textureLimit = 0;          // mip levels skipped: 1 halves every texture's size
    int anisotropicFiltering = 1;  // samples along a texture seen at a slant (1: none; up to 16), as the driver allows
    bool softShadows = true;       // lights with Soft shadows blur their edges; off, they draw Hard
    bool decorativeEffects = true;  // screen effects that only dress the picture (ImageEffect::decorative) draw
    // The share of the window's width and height the screen's cameras draw at (0.25 to 1), then stretched to the
    // window (bilinear); the interface is drawn at the window's own size over it.
    float renderScale = 1.0f;
    // The share of particles systems emit (rates and bursts) and keep at most (0 to 1); systems that do something
    // beyond looks (qualityScaled off) emit all theirs.
    float particleScale = 1.0f;
    // The image effects this level draws, by shader name ("Hidden/BloodSplashEffect"); "*" keeps every one.
    std::vector<std::string> imageEffects = {"*"};

    bool DrawsImageEffect(const std::string& shader) const;
};

// The levels file: {"type": "QualityLevels", "fields": {"levels": [{"name": "Low", ...}, ...], "startLevel": "High"}}.
// Checked when read: at least one level, names given once, sizes and sample counts the renderer can make.
class QualityLevels : public Object {
public:
    std::vector<QualityLevel> levels;
    std::string startLevel;  // where a player who never chose starts; empty: the last (best) level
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
    // Takes the levels of a (checked) levels file and moves to its start level.
    static void Use(const QualityLevels& file);
    // The player's render scale (the window keeps it in the preferences store, `tarrow --render-scale`): 0 follows
    // the level's, else 0.25 to 1 overrides it. Out of range is refused with a warning.
    static bool SetRenderScale(float scale);
    static float renderScaleSetting();
    // What the screen's cameras draw at: the setting, else the current level's.
    static float renderScale();
    // Reads data/QualityLevels.json of the asset folder and uses it; a missing or broken file is logged (with the
    // file and the fault) and the levels stay as they were. False then.
    static bool LoadFromAssets();
};

}  // namespace engine
