#include "data/DataTestTypes.h"

#include "engine/core/Reflection.h"

namespace tarrow_test {

std::vector<std::string>& LifecycleLog() {
    static std::vector<std::string> log;
    return log;
}

AssetFolder::AssetFolder(const std::filesystem::path& root) : m_Root(root) {
    std::filesystem::create_directories(root);
    engine::AssetStore::SetFolder(root);
}

AssetFolder::~AssetFolder() { engine::AssetStore::SetFolder({}); }

void AssetFolder::Write(const std::string& path, const std::string& text) const {
    std::filesystem::path file = m_Root / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace tarrow_test

using namespace tarrow_test;

TARROW_REFLECT_STRUCT(TestRecord, [](auto& c) {
    c.field("count", &TestRecord::count);
    c.field("label", &TestRecord::label);
    c.field("target", &TestRecord::target);
});
TARROW_REFLECT(TestSettings, void, [](auto& c) {
    c.field("m_FieldOfView", &TestSettings::m_FieldOfView);
    c.field("m_AimStyle", &TestSettings::m_AimStyle);
    c.field("m_Fallback", &TestSettings::m_Fallback);
});
TARROW_REFLECT(TestProbe, engine::Behaviour, [](auto& c) {
    c.field("m_Flag", &TestProbe::m_Flag);
    c.field("m_Count", &TestProbe::m_Count);
    c.field("m_Speed", &TestProbe::m_Speed);
    c.field("m_Label", &TestProbe::m_Label);
    c.field("m_Offset", &TestProbe::m_Offset);
    c.field("m_Turn", &TestProbe::m_Turn);
    c.field("m_Tint", &TestProbe::m_Tint);
    c.field("m_Falloff", &TestProbe::m_Falloff);
    c.field("m_Mode", &TestProbe::m_Mode);
    c.field("m_Numbers", &TestProbe::m_Numbers);
    c.field("m_Targets", &TestProbe::m_Targets);
    c.field("m_Other", &TestProbe::m_Other);
    c.field("m_Partner", &TestProbe::m_Partner);
    c.field("m_Anchor", &TestProbe::m_Anchor);
    c.field("m_Settings", &TestProbe::m_Settings);
    c.field("m_Spawn", &TestProbe::m_Spawn);
    c.field("m_Record", &TestProbe::m_Record);
});
TARROW_REFLECT(TestMarker, engine::Behaviour, [](auto& c) {
    c.field("m_Value", &TestMarker::m_Value);
    c.field("m_Loose", &TestMarker::m_Loose);
});
