/*
 * Holds the process-wide quality state: the list of levels, the index of the current one and a
 * render scale setting that can override the level's. LoadFromAssets reads the levels file, and
 * Use then replaces the list, picks the start level and passes the particle share on. Choosing by
 * name ends in the choice by index. current() indexes the list without a range check, so whatever
 * changes the list or the index must keep the two in step.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/particles/Particles.h"

TARROW_REFLECT_STRUCT(engine::QualityLevel, [](auto& c) {
    TARROW_FIELD(name);
    TARROW_FIELD(shadowResolution);
    TARROW_FIELD(shadowDistance);
    TARROW_FIELD(antiAliasing);
    TARROW_FIELD(textureLimit);
    TARROW_FIELD(anisotropicFiltering);
    TARROW_FIELD(softShadows);
    TARROW_FIELD(decorativeEffects);
    TARROW_FIELD(renderScale);
    TARROW_FIELD(particleScale);
    TARROW_FIELD(imageEffects);
});
TARROW_REFLECT(engine::QualityLevels, engine::Object, [](auto& c) {
    TARROW_FIELD(levels);
    TARROW_FIELD(startLevel);
});

namespace engine {
namespace {
constexpr const char* kLevelsFile = "data/QualityLevels.json";

// Index 2 is "High" in the built-in list below.
std::atomic<int> g_Level{2};
// 0 means no override: renderScale() then takes the current level's value.
std::atomic<float> g_RenderScale{0.0f};

constexpr float kSmallestRenderScale = 0.25f;

// The particle share goes to the particle module, which sits below this one.
void ApplyParticleShare() { ParticleSystem::SetQualityShare(QualitySettings::current().particleScale); }

// The engine's own levels, until the game reads its file.
std::vector<QualityLevel>& Levels() {
    // Values follow the order of QualityLevel's members. The first three levels leave out the last
    // three members and so get their defaults: both scales 1 and every image effect kept.
    static std::vector<QualityLevel> levels = {
        {"Low", 512, 15.0f, 0, 1, 1, false, false},
        {"Medium", 1024, 20.0f, 2, 0, 1, false, false},
        {"High", 2048, 80.0f, 4, 0, 16, true, true},
        {"Mobile", 512, 20.0f, 0, 1, 1, false, true, 0.75f, 0.5f,
         {"Hidden/BloodSplashEffect", "Hidden/LensDistortion"}},
    };
    return levels;
}

// Initializing this constant is what registers the check. The check carries on after an error, so
// one read reports all the faults, each with its path, such as /fields/levels/1/name for the
// second level.
const bool kChecksLevels = RegisterAssetLoadCheck<QualityLevels>([](QualityLevels& file, AssetCheck& check) {
    if (file.levels.empty()) check.Error("/fields/levels", "a levels file lists at least one level");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < file.levels.size(); ++i) {
        const QualityLevel& level = file.levels[i];
        const std::string at = "/fields/levels/" + std::to_string(i);
        // insert().second is false when the name is already in the set. Empty names never enter
        // it, so two unnamed levels are reported as unnamed, not as duplicates.
        if (level.name.empty()) check.Error(at + "/name", "a level needs a name");
        else if (!seen.insert(level.name).second) check.Error(at + "/name", "level \"" + level.name + "\" is listed twice");
        const int size = level.shadowResolution;
        // A power of two has a single bit set, so size & (size - 1) is 0: 1024 & 1023 gives 0, but
        // 1000 & 999 gives 992 and is refused.
        if (size != 0 && (size < 128 || size > 8192 || (size & (size - 1)) != 0))
            check.Error(at + "/shadowResolution", "a shadow resolution is 0 (no shadows) or a power of two from 128 to 8192");
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // too; the two scales below do the same.
        if (!(level.shadowDistance > 0)) check.Error(at + "/shadowDistance", "a shadow distance is above 0");
        const int samples = level.antiAliasing;
        if (samples != 0 && samples != 2 && samples != 4 && samples != 8)
            check.Error(at + "/antiAliasing", "anti-aliasing is 0, 2, 4 or 8 samples");
        if (level.textureLimit < 0 || level.textureLimit > 4)
            check.Error(at + "/textureLimit", "a texture limit skips 0 to 4 mip levels");
        if (level.anisotropicFiltering < 1 || level.anisotropicFiltering > 16)
            check.Error(at + "/anisotropicFiltering", "anisotropic filtering takes 1 (none) to 16 samples");
        if (!(level.renderScale >= kSmallestRenderScale && level.renderScale <= 1.0f))
            check.Error(at + "/renderScale", "a render scale is from 0.25 to 1");
        if (!(level.particleScale >= 0.0f && level.particleScale <= 1.0f))
            check.Error(at + "/particleScale", "a particle scale is from 0 to 1");
        for (std::size_t e = 0; e < level.imageEffects.size(); ++e)
            if (level.imageEffects[e].empty())
                check.Error(at + "/imageEffects/" + std::to_string(e), "an image effect is named by its shader, or \"*\" for all");
    }
    // Has to follow the loop, which fills the set of names. An empty startLevel is allowed.
    if (!file.startLevel.empty() && !seen.count(file.startLevel))
        check.Error("/fields/startLevel", "\"startLevel\" names no level of this file");
});
}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() { return Levels(); }

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> result;
    for (const auto& level : levels()) result.push_back(level.name);
    return result;
}

int QualitySettings::GetQualityLevel() { return g_Level.load(); }

// The reference leads into the list, so it must not be held across a call to Use, which replaces
// the contents.
const QualityLevel& QualitySettings::current() { return levels()[static_cast<std::size_t>(g_Level.load())]; }

bool QualitySettings::SetQualityLevel(int index) {
    if (index < 0 || index >= static_cast<int>(levels().size())) {
        Log::Warning("QualitySettings: there is no quality level {} (0 to {}); staying at {}", index,
                     levels().size() - 1, current().name);
        return false;
    }
    // The index is stored first, because ApplyParticleShare reads the share from current().
    g_Level = index;
    ApplyParticleShare();
    return true;
}

bool QualitySettings::SetQualityLevel(const std::string& name) {
    // The first level with the name wins, and the index overload does the storing.
    for (std::size_t i = 0; i < levels().size(); ++i)
        if (levels()[i].name == name) return SetQualityLevel(static_cast<int>(i));
    Log::Warning("QualitySettings: there is no quality level named \"{}\"; staying at {}", name, current().name);
    return false;
}

void QualitySettings::Use(const QualityLevels& file) {
    if (file.levels.empty()) return;  // a checked file has levels
    Levels() = file.levels;
    const auto start = std::find_if(file.levels.begin(), file.levels.end(),
                                    [&](const QualityLevel& level) { return level.name == file.startLevel; });
    // With no match the last level is taken: three levels and an empty startLevel give index 2.
    // The player's render scale setting is left as it is.
    g_Level = start != file.levels.end() ? static_cast<int>(start - file.levels.begin())
                                         : static_cast<int>(file.levels.size()) - 1;
    ApplyParticleShare();
}

// Names must match exactly, and an empty list draws no image effect.
bool QualityLevel::DrawsImageEffect(const std::string& shader) const {
    return std::any_of(imageEffects.begin(), imageEffects.end(),
                       [&](const std::string& kept) { return kept == "*" || kept == shader; });
}

bool QualitySettings::SetRenderScale(float scale) {
    // NaN fails all three comparisons, so it is refused as well.
    if (!(scale == 0.0f || (scale >= kSmallestRenderScale && scale <= 1.0f))) {
        Log::Warning("QualitySettings: a render scale is 0 (the quality level's) or from 0.25 to 1, not {}; staying at {}",
                     scale, g_RenderScale.load());
        return false;
    }
    g_RenderScale = scale;
    return true;
}

float QualitySettings::renderScaleSetting() { return g_RenderScale.load(); }

float QualitySettings::renderScale() {
    // Read once, so the test and the result use the same value even if another thread changes the
    // setting. With the built-in "Mobile" level, a setting of 0 gives 0.75 and a setting of 0.5
    // gives 0.5.
    const float setting = g_RenderScale.load();
    return setting > 0.0f ? setting : current().renderScale;
}

bool QualitySettings::LoadFromAssets() {
    World scratch;  // the levels are process-wide: the file is read once, outside the game's world
    DataErrors errors;
    // The cast gives null both when nothing was loaded and when the asset is of another type. The
    // second case may leave no error behind, so one is added below.
    auto* file = dynamic_cast<QualityLevels*>(scratch.GetSubsystem<AssetStore>().LoadAsset(kLevelsFile, errors));
    if (!file) {
        if (errors.empty()) errors.push_back({kLevelsFile, {}, 0, "holds no QualityLevels"});
        LogErrors(errors);
        std::string kept;
        // Joins the names with commas, for example "Low, Medium, High, Mobile".
        for (const std::string& name : names()) kept += (kept.empty() ? "" : ", ") + name;
        Log::Error("The quality levels stay {}", kept);
        return false;
    }
    // Use copies the levels, so they do not depend on the scratch world, which ends with this
    // function.
    Use(*file);
    return true;
}

}  // namespace engine
