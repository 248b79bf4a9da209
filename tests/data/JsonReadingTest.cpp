#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/data/Data.h"
#include "data/TempDir.h"

namespace {

using engine::DataError;
using engine::Json;
using engine::ParseJson;

TEST(ParseJson, AllowsCommentsAndKeepsValues) {
    DataError error;
    auto doc = ParseJson(R"({
        // a line comment
        "name": "Player", /* a block
        comment */ "layer": 8,
        "scale": [1.5, -2, 3e2],
        "active": true, "tag": null
    })",
                         "scenes/A.json", error);
    ASSERT_TRUE(doc) << error.ToString();
    EXPECT_EQ((*doc)["name"], "Player");
    EXPECT_EQ((*doc)["layer"], 8);
    EXPECT_EQ((*doc)["scale"][2].get<double>(), 300.0);
    EXPECT_TRUE((*doc)["tag"].is_null());
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct BadText {
    const char* name;
    std::string text;
    int line;
    const char* where; // nullptr: not checked
    const char* messagePart;
};

const BadText kBadTexts[] = {
    {"empty", "", 1, "", "unexpected end of input"},
    {"missing comma", "{\n  \"a\": 1\n  \"b\": 2\n}", 3, "", "expected ',' or '}'"},
    {"trailing comma", "{\"a\": [1, 2,]}", 1, "", "unexpected ']'"},
    {"unterminated comment", "{\"a\": 1}\n/* never closed", 2, "", "comment"},
    {"bad literal on line 4", "{\n\"a\": 1,\n\"b\": 2,\n\"c\": tru\n}", 4, "", "invalid literal"},
    {"two documents", "{} {}", 1, "", "expected end of input"},
    {"duplicate key", "{\n  \"objects\": [{\n    \"name\": \"A\",\n    \"name\": \"B\"\n  }]\n}", 4,
     "/objects/0/name", "duplicate key \"name\""},
    {"duplicate key with slash", "{\"a/b\": 1,\n\"a/b\": 2}", 2, "/a~1b", "duplicate key"},
    {"too deep", Nested(engine::kMaxJsonDepth + 1), 1, nullptr, "nesting deeper than 128"},
    {"unterminated text", "{\"a\": \"never closed}", 1, "", "never closed"},
    {"raw newline in a text", "{\"a\": \"two\nlines\"}", 1, "", "control character"},
    {"NUL byte", std::string("{\"a\": 1}\0", 9), 1, "", "byte 0x00"},
    {"ill-formed UTF-8", "{\"a\": \"\xC3\x28\"}", 1, "", "ill-formed UTF-8"},
    {"overlong UTF-8", "{\"a\": \"\xC0\xAF\"}", 1, "", "ill-formed UTF-8"},
    {"encoded surrogate", "{\"a\": \"\xED\xA0\x80\"}", 1, "", "ill-formed UTF-8"},
    {"lone low surrogate", R"({"a": "\udc00"})", 1, "", "lone low surrogate"},
    {"unpaired high surrogate", R"({"a": "\ud800x"})", 1, "", "followed by a low one"},
    {"unknown escape", R"({"a": "\q"})", 1, "", "unknown escape"},
    {"leading zero", "[01]", 1, "", "does not start with 0"},
    {"bare minus", "[-]", 1, "", "expected a digit"},
    {"huge number", "[1e999]", 1, "", "number out of range"},
    {"key without quotes", "{a: 1}", 1, "", "expected a key in quotes"},
};

class BadJsonTest : public ::testing::TestWithParam<BadText> {};

TEST_P(BadJsonTest, IsRefusedWithLineAndReason) {
    DataError error;
    auto doc = ParseJson(GetParam().text, "scenes/Broken.json", error);
    ASSERT_FALSE(doc);
    EXPECT_EQ(error.file, "scenes/Broken.json");
    EXPECT_EQ(error.line, GetParam().line) << error.ToString();
    if (GetParam().where) {
        EXPECT_EQ(error.where, GetParam().where);
    }
    EXPECT_NE(error.message.find(GetParam().messagePart), std::string::npos) << error.ToString();
    EXPECT_EQ(error.ToString().rfind("scenes/Broken.json:" + std::to_string(GetParam().line) + ": ", 0), 0u)
        << error.ToString();
}

INSTANTIATE_TEST_SUITE_P(Table, BadJsonTest, ::testing::ValuesIn(kBadTexts), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

TEST(ParseJson, DecodesEscapesAndKeepsNumbersExact) {
    DataError error;
    auto doc = ParseJson(R"({"e": "caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \t", "raw": "ünï ✓",
        "big": 18446744073709551615, "low": -9223372036854775808, "beyond": 18446744073709551616,
        "f": 0.1, "tiny": 5e-324, "neg": -0.0, "exp": 1E+2})",
                         "x.json", error);
    ASSERT_TRUE(doc) << error.ToString();
    EXPECT_EQ((*doc)["e"], "café 😀 \"q\" \\ / \t");
    EXPECT_EQ((*doc)["raw"], "ünï ✓");
    EXPECT_EQ((*doc)["big"].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ((*doc)["low"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE((*doc)["beyond"].is_number_float());
    EXPECT_EQ((*doc)["f"].get<double>(), 0.1);
    EXPECT_GT((*doc)["tiny"].get<double>(), 0.0);
    EXPECT_TRUE(std::signbit((*doc)["neg"].get<double>()));
    EXPECT_EQ((*doc)["exp"].get<double>(), 100.0);
    EXPECT_EQ(*doc, Json::parse(doc->dump())) << "whatever is read can be written and read back";
}

TEST(ParseJson, AcceptsNestingUpToTheLimit) {
    DataError error;
    EXPECT_TRUE(ParseJson(Nested(engine::kMaxJsonDepth), "deep.json", error)) << error.ToString();
}

TEST(LineOfPointer, FindsValuesPastCommentsAndStrings) {
    const std::string text = R"({
  "a": "has } and ] and \" inside", // "objects": fake
  /* "objects": [ also fake ] */
  "objects": [
    {"name": "first"},
    {
      "name": "second",
      "components": [{"type": "Gun", "m_Speed": 3}]
    }
  ],
  "x~y": {"p/q": 1}
})";
    struct Case {
        const char* pointer;
        int line;
    };
    const Case cases[] = {
        {"", 1},
        {"/a", 2},
        {"/objects", 4},
        {"/objects/0/name", 5},
        {"/objects/1", 6},
        {"/objects/1/components/0/m_Speed", 8},
        {"/x~0y/p~1q", 11},
        {"/objects/2", 0},
        {"/missing", 0},
        {"/objects/name", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::LineOfPointer(text, c.pointer), c.line) << c.pointer;
}

// The line finder runs on whatever text an error is about; it must end, whatever it finds.
TEST(LineOfPointer, EndsOnAnyText) {
    const std::string texts[] = {"", "[", "{", "[/x]", "{\"a\" 1}", "[1 2]", std::string("[1,\0]", 6), "{\"a\":",
                                 "[\"never closed", "/* open", "[[[[[[[[[[", std::string(100000, '['), "{\"a\":[1,}"};
    for (const std::string& text : texts)
        for (const char* pointer : {"/0", "/a/0", "/0/0/0/0", "/99999999999999999999999", "/a/b"})
            EXPECT_LE(engine::LineOfPointer(text, pointer), 1) << text.substr(0, 20) << " " << pointer;
    EXPECT_EQ(engine::LineOfPointer("[1,\n/x\n]", "/1"), 2) << "points at the start of whatever is there";
}

class AssetPathTest : public ::testing::Test {
protected:
    tarrow_test::TempDir dir;
    std::filesystem::path assets = dir / "assets";
    void SetUp() override {
        std::filesystem::create_directories(assets / "templates");
        std::filesystem::create_directories(dir / "assets-other");
        std::ofstream(assets / "templates" / "Zombie.json") << "{}";
        std::ofstream(dir / "secret.json") << "{}";
        std::filesystem::create_symlink(dir / "secret.json", assets / "templates" / "Escape.json");
        std::filesystem::create_symlink(assets / "templates" / "Zombie.json", assets / "Alias.json");
    }
};

TEST_F(AssetPathTest, StaysInsideTheAssetFolder) {
    struct Case {
        const char* path;
        bool accepted;
        const char* whyPart;
    };
    const Case cases[] = {
        {"templates/Zombie.json", true, ""},
        {"./templates/Zombie.json", true, ""},
        {"Alias.json", true, ""},                  // a link that stays inside is fine
        {"templates/NotYetThere.json", true, ""},  // existence is the loader's business
        {"", false, "empty"},
        {"/etc/passwd", false, "absolute"},
        {"../secret.json", false, ".."},
        {"templates/../../secret.json", false, ".."},
        {"templates/../Alias.json", false, ".."},  // refused even though it would stay inside
        {"../assets-other/x.json", false, ".."},
        {"templates\\Zombie.json", false, "backslash"},
        {"templates/Escape.json", false, "outside"},
    };
    for (const Case& c : cases) {
        std::string why;
        auto resolved = engine::ResolveAssetPath(assets, c.path, why);
        EXPECT_EQ(resolved.has_value(), c.accepted) << c.path << ": " << why;
        if (!c.accepted) {
            EXPECT_NE(why.find(c.whyPart), std::string::npos) << c.path << ": " << why;
        }
    }
    std::string why;
    EXPECT_EQ(*engine::ResolveAssetPath(assets, "templates/Zombie.json", why),
              std::filesystem::canonical(assets / "templates" / "Zombie.json"));
    EXPECT_FALSE(engine::ResolveAssetPath(assets, std::string_view("a\0b", 3), why));
}

TEST_F(AssetPathTest, ReadTextFileSaysWhatIsWrong) {
    std::string why;
    EXPECT_EQ(*engine::ReadTextFile(assets / "templates" / "Zombie.json", why), "{}");
    EXPECT_FALSE(engine::ReadTextFile(assets / "nothing.json", why));
    EXPECT_EQ(why, "missing file");
    EXPECT_FALSE(engine::ReadTextFile(assets / "templates", why));
    EXPECT_EQ(why, "not a regular file");
}

} // namespace
