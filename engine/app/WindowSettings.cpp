/*
 * Reads window settings from the preferences store and writes changed ones back. FromPrefs starts
 * from the defaults and passes the integer keys through StoredInt, which rejects unusable values.
 * SaveChangesToPrefs compares with an earlier copy, so the caller must keep one from before the
 * changes.
 */
#include "engine/app/WindowSettings.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"

namespace engine {
namespace {

int StoredInt(const char* key, int fallback, int low, int high) {
    if (!Prefs::HasKey(key)) return fallback;
    // A key of another type reads as the default: the sentinel below tells it from a stored value.
    constexpr int kAbsent = -2147483647 - 1;
    const int value = Prefs::GetInt(key, kAbsent);
    // An unusable value is replaced, not clamped: a stored width of 100000 is above 16384, so it
    // is logged and 1280 stays.
    if (value == kAbsent || value < low || value > high) {
        Log::Warning("Window: preference \"{}\" ({}) is not a whole number from {} to {}; using {}", key,
                     value == kAbsent ? std::string("not an integer") : std::to_string(value), low, high, fallback);
        return fallback;
    }
    return value;
}

}  // namespace

WindowSettings WindowSettings::FromPrefs() {
    WindowSettings settings;
    settings.width = StoredInt(kWidthKey, settings.width, kMinSide, kMaxSide);
    settings.height = StoredInt(kHeightKey, settings.height, kMinSide, kMaxSide);
    settings.fullscreen = StoredInt(kFullscreenKey, settings.fullscreen ? 1 : 0, 0, 1) == 1;
    settings.vsync = StoredInt(kVSyncKey, settings.vsync ? 1 : 0, 0, 1) == 1;
    settings.targetFrameRate = StoredInt(kTargetFrameRateKey, settings.targetFrameRate, -1, 1000);
    // 0 passes the range check but sets no limit either, so it becomes -1, the one form used for
    // that.
    if (settings.targetFrameRate == 0) settings.targetFrameRate = -1;
    const int lastLevel = static_cast<int>(QualitySettings::levels().size()) - 1;
    // With nothing stored this gives the level in force now, not the -1 of the defaults.
    settings.qualityLevel = StoredInt(kQualityLevelKey, QualitySettings::GetQualityLevel(), 0, lastLevel);
    if (Prefs::HasKey(kRenderScaleKey)) {
        const float scale = Prefs::GetFloat(kRenderScaleKey, 0.0f);
        if (scale == 0.0f || (scale >= 0.25f && scale <= 1.0f)) settings.renderScale = scale;
        else Log::Warning("Window: preference \"{}\" ({}) is not 0 or from 0.25 to 1; following the quality level", kRenderScaleKey, scale);
    }
    return settings;
}

void WindowSettings::SaveChangesToPrefs(const WindowSettings& before) const {
    // Both sides are written when either differs, so the stored pair belongs to one size.
    if (width != before.width || height != before.height) {
        Prefs::SetInt(kWidthKey, width);
        Prefs::SetInt(kHeightKey, height);
    }
    if (fullscreen != before.fullscreen) Prefs::SetInt(kFullscreenKey, fullscreen ? 1 : 0);
    if (vsync != before.vsync) Prefs::SetInt(kVSyncKey, vsync ? 1 : 0);
    // 0 and -1 compare equal here, so going from one to the other writes nothing.
    const int target = targetFrameRate > 0 ? targetFrameRate : -1;
    const int targetBefore = before.targetFrameRate > 0 ? before.targetFrameRate : -1;
    if (target != targetBefore) Prefs::SetInt(kTargetFrameRateKey, target);
    // -1 only means "keep the current level" and FromPrefs would refuse it, so it is not stored.
    if (qualityLevel != before.qualityLevel && qualityLevel >= 0) Prefs::SetInt(kQualityLevelKey, qualityLevel);
    if (renderScale != before.renderScale) Prefs::SetFloat(kRenderScaleKey, renderScale);
}

}  // namespace engine
