#include "engine/render/QualitySettings.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::atomic<int> g_Level{2};
}

const std::vector<QualityLevel>& QualitySettings::levels() {
    static const std::vector<QualityLevel> kLevels = {
        {"Low", 512, 25.0f, 0, 1},
        {"Medium", 1024, 50.0f, 2, 0},
        {"High", 2048, 80.0f, 4, 0},
    };
    return kLevels;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> result;
    for (const auto& level : levels()) result.push_back(level.name);
    return result;
}

int QualitySettings::GetQualityLevel() { return g_Level.load(); }

const QualityLevel& QualitySettings::current() { return levels()[static_cast<std::size_t>(g_Level.load())]; }

bool QualitySettings::SetQualityLevel(int index) {
    if (index < 0 || index >= static_cast<int>(levels().size())) {
        Log::Warning("QualitySettings: there is no quality level {} (0 to {}); staying at {}", index,
                     levels().size() - 1, current().name);
        return false;
    }
    g_Level = index;
    return true;
}

bool QualitySettings::SetQualityLevel(const std::string& name) {
    for (std::size_t i = 0; i < levels().size(); ++i)
        if (levels()[i].name == name) return SetQualityLevel(static_cast<int>(i));
    Log::Warning("QualitySettings: there is no quality level named \"{}\"; staying at {}", name, current().name);
    return false;
}

}  // namespace engine
