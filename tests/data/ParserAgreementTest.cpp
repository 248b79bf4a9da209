// The data-file parser (simdjson) and the reference reader (nlohmann-json) on the loader fuzz target's corpus
// and on many texts broken from it: they take the same texts, into documents of the same values, and refuse
// the same texts with the same error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/Data.h"
#include "engine/data/JsonDocument.h"

namespace {

std::filesystem::path CorpusFolder() {
    return std::filesystem::path(TARROW_ASSET_DIR).parent_path() / "tools" / "fuzz" / "corpus";
}

std::vector<std::pair<std::string, std::string>> Corpus() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), text.str());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every {"template"/"asset": text} of a reference document, the way the loader looks for the files to read.
void CollectReferences(const engine::Json& value, std::vector<std::string>& found) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_string() && (it.key() == "template" || it.key() == "asset")) found.push_back(*it);
            CollectReferences(*it, found);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) CollectReferences(item, found);
    }
}

// Empty when both parsers agree on `text`, else what differs.
std::string Disagreement(const std::string& text) {
    engine::DataError error, referenceError;
    auto document = engine::ParseDataFile(text, "scenes/Fuzz.json", error);
    auto reference = engine::ParseJson(text, "scenes/Fuzz.json", referenceError);
    if (!document && !reference)
        return error.ToString() == referenceError.ToString()
                   ? std::string()
                   : "errors differ: " + error.ToString() + " | reference: " + referenceError.ToString();
    if (!document) return "refused what the reference takes: " + error.ToString();
    if (!reference) return "took what the reference refuses: " + referenceError.ToString();
    // Written out, so that an integer read as a double (or the other way round) differs too.
    const std::string read = engine::ToJson(document->root()).dump();
    if (read != reference->dump()) return "documents differ:\n" + read + "\n" + reference->dump();
    std::vector<std::string> expected;
    CollectReferences(*reference, expected);
    std::vector<std::string> listed(document->fileReferences().begin(), document->fileReferences().end());
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    if (listed != expected) return "the files the document leads to differ";
    return {};
}

TEST(ParserAgreement, OnTheFuzzCorpus) {
    const auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 5u) << CorpusFolder();
    for (const auto& [name, text] : corpus) EXPECT_EQ(Disagreement(text), "") << name;
}

// Found by the fuzz target: comments are blanked before parsing, and a NUL byte in one must not be.
TEST(ParserAgreement, OnNulBytesInsideComments) {
    for (const std::string& text : {std::string("// c\0\n{}", 8), std::string("{/* \0 */}", 9), std::string("[1] //\0", 8)}) {
        EXPECT_EQ(Disagreement(text), "") << text;
        engine::DataError error;
        EXPECT_FALSE(engine::ParseDataFile(text, "x.json", error));
        EXPECT_NE(error.message.find("byte 0x00"), std::string::npos) << error.ToString();
    }
}

// Each corpus file cut short and with single bytes changed to what matters to a JSON reader, at places
// spread over the text: a few thousand texts, most of them broken in their own way.
TEST(ParserAgreement, OnTextsBrokenFromTheCorpus) {
    const std::string bytes[] = {"\"", "/", "*", "\\", ",", "{", "}", "[", "]", ":", "0", "e", "-", " ", "\n",
                                 "x", "\x80", std::string(1, '\0'), "//", "/*", "*/", "\xEF\xBB\xBF", "1e999"};
    std::uint32_t random = 12345;
    auto next = [&random](std::size_t bound) {
        random = random * 1664525u + 1013904223u;
        return static_cast<std::size_t>(random >> 8) % bound;
    };
    int checked = 0;
    for (const auto& [name, text] : Corpus()) {
        for (int i = 0; i < 40; ++i) {
            const std::size_t at = next(text.size() + 1);
            EXPECT_EQ(Disagreement(text.substr(0, at)), "") << name << " cut at " << at;
            const std::string& put = bytes[next(std::size(bytes))];
            std::string changed = text;
            if (at < changed.size()) changed.replace(at, 1, put);
            else changed += put;
            EXPECT_EQ(Disagreement(changed), "") << name << " with \"" << put << "\" at " << at;
            std::string inserted = text;
            inserted.insert(std::min(at, inserted.size()), put);
            EXPECT_EQ(Disagreement(inserted), "") << name << " with \"" << put << "\" inserted at " << at;
            checked += 3;
        }
    }
    EXPECT_GT(checked, 500);
}

}  // namespace
