// Component and asset types for the data and scene tests: one field of every kind the files know.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/EnumNames.h"
#include "engine/data/Data.h"

namespace tarrow_test {

enum class TestMode { Toggle = 0, Hold = 1 };

struct TestRecord {
    static constexpr const char* kReflectedStruct = "TestRecord";
    int count = 0;
    std::string label;
    engine::Ref<engine::GameObject> target;
};

// A named asset.
class TestSettings : public engine::Object {
public:
    float m_FieldOfView = 75;
    TestMode m_AimStyle = TestMode::Toggle;
    engine::Ref<TestSettings> m_Fallback;
};

// What lifecycle calls reached probes, in order ("Awake Player", "Start Player", ...).
std::vector<std::string>& LifecycleLog();

class TestProbe : public engine::Behaviour {
public:
    bool m_Flag = false;
    int m_Count = 3;
    float m_Speed = 1.5f;
    std::string m_Label = "probe";
    engine::Vector3 m_Offset;
    engine::Quaternion m_Turn;
    engine::Color m_Tint = engine::Color::white();
    engine::AnimationCurve m_Falloff;
    TestMode m_Mode = TestMode::Toggle;
    std::vector<int> m_Numbers;
    std::vector<engine::Ref<engine::GameObject>> m_Targets;
    engine::Ref<engine::GameObject> m_Other;
    engine::Ref<TestProbe> m_Partner;
    engine::Ref<engine::Transform> m_Anchor;
    engine::Ref<TestSettings> m_Settings;
    engine::Ref<engine::GameObject> m_Spawn;  // a template
    TestRecord m_Record;

    void Awake() override { LifecycleLog().push_back("Awake " + gameObject().name); }
    void OnEnable() override { LifecycleLog().push_back("OnEnable " + gameObject().name); }
    void Start() override { LifecycleLog().push_back("Start " + gameObject().name); }
    void OnDestroy() override { LifecycleLog().push_back("OnDestroy " + gameObject().name); }
};

// Never registered: references to it are checked by the field itself.
class TestUnregistered : public engine::Behaviour {};

// A second component, to check references by object resolve to the right one.
class TestMarker : public engine::Behaviour {
public:
    int m_Value = 0;
    engine::Ref<TestUnregistered> m_Loose;
    std::thread::id madeOn = std::this_thread::get_id();  // not a field: shows which thread built the object
};

// Writes files into an asset folder and points the asset store at it for the test's lifetime.
class AssetFolder {
public:
    explicit AssetFolder(const std::filesystem::path& root);
    ~AssetFolder();
    void Write(const std::string& path, const std::string& text) const;
    const std::filesystem::path& root() const { return m_Root; }

private:
    std::filesystem::path m_Root;
};

}  // namespace tarrow_test

TARROW_ENUM(tarrow_test::TestMode, {{"Toggle", tarrow_test::TestMode::Toggle}, {"Hold", tarrow_test::TestMode::Hold}});
