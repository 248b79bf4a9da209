// Named assets beyond JSON: files read by a registered loader chosen by extension, and the checks a class
// runs once an asset's fields are read.
#include <gtest/gtest.h>

#include "data/AssetStoreTest.h"
#include "engine/core/Reflection.h"

namespace {

using namespace tarrow_test;
using engine::Assets;
using engine::DataErrors;

// A file of its own format: "BLOB" and anything after it.
class TestBlob : public engine::Object {
public:
    std::string m_Bytes;
};

class TestBlobUser : public engine::Object {
public:
    engine::Ref<TestBlob> m_Blob;
    std::vector<engine::Ref<TestBlob>> m_More;
};

// Checked once loaded: the range must not be upside down; a named range should have a label.
class TestRange : public engine::Object {
public:
    float m_Min = 0, m_Max = 1;
};
class TestNamedRange : public TestRange {
public:
    std::string m_Label;
};
std::vector<std::string>& CheckLog() {
    static std::vector<std::string> log;
    return log;
}

class AssetFileTest : public AssetStoreTest {
protected:
    void SetUp() override { CheckLog().clear(); }
};

TEST_F(AssetFileTest, FilesOfARegisteredExtensionLoadOnceThroughItsLoader) {
    assets.Write("things/a.blob", "BLOB one");
    assets.Write("things/b.BLOB", "BLOB two");
    assets.Write("data/User.json", R"({"type": "TestBlobUser", "fields": {
        "m_Blob": {"asset": "things/a.blob"}, "m_More": [{"asset": "./things/a.blob"}, {"asset": "things/b.BLOB"}]}})");
    auto* a = Assets::Load<TestBlob>("things/a.blob");  // no ".json" added to a loader's extension
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(a->m_Bytes, "BLOB one");
    EXPECT_EQ(store.PathOf(a), "things/a.blob");
    auto* user = Assets::Load<TestBlobUser>("data/User");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_Blob.get(), a);
    ASSERT_EQ(user->m_More.size(), 2u);
    EXPECT_EQ(user->m_More[0].get(), a);
    ASSERT_TRUE(user->m_More[1]);  // extensions compare without case
    EXPECT_EQ(user->m_More[1]->m_Bytes, "BLOB two");
    EXPECT_EQ(world.FindObjectsOfTypeAll<TestBlob>().size(), 2u);
}

// What the build makes lives in its own folder, searched after the asset folder: a checked-in file of the same
// path wins, and the generated folder is held to the same rules as the asset folder.
TEST_F(AssetFileTest, GeneratedFilesAreFoundAfterTheAssetFolder) {
    const std::filesystem::path generated = dir / "generated";
    engine::SetGeneratedAssetFolder(generated);
    AssetFolder made{generated};  // writes there; then the asset folder is pointed back at the checked-in one
    engine::AssetStore::SetFolder(assets.root());
    made.Write("things/made.blob", "BLOB generated");
    made.Write("things/both.blob", "BLOB generated");
    assets.Write("things/both.blob", "BLOB checked in");
    made.Write("data/User.json", R"({"type": "TestBlobUser", "fields": {"m_Blob": {"asset": "things/made.blob"}}})");

    auto* only = Assets::Load<TestBlob>("things/made.blob");
    auto* both = Assets::Load<TestBlob>("things/both.blob");
    auto* user = Assets::Load<TestBlobUser>("data/User");  // data files may be generated too
    engine::SetGeneratedAssetFolder({});
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->m_Bytes, "BLOB generated");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->m_Bytes, "BLOB checked in");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->m_Blob.get(), only);

    DataErrors errors;
    EXPECT_EQ(store.LoadAsset("things/../../generated/things/made.blob", errors), nullptr);
    EXPECT_NE(Joined(errors).find("leaves the asset folder"), std::string::npos) << Joined(errors);
}

TEST_F(AssetFileTest, AFaultyFileIsRefusedWithItsNameAndTheReferringPlace) {
    struct Case {
        const char* bytes;  // null: no file at all
        const char* error;
    };
    const Case cases[] = {
        {nullptr, "things/x.blob: missing file"},
        {"PNG", "things/x.blob: not a blob"},
        {"BLOB throw", "things/x.blob: the decoder gave up"},
        {"BLOB wrong", "things/x.blob: the .blob loader made a TestSettings, not a TestBlob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        engine::World fresh;
        std::filesystem::remove(assets.root() / "things/x.blob");
        if (c.bytes) assets.Write("things/x.blob", c.bytes);
        assets.Write("data/User.json", R"({"type": "TestBlobUser",
            "fields": {"m_Blob": {"asset": "things/x.blob"}}})");
        DataErrors errors;
        EXPECT_EQ(fresh.GetSubsystem<engine::AssetStore>().LoadAsset("data/User.json", errors), nullptr);
        const std::string all = Joined(errors);
        EXPECT_NE(all.find(c.error), std::string::npos) << all;
        EXPECT_NE(all.find("data/User.json:2: /fields/m_Blob: TestBlobUser.m_Blob: asset \"things/x.blob\": "),
                  std::string::npos) << all;
        EXPECT_TRUE(fresh.assets().empty());
    }
}

TEST_F(AssetFileTest, AReferenceOfTheWrongTypeIsRefused) {
    assets.Write("things/a.blob", "BLOB");
    assets.Write("settings/S.json", R"({"type": "TestSettings", "fields": {"m_Fallback": {"asset": "things/a.blob"}}})");
    DataErrors errors;
    EXPECT_EQ(store.LoadAsset("settings/S.json", errors), nullptr);
    EXPECT_NE(Joined(errors).find("the referenced TestBlob is not a TestSettings"), std::string::npos) << Joined(errors);
    // Asked for by type from code: the file loads, but is no TestSettings.
    engine::LogCapture log;
    EXPECT_EQ(Assets::Load<TestSettings>("things/a.blob"), nullptr);
    EXPECT_TRUE(log.Contains("things/a.blob: holds a TestBlob, not a TestSettings")) << log.messages().size();
    EXPECT_NE(Assets::Load<TestBlob>("things/a.blob"), nullptr);
}

// A scene reads a loader's files ahead unparsed; one named as a template is still read as JSON, and refused.
TEST_F(AssetFileTest, ALoadersFileNamedAsATemplateIsRefused) {
    assets.Write("things/a.blob", "BLOB");
    assets.Write("scenes/S.json", R"({"objects": [{"template": "things/a.blob"}]})");
    DataErrors errors;
    auto package = engine::ReadScenePackage(assets.root(), "scenes/S.json", errors);
    ASSERT_TRUE(package) << Joined(errors);
    EXPECT_FALSE(store.BuildScene(*package, errors));
    EXPECT_NE(Joined(errors).find("template \"things/a.blob\": "), std::string::npos) << Joined(errors);
}

TEST_F(AssetFileTest, LoadChecksRunBaseFirstAndRefuseOrWarn) {
    struct Case {
        const char* fields;
        bool loads;
        std::vector<std::string> checks;  // the checks that ran, in order
        const char* message;              // an error, or a warning of a file that loads
    };
    const Case cases[] = {
        {R"("m_Min": 1, "m_Max": 2, "m_Label": "ok")", true, {"range", "named"}, nullptr},
        {R"("m_Min": 1, "m_Max": 2)", true, {"range", "named"}, "data/R.json: has no label"},
        {R"("m_Min": 3,
            "m_Max": 2)", false, {"range"}, "data/R.json:2: /fields/m_Max: the maximum 2 is below the minimum 3"},
        {R"("m_Min": "low")", false, {}, "TestNamedRange.m_Min"},  // no check on fields that did not load
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        engine::World fresh;
        CheckLog().clear();
        assets.Write("data/R.json", std::string(R"({"type": "TestNamedRange", "fields": {)") + c.fields + "}}");
        engine::LogCapture log;
        auto* range = Assets::Load<TestNamedRange>("data/R.json");
        EXPECT_EQ(range != nullptr, c.loads);
        EXPECT_EQ(CheckLog(), c.checks);
        if (c.message) {
            EXPECT_TRUE(log.Contains(c.message)) << (log.messages().empty() ? "" : log.messages()[0].text);
        } else {
            EXPECT_TRUE(log.messages().empty());
        }
        EXPECT_EQ(fresh.assets().size(), c.loads ? 1u : 0u);
    }
}

}  // namespace

TARROW_REFLECT(TestBlob, engine::Object, [](auto&) {});
TARROW_REFLECT(TestBlobUser, engine::Object, [](auto& c) {
    TARROW_FIELD(m_Blob);
    TARROW_FIELD(m_More);
});
TARROW_REFLECT(TestRange, engine::Object, [](auto& c) {
    TARROW_FIELD(m_Min);
    TARROW_FIELD(m_Max);
});
TARROW_REFLECT(TestNamedRange, TestRange, [](auto& c) { TARROW_FIELD(m_Label); });

namespace {
const bool kBlobLoader = engine::RegisterAssetFileLoader(
    ".Blob", "TestBlob", [](std::string_view bytes, std::string& why) -> std::shared_ptr<engine::Object> {
        if (bytes.substr(0, 4) != "BLOB") {
            why = "not a blob";
            return nullptr;
        }
        if (bytes == "BLOB throw") throw std::runtime_error("the decoder gave up");
        if (bytes == "BLOB wrong") return std::make_shared<TestSettings>();
        auto blob = std::make_shared<TestBlob>();
        blob->m_Bytes = std::string(bytes);
        return blob;
    });
// Registered derived first: the order of registration does not decide the order of the checks.
const bool kNamedCheck = engine::RegisterAssetLoadCheck<TestNamedRange>([](TestNamedRange& range, engine::AssetCheck& check) {
    CheckLog().push_back("named");
    if (range.m_Label.empty()) check.Warning("has no label");
});
const bool kRangeCheck = engine::RegisterAssetLoadCheck<TestRange>([](TestRange& range, engine::AssetCheck& check) {
    CheckLog().push_back("range");
    if (range.m_Max < range.m_Min)
        check.Error("/fields/m_Max", fmt::format("the maximum {} is below the minimum {}", range.m_Max, range.m_Min));
});
}  // namespace
