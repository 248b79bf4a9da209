// The game keeps no process-wide mutable state of its own: scene-wide objects and caches live in the world's
// registry, and the values shared for the whole run are the class-wide values of game/core/ClassWide.h. A
// static or namespace-scope variable that is not constant, anywhere else in game/, is named here with its file
// and line, so it is moved where it belongs before it mixes one world's or test's state into the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text without comments and with string and character literals emptied; line breaks kept.
std::string CodeOnly(const std::string& text) {
    std::string code;
    code.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '/' && next == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) code += '\n';
        } else if (c == '/' && next == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') code += '\n';
            ++i;
        } else if (c == '"' || c == '\'') {
            code += c;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            code += c;
        } else if (c == '#') {  // preprocessor lines
            while (i < text.size() && text[i] != '\n') ++i;
            if (i < text.size()) code += '\n';
        } else {
            code += c;
        }
    }
    return code;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool StartsWithWord(const std::string& text, const std::string& word) {
    return text.rfind(word, 0) == 0 && (text.size() == word.size() || !(std::isalnum(text[word.size()]) ||
                                                                        text[word.size()] == '_'));
}

bool StartsWithAny(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (StartsWithWord(text, word)) return true;
    return false;
}

// A declaration that makes a variable which may change: not constant, not a function (whose name is followed by
// its parameters before any initialiser).
bool DeclaresMutableVariable(std::string declaration) {
    declaration = Trimmed(declaration);
    if (declaration.empty() || !(std::isalpha(declaration[0]) || declaration[0] == '_' || declaration[0] == ':'))
        return false;
    if (declaration.find("ClassWide<") != std::string::npos) return false;  // the documented kind
    const std::size_t end = declaration.find_first_of("(={;");
    if (end != std::string::npos && declaration[end] == '(') return false;
    for (std::string rest = declaration;;) {
        if (StartsWithAny(rest, {"static", "inline", "thread_local"})) {
            rest = Trimmed(rest.substr(rest.find_first_of(" \t\n")));
            continue;
        }
        return !StartsWithAny(rest, {"const", "constexpr", "constinit", "using", "typedef", "class", "struct",
                                     "enum", "union", "namespace", "template", "friend", "extern", "static_assert",
                                     "public", "private", "protected", "return"});
    }
}

struct Finding {
    std::string place;
    std::string declaration;
};

// Walks the code's braces: at namespace scope every declaration counts; inside classes and functions only the
// static ones (the others belong to an instance or a call).
void Scan(const fs::path& file, const std::string& code, std::vector<Finding>& findings) {
    std::vector<bool> namespaceScopes;  // for each open brace: does it open a namespace?
    std::string statement;
    int line = 1, statementLine = 1;
    auto atNamespaceScope = [&] {
        for (bool isNamespace : namespaceScopes)
            if (!isNamespace) return false;
        return true;
    };
    auto check = [&](const std::string& declaration) {
        const std::string text = Trimmed(declaration);
        const bool counts = atNamespaceScope() || StartsWithWord(text, "static") || StartsWithWord(text, "thread_local");
        if (counts && DeclaresMutableVariable(text))
            findings.push_back({file.string() + ":" + std::to_string(statementLine), text});
    };
    for (char c : code) {
        if (c == '\n') ++line;
        if (Trimmed(statement).empty()) statementLine = line;
        if (c == '{') {
            const std::string text = Trimmed(statement);
            const bool opensNamespace = StartsWithWord(text, "namespace") || StartsWithWord(text, "extern");
            if (!opensNamespace) check(statement + "{");
            namespaceScopes.push_back(opensNamespace);
            statement.clear();
        } else if (c == '}') {
            if (!namespaceScopes.empty()) namespaceScopes.pop_back();
            statement.clear();
        } else if (c == ';') {
            check(statement + ";");
            statement.clear();
        } else if (c == ':' && !statement.empty() && statement.back() != ':' && Trimmed(statement).find_first_of(
                                                                                   " \t\n") == std::string::npos &&
                   StartsWithAny(Trimmed(statement), {"public", "private", "protected"})) {
            statement.clear();  // an access label
        } else {
            statement += c;
        }
    }
}

std::vector<Finding> ScanTree(const fs::path& root) {
    std::vector<Finding> findings;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
        if (path.stem() == "ClassWide") continue;  // the one documented place
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        Scan(fs::relative(path, root.parent_path()), CodeOnly(text.str()), findings);
    }
    return findings;
}

TEST(ProcessState, TheScanFindsEveryKindOfMutableStaticAndPassesConstantsAndFunctions) {
    const std::string code = CodeOnly(R"(
namespace Tarrow::Core {
int g_frames = 0;                        // found: a namespace-scope variable
const int kLimit = 3;                    // constant
constexpr const char* kName = "x;{";     // constant, with braces in its text
namespace {
std::vector<int> g_seen;                 // found: in an anonymous namespace
bool kRegistered = Register([](auto& c) { c.op("A", 1); });  // found
int Helper(int x) { static int calls = 0; return x + ++calls; }  // found: the function-local static
}  // namespace
class Pool : public Base {
public:
    static Pool* Instance();             // a function
    static inline Ref<Pool> m_singleton; // found
    static constexpr int k_Max = 4;      // constant
    static inline ClassWide<float> sightRange{40.0f};  // the documented kind
    int m_count = 0;                     // an instance's
    void Count() { thread_local int local = 0; ++local; }  // found
};
TARROW_REFLECT(Pool, Base, [](auto& c) { TARROW_FIELD(m_count); });
}  // namespace Tarrow::Core
)");
    std::vector<Finding> findings;
    Scan("planted.cpp", code, findings);
    std::vector<std::string> found;
    for (const Finding& finding : findings) found.push_back(finding.declaration.substr(0, 24));
    EXPECT_EQ(found, (std::vector<std::string>{"int g_frames = 0;", "std::vector<int> g_seen;",
                                               "bool kRegistered = Regis", "static int calls = 0;",
                                               "static inline Ref<Pool> ", "thread_local int local ="}));
}

TEST(ProcessState, TheGameKeepsNoMutableStaticsOutsideItsClassWideValues) {
    const fs::path game = fs::path(TARROW_ASSET_DIR).parent_path() / "game";
    ASSERT_TRUE(fs::is_directory(game)) << game;
    for (const Finding& finding : ScanTree(game))
        ADD_FAILURE() << finding.place << ": process-wide mutable state: " << finding.declaration
                      << "\n  A scene-wide object or cache belongs in the world's registry (world.services()); a "
                         "value shared for the whole run is a ClassWide (game/core/ClassWide.h).";
}

}  // namespace
