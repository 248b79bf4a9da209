/*
 * Backs the data tests with a shared lifecycle log, a folder to write asset files into, and the
 * field registrations through which the test types are filled from files.
 */
#include "data/DataTestTypes.h"

#include "engine/core/Reflection.h"
#include "engine/data/AssetStore.h"

namespace tarrow_test {

// The list is made on first use and lives as long as the process, so entries carry over between
// tests until someone clears them.
std::vector<std::string>& LifecycleLog() {
    static std::vector<std::string> log;
    return log;
}

AssetFolder::AssetFolder(const std::filesystem::path& root) : m_Root(root) {
    std::filesystem::create_directories(root);
    engine::AssetStore::SetFolder(root);
}

// The folder is a static setting of AssetStore, so it is reset here or it would outlast the test.
AssetFolder::~AssetFolder() { engine::AssetStore::SetFolder({}); }

void AssetFolder::Write(const std::string& path, const std::string& text) const {
    std::filesystem::path file = m_Root / path;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line endings as given. The temporary stream closes at the end of the
    // statement, so the file can be loaded right after.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace tarrow_test

using namespace tarrow_test;

TARROW_REFLECT_STRUCT(TestRecord, [](auto& c) {
    TARROW_FIELD(count);
    TARROW_FIELD(label);
    TARROW_FIELD(target);
});
TARROW_REFLECT(TestSettings, void, [](auto& c) {
    TARROW_FIELD(m_FieldOfView);
    TARROW_FIELD(m_AimStyle);
    TARROW_FIELD(m_Fallback);
});
TARROW_REFLECT(TestProbe, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_Flag);
    TARROW_FIELD(m_Count);
    TARROW_FIELD(m_Speed);
    TARROW_FIELD(m_Label);
    TARROW_FIELD(m_Offset);
    TARROW_FIELD(m_Turn);
    TARROW_FIELD(m_Tint);
    TARROW_FIELD(m_Falloff);
    TARROW_FIELD(m_Mode);
    TARROW_FIELD(m_Numbers);
    TARROW_FIELD(m_Targets);
    TARROW_FIELD(m_Other);
    TARROW_FIELD(m_Partner);
    TARROW_FIELD(m_Anchor);
    TARROW_FIELD(m_Settings);
    TARROW_FIELD(m_Spawn);
    TARROW_FIELD(m_Record);
});
TARROW_REFLECT(TestMarker, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_Value);
    TARROW_FIELD(m_Loose);
});
