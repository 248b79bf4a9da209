/*
 * Checks the two JSON readers, the line finder, the asset path resolver and the text file reader
 * against texts and paths with known outcomes. One table of broken texts, kBadTexts, drives both
 * ParseJson and ParseDataFile, so a row added there is tried on both. ParseDataFile must also give
 * the very error text that ParseJson gives, and for accepted texts the same document when both are
 * written out. The path tests build a small folder tree with symbolic links anew for each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/data/Data.h"
#include "engine/data/JsonDocument.h"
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
    // The three bytes EF BB BF before the brace are skipped, and the comment after the value may
    // run to the end of the text without a line end.
    EXPECT_TRUE(ParseJson("\xEF\xBB\xBF{\"a\": 1} // a byte order mark first", "bom.json", error)) << error.ToString();
}

// Nested(3) gives "[[[]]]": that many arrays, each inside the one before, the innermost empty.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// Zeros(3) gives "/0/0/0", the pointer reached by taking the first item three times. Zeros(0)
// gives the empty pointer, which stands for the whole document.
std::string Zeros(int count) {
    std::string pointer;
    for (int i = 0; i < count; ++i) pointer += "/0";
    return pointer;
}
// The pointers of the first container too deep, in an array and in an object.
const std::string kDeepest = Zeros(engine::kMaxJsonDepth);
// The key takes up one level, so one zero fewer follows it and the pointer again has kMaxJsonDepth
// steps. Both pointer strings must stay above kBadTexts: the table stores their c_str(), and
// globals of one file are initialised from top to bottom.
const std::string kDeepestInObject = "/a" + Zeros(engine::kMaxJsonDepth - 1);

// One text that must be refused, with the error it must give. The text is a std::string because
// some rows contain NUL bytes, which would end a plain C string early.
struct BadText {
    const char* name;
    std::string text;
    int line;
    const char* where;  // the JSON pointer; "" for syntax errors at the top
    // Needs to occur somewhere in the message, so a row can fix the telling part and leave the
    // rest of the wording open.
    std::string messagePart;
};

const BadText kBadTexts[] = {
    {"empty", "", 1, "", "unexpected end of input"},
    {"missing comma", "{\n  \"a\": 1\n  \"b\": 2\n}", 3, "", "unexpected string literal; expected '}'"},
    {"missing comma inside", "{\"objects\": [{\"name\": \"A\"},\n  {\"name\": \"B\"\n   \"tag\": \"x\"}]}", 3,
     "/objects/1", "expected '}'"},
    {"trailing comma", "{\"a\": [1, 2,]}", 1, "/a", "unexpected ']'"},
    {"unterminated comment", "{\"a\": 1}\n/* never closed", 2, "", "comment"},
    {"bad literal on line 4", "{\n\"a\": 1,\n\"b\": 2,\n\"c\": tru\n}", 4, "", "invalid literal"},
    {"two documents", "{} {}", 1, "", "expected end of input"},
    {"duplicate key", "{\n  \"objects\": [{\n    \"name\": \"A\",\n    \"name\": \"B\"\n  }]\n}", 4,
     "/objects/0/name", "duplicate key \"name\""},
    {"duplicate key, value on the next line", "{\"a\": 1,\n\"a\":\n  2}", 2, "/a", "duplicate key \"a\""},
    {"duplicate key with slash", "{\"a/b\": 1,\n\"a/b\": 2}", 2, "/a~1b", "duplicate key"},
    {"too deep", Nested(engine::kMaxJsonDepth + 1), 1, kDeepest.c_str(), "nesting deeper than 128"},
    {"too deep in an object", "{\"a\":\n" + Nested(engine::kMaxJsonDepth) + "}", 2, kDeepestInObject.c_str(),
     "nesting deeper than 128"},
    {"unterminated text", "{\"a\": \"never closed}", 1, "", "missing closing quote"},
    {"raw newline in a text", "{\"a\": \"two\nlines\"}", 1, "", "control character U+000A"},
    {"NUL byte", std::string("{\"a\": 1}\0", 9), 1, "", "byte 0x00"},
    {"NUL byte hiding more text", std::string("{\"a\": 1}\n\0{\"objects\": 7}", 24), 2, "", "column 1: byte 0x00"},
    {"ill-formed UTF-8", "{\"a\": \"\xC3\x28\"}", 1, "", "ill-formed UTF-8 byte; last read: '\"<0xC3>('"},
    {"ill-formed UTF-8 late in a long text", "{\"a\": \"" + std::string(100, 'x') + "\xFF\"}", 1, "",
     "last read: '..." + std::string(31, 'x') + "<0xFF>'"},
    {"overlong UTF-8", "{\"a\": \"\xC0\xAF\"}", 1, "", "ill-formed UTF-8"},
    {"encoded surrogate", "{\"a\": \"\xED\xA0\x80\"}", 1, "", "ill-formed UTF-8"},
    {"lone low surrogate", R"({"a": "\udc00"})", 1, "", "must follow U+D800..U+DBFF"},
    {"unpaired high surrogate", R"({"a": "\ud800x"})", 1, "", "must be followed by U+DC00..U+DFFF"},
    {"unknown escape", R"({"a": "\q"})", 1, "", "forbidden character after backslash"},
    {"leading zero", "[01]", 1, "", "unexpected number literal"},
    {"bare minus", "[-]", 1, "", "expected digit after '-'"},
    {"huge number", "[1e999]", 1, "", "number overflow parsing '1e999'"},
    {"key without quotes", "{a: 1}", 1, "", "expected string literal"},
};

// Empty on purpose: it gives the ParseJson run over the table a suite name of its own, apart from
// the ParseDataFile run over the same rows.
class BadJsonTest : public ::testing::TestWithParam<BadText> {};

TEST_P(BadJsonTest, IsRefusedWithLineAndReason) {
    DataError error;
    auto doc = ParseJson(GetParam().text, "scenes/Broken.json", error);
    // An assertion that stops the test, since the checks on the error below mean nothing when the
    // text was accepted.
    ASSERT_FALSE(doc);
    EXPECT_EQ(error.file, "scenes/Broken.json");
    EXPECT_EQ(error.line, GetParam().line) << error.ToString();
    EXPECT_EQ(error.where, GetParam().where);
    EXPECT_NE(error.message.find(GetParam().messagePart), std::string::npos) << error.ToString();
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with file and line, as in "scenes/Broken.json:3: ".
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
    // This is 2^64 - 1, the largest unsigned 64-bit value. The next integer up, stored under
    // "beyond", no longer fits and must become a floating-point number instead of wrapping to 0.
    EXPECT_EQ((*doc)["big"].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ((*doc)["low"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE((*doc)["beyond"].is_number_float());
    EXPECT_EQ((*doc)["f"].get<double>(), 0.1);
    // 5e-324 is about the smallest positive double, so a reader that rounds tiny values down to
    // zero fails here.
    EXPECT_GT((*doc)["tiny"].get<double>(), 0.0);
    // -0.0 equals 0.0 in a comparison, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit((*doc)["neg"].get<double>()));
    EXPECT_EQ((*doc)["exp"].get<double>(), 100.0);
    EXPECT_EQ(*doc, Json::parse(doc->dump())) << "whatever is read can be written and read back";
}

// Exactly kMaxJsonDepth containers are accepted. The "too deep" row has one more and is refused,
// so together they hold the limit from both sides.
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
        // The line where the value starts, counted from 1. 0 means the pointer leads to nothing:
        // an index past the end, an absent key, or a name applied to an array.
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
    // A byte order mark is allowed (the parser skips it), and so are old Mac line ends after comments.
    EXPECT_EQ(engine::LineOfPointer("\xEF\xBB\xBF{\n\"a\": 1}", "/a"), 2);
    // The carriage return ends the comment, or the key would be swallowed and the answer would be
    // 0. It does not count as a new line, so the answer is 1 and not 2.
    EXPECT_EQ(engine::LineOfPointer("{// note\r\"a\": 1}", "/a"), 1);
}

// The line finder runs on whatever text an error is about; it must end, whatever it finds.
TEST(LineOfPointer, EndsOnAnyText) {
    // Unclosed, badly separated and empty texts. The run of 100000 brackets is there for a finder
    // that calls itself once per bracket and could run out of stack.
    const std::string texts[] = {"", "[", "{", "[/x]", "{\"a\" 1}", "[1 2]", std::string("[1,\0]", 6), "{\"a\":",
                                 "[\"never closed", "/* open", "[[[[[[[[[[", std::string(100000, '['), "{\"a\":[1,}"};
    // None of the texts has a line break, so no answer above 1 can be right; whether something is
    // found is left open. The pointer of 23 digits is an index too large for 64 bits.
    for (const std::string& text : texts)
        for (const char* pointer : {"/0", "/a/0", "/0/0/0/0", "/99999999999999999999999", "/a/b"})
            EXPECT_LE(engine::LineOfPointer(text, pointer), 1) << text.substr(0, 20) << " " << pointer;
    EXPECT_EQ(engine::LineOfPointer("[1,\n/x\n]", "/1"), 2) << "points at the start of whatever is there";
}

// Builds an asset folder with one real file, a secret file and a second folder beside it, and two
// links inside it: one leading out, one staying in.
class AssetPathTest : public ::testing::Test {
protected:
    tarrow_test::TempDir dir;
    // Computed from dir, so it must be declared after it: members are initialised in the order of
    // declaration.
    std::filesystem::path assets = dir / "assets";
    void SetUp() override {
        std::filesystem::create_directories(assets / "templates");
        // Its path starts with the same characters as that of the asset folder, so a comparison of
        // the two as plain text would take it for inside.
        std::filesystem::create_directories(dir / "assets-other");
        std::ofstream(assets / "templates" / "Zombie.json") << "{}";
        std::ofstream(dir / "secret.json") << "{}";
        // The path of this link contains nothing suspicious. Only following the link shows that it
        // ends outside the asset folder.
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
    // Refusals are of two kinds: by spelling (empty, absolute, a .. step, a backslash) and by
    // where the links end. The .. rows fail even when the path would come back inside.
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
    // The path handed back is the canonical one, with links already followed, so the expected path
    // is made canonical too before comparing.
    EXPECT_EQ(*engine::ResolveAssetPath(assets, "templates/Zombie.json", why),
              std::filesystem::canonical(assets / "templates" / "Zombie.json"));
    // The length is given so that the view holds the NUL byte between the letters; made from the
    // literal alone it would end after the a.
    EXPECT_FALSE(engine::ResolveAssetPath(assets, std::string_view("a\0b", 3), why));
}

TEST_F(AssetPathTest, ReadTextFileSaysWhatIsWrong) {
    std::string why;
    EXPECT_EQ(*engine::ReadTextFile(assets / "templates" / "Zombie.json", why), "{}");
    EXPECT_FALSE(engine::ReadTextFile(assets / "nothing.json", why));
    EXPECT_EQ(why, "missing file");
    // A folder exists but has no text to read, so it gets its own reason. The same string is
    // passed again, and the exact comparison shows that the new reason replaces the old one.
    EXPECT_FALSE(engine::ReadTextFile(assets / "templates", why));
    EXPECT_EQ(why, "not a regular file");
}

// Data files are read by ParseDataFile (simdjson): the same broken texts are refused with the same messages.
class BadDataFileTest : public ::testing::TestWithParam<BadText> {};

TEST_P(BadDataFileTest, IsRefusedAsTheReferenceReaderRefusesIt) {
    DataError error;
    auto document = engine::ParseDataFile(GetParam().text, "scenes/Broken.json", error);
    ASSERT_FALSE(document);
    EXPECT_EQ(error.file, "scenes/Broken.json");
    EXPECT_EQ(error.line, GetParam().line) << error.ToString();
    EXPECT_EQ(error.where, GetParam().where);
    EXPECT_NE(error.message.find(GetParam().messagePart), std::string::npos) << error.ToString();
    // The table gives only part of each message. Comparing with the other reader's error covers
    // the rest, so a change to the wording in one reader has to be made in both.
    DataError reference;
    ASSERT_FALSE(ParseJson(GetParam().text, "scenes/Broken.json", reference));
    EXPECT_EQ(error.ToString(), reference.ToString());
}

INSTANTIATE_TEST_SUITE_P(Table, BadDataFileTest, ::testing::ValuesIn(kBadTexts), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

TEST(ParseDataFile, TakesWhatTheReferenceTakes) {
    DataError error;
    // In the first text the carriage return ends comment d, so the comma after it still separates
    // the two keys.
    const std::string texts[] = {
        // comments where spaces may be, and what only looks like one inside texts
        "/* a */ {\"a\" /* b */ : // c\n [1, /**/ 2] // d\r, \"b\": \"// not /* a comment\"} // e",
        "\xEF\xBB\xBF{\"a\": 1} // a byte order mark first",
        Nested(engine::kMaxJsonDepth),
        // beyond 64 bits: kept as a double, as the reference keeps it
        "{\"beyond\": 18446744073709551616, \"below\": -9223372036854775809, \"big\": 18446744073709551615}",
        "\"just a text\"", "  7  ", "null",
    };
    for (const std::string& text : texts) {
        auto document = engine::ParseDataFile(text, "x.json", error);
        ASSERT_TRUE(document) << text << ": " << error.ToString();
        auto reference = ParseJson(text, "x.json", error);
        ASSERT_TRUE(reference) << error.ToString();
        // Comparing the written form also catches a number read as the wrong kind:
        // 18446744073709551616 kept as a double is written as 1.8446744073709552e+19, not as its
        // digits.
        EXPECT_EQ(engine::ToJson(document->root()).dump(), reference->dump()) << text;
    }
}

TEST(ParseDataFile, ListsTheFilesADocumentLeadsTo) {
    DataError error;
    // References count at any depth, also inside fields and lists. The last object is a decoy:
    // there "template" is a value and not a key, and "asset" holds a number.
    auto document = engine::ParseDataFile(R"({"objects": [{"template": "templates/A.json", "components": [
        {"type": "T", "fields": {"m_Settings": {"asset": "settings/S.json"}, "m_List": [{"template": "templates/B.json"}]}}]},
        {"name": "template", "asset": 3}]})",
                                          "x.json", error);
    ASSERT_TRUE(document) << error.ToString();
    std::vector<std::string_view> found = document->fileReferences();
    // Sorted before comparing, so the order in which the document lists its files is left open.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string_view>{"settings/S.json", "templates/A.json", "templates/B.json"}));
}

}  // namespace
