// A shader that cannot be had (missing, broken description, GLSL that does not compile) is reported once with
// the file and the reason, and what uses it is drawn in the magenta error colour instead of crashing or vanishing.
#include <gtest/gtest.h>

#include <fstream>

#include "data/TempDir.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "support/RenderTestSupport.h"

namespace {

using engine::Color;
using testing_support::ColorNear;
using testing_support::RegionMean;

constexpr Color kMagenta{1, 0, 1};

// Each test gets a scratch folder in place of the generated-asset folder, so a shader written here
// under shaders/Test is found by its name while the shipped ones still resolve.
class ShaderErrorTest : public testing_support::RenderTest {
protected:
    tarrow_test::TempDir m_Folder;
    // Doubles as the sign that SetUp swapped the folder: it stays empty when SetUp left early, and
    // TearDown then restores nothing.
    std::filesystem::path m_PreviousGenerated;

    void SetUp() override {
        // A skip raised in the base SetUp only returns from that function, so IsSkipped has to be
        // asked here before going on. The old folder must be read before it is replaced.
        RenderTest::SetUp();
        if (IsSkipped()) return;
        // Test shaders live in a generated-asset folder of their own; the real shaders stay in the asset folder.
        m_PreviousGenerated = engine::GeneratedAssetFolder();
        engine::SetGeneratedAssetFolder(m_Folder.path());
        std::filesystem::create_directories(m_Folder / "shaders/Test");
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp too, hence the check.
        if (!m_PreviousGenerated.empty()) engine::SetGeneratedAssetFolder(m_PreviousGenerated);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next line runs. It creates no folders: the one in `path` must exist, which is why
    // SetUp makes shaders/Test.
    void Write(const std::string& path, const std::string& text) { std::ofstream(m_Folder / path) << text; }

    // A cube drawn with the shader fills the centre; what colour does it show?
    Color CentreWith(const std::string& shader) {
        // The material is red, so a magenta result cannot come from its own colour. The region is
        // the 16×16 pixels around (64, 36), the middle of the picture.
        MakeCamera({0, 0, -3});
        MakeCube({0, 0, 0}, MakeMaterial(shader, Color::red()));
        return RegionMean(Draw(), 56, 28, 72, 44);
    }
};

// One way for a shader to be unusable, with the files to write for it and what the error has to
// say.
struct BadShader {
    const char* what;
    const char* shader;
    const char* description;  // shaders/Test/<name>.json, or null to leave it missing
    // Null writes no file.
    const char* fragment;     // shaders/Test/<name>.frag
    const char* fileNamed;    // the file the error must name
    const char* reason;       // and a part of its reason
};

// The order matters. Syntax.frag is written by the second entry and stays in the folder, and the
// later entries that name it rely on that. It does not compile, yet their errors must name the
// .json file, so a fault in the description has to be found ahead of one in the stage.
const BadShader kBadShaders[] = {
    {"missing", "Test/Missing", nullptr, nullptr, "shaders/Test/Missing.json", "missing"},
    {"GLSL that does not compile", "Test/Syntax",
     R"({"vertex": "include/Mesh.vert", "fragment": "Syntax.frag"})",
     "out vec4 o_Color;\nvoid main() { o_Color = vec4(1.0) +; }\n", "shaders/Test/Syntax.frag", "compile"},
    {"a description with an unknown key", "Test/UnknownKey",
     R"({"vertex": "include/Mesh.vert", "fragment": "Syntax.frag", "colour": 1})", nullptr,
     "shaders/Test/UnknownKey.json", "unknown key \"colour\""},
    {"a description that is not JSON", "Test/NotJson", "{\"vertex\": ", nullptr, "shaders/Test/NotJson.json", ""},
    {"a stage file that is missing", "Test/NoStage",
     R"({"vertex": "include/Mesh.vert", "fragment": "Gone.frag"})", nullptr, "shaders/Test/Gone.frag", "missing"},
    {"a property of an unknown type", "Test/BadProperty",
     R"({"vertex": "include/Mesh.vert", "fragment": "Syntax.frag", "properties": {"_Color": {"type": "Colour"}}})",
     nullptr, "shaders/Test/BadProperty.json", "_Color"},
};

TEST_F(ShaderErrorTest, UnusableShadersAreNamedWithTheirFileAndDrawnMagenta) {
    for (const BadShader& bad : kBadShaders) {
        SCOPED_TRACE(bad.what);
        // Drops the five characters of "Test/": "Test/Syntax" gives "Syntax", the stem of both
        // files.
        const std::string name = std::string(bad.shader).substr(5);
        if (bad.description) Write("shaders/Test/" + name + ".json", bad.description);
        if (bad.fragment) Write("shaders/Test/" + name + ".frag", bad.fragment);
        // A new capture for each entry, made before the first draw, so the counts below start from
        // nothing.
        engine::LogCapture log;
        EXPECT_TRUE(ColorNear(CentreWith(bad.shader), kMagenta));
        EXPECT_FALSE(renderer->HasShader(bad.shader));
        // Asking for the error after the draw falls inside the capture as well, so the count of 1
        // also proves that HasShader and ShaderError do not report it again.
        const std::string error = renderer->ShaderError(bad.shader);
        EXPECT_NE(error.find(bad.fileNamed), std::string::npos) << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
        EXPECT_EQ(log.Count(bad.fileNamed, engine::LogLevel::Error), 1) << "reported once, not every frame";
        // A second frame with the same broken shader must add no further report.
        Draw();
        EXPECT_EQ(log.Count(bad.fileNamed, engine::LogLevel::Error), 1);
    }
}

TEST_F(ShaderErrorTest, ARendererWithoutMaterialIsDrawnMagenta) {
    MakeCamera({0, 0, -3});
    // No shader is involved here, so the error colour has to come from the null material alone.
    MakeCube({0, 0, 0}, nullptr);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), kMagenta));
}

TEST_F(ShaderErrorTest, EveryShippedShaderBuilds) {
    // Only the names in this list are checked, so a new shader has to be added to it. On failure
    // the message carries the renderer's own reason.
    for (const char* name : {"Standard", "Unlit/Color", "Unlit/Texture", "Transparent", "Particles/Additive",
                             "Particles/Alpha", "Dissolve", "Decal", "Hidden/Invert", "Hidden/Sky"})
        EXPECT_TRUE(renderer->HasShader(name)) << name << ": " << renderer->ShaderError(name);
}

TEST_F(ShaderErrorTest, AMissingTextureIsReportedOnceAndDrawnWhite) {
    MakeCamera({0, 0, -3});
    engine::Material* material = MakeMaterial("Unlit/Texture", Color::white());
    material->SetMainTexture("textures/no/such");
    MakeCube({0, 0, 0}, material);
    engine::LogCapture log;
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::white()));
    Draw();
    EXPECT_EQ(log.Count("textures/no/such", engine::LogLevel::Error), 1);
}

TEST_F(ShaderErrorTest, TexturesAreReadFromImageFiles) {
    // A 2×2 PNG, all green (written by hand: signature, IHDR, IDAT, IEND).
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00,
        0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xf8, 0xcf, 0x00, 0x42, 0x10, 0x0a, 0x00, 0x1b, 0xf2,
        0x03, 0xfd, 0x6d, 0x54, 0xb8, 0xc7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::filesystem::create_directories(m_Folder / "textures/test");
    // Binary mode matters: the data holds 0x0a bytes, which a text stream would widen to two bytes
    // on Windows. `sizeof png` is the full length because png is an array and not a pointer.
    std::ofstream(m_Folder / "textures/test/green.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    MakeCamera({0, 0, -3});
    engine::Material* material = MakeMaterial("Unlit/Texture", Color::white());
    // The name goes without ".png", and the file lies in the generated folder, so the test covers
    // both the search for the extension and that folder.
    material->SetMainTexture("textures/test/green");
    MakeCube({0, 0, 0}, material);
    EXPECT_TRUE(ColorNear(RegionMean(Draw(), 56, 28, 72, 44), Color::green()));
}

}  // namespace
