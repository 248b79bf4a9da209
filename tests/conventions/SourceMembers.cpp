#include "conventions/SourceMembers.h"

#include <cctype>
#include <algorithm>
#include <cstddef>
#include <deque>
#include <initializer_list>

namespace conventions {
namespace {

struct Token {
    std::string text;  // "()", "[]" and "{}" stand for a skipped group; "\"\"" for any string or character literal
    int line = 0;
};

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifier(const std::string& text) { return !text.empty() && IsIdentifierStart(text[0]); }

class Lexer {
public:
    explicit Lexer(std::string_view source) : m_Source(source) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        bool lineStart = true;  // only spaces since the last line break: a '#' here opens a preprocessor line
        while (m_At < m_Source.size()) {
            const char c = m_Source[m_At];
            if (c == '\n') {
                ++m_Line;
                ++m_At;
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_At;
                continue;
            }
            if (lineStart && c == '#') {
                SkipPreprocessorLine();
                continue;
            }
            lineStart = false;
            if (StartsWith("//")) {
                while (m_At < m_Source.size() && m_Source[m_At] != '\n') ++m_At;
            } else if (StartsWith("/*")) {
                SkipUntil("*/");
            } else if (c == '"' || c == '\'') {
                const int line = m_Line;
                SkipQuoted(c);
                tokens.push_back({"\"\"", line});
            } else if (IsIdentifierStart(c)) {
                const std::size_t start = m_At;
                while (m_At < m_Source.size() && IsIdentifierChar(m_Source[m_At])) ++m_At;
                std::string word(m_Source.substr(start, m_At - start));
                if (m_At < m_Source.size() && m_Source[m_At] == '"' && !word.empty() && word.back() == 'R' &&
                    (word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R")) {
                    const int line = m_Line;
                    SkipRawString();
                    tokens.push_back({"\"\"", line});
                } else if (m_At < m_Source.size() && (m_Source[m_At] == '"' || m_Source[m_At] == '\'') &&
                           (word == "L" || word == "u" || word == "U" || word == "u8")) {
                    const int line = m_Line;
                    SkipQuoted(m_Source[m_At]);
                    tokens.push_back({"\"\"", line});
                } else {
                    tokens.push_back({std::move(word), m_Line});
                }
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                const std::size_t start = m_At;
                while (m_At < m_Source.size() &&
                       (IsIdentifierChar(m_Source[m_At]) || m_Source[m_At] == '.' || m_Source[m_At] == '\''))
                    ++m_At;
                tokens.push_back({std::string(m_Source.substr(start, m_At - start)), m_Line});
            } else if (StartsWith("::") || StartsWith("->")) {
                tokens.push_back({std::string(m_Source.substr(m_At, 2)), m_Line});
                m_At += 2;
            } else {
                tokens.push_back({std::string(1, c), m_Line});
                ++m_At;
            }
        }
        return tokens;
    }

private:
    bool StartsWith(std::string_view text) const { return m_Source.substr(m_At, text.size()) == text; }

    void SkipUntil(std::string_view end) {
        while (m_At < m_Source.size() && !StartsWith(end)) {
            if (m_Source[m_At] == '\n') ++m_Line;
            ++m_At;
        }
        m_At = std::min(m_Source.size(), m_At + end.size());
    }

    void SkipPreprocessorLine() {
        while (m_At < m_Source.size() && m_Source[m_At] != '\n') {
            if (m_Source[m_At] == '\\' && m_At + 1 < m_Source.size() && m_Source[m_At + 1] == '\n') {
                ++m_Line;
                ++m_At;
            } else if (StartsWith("/*")) {
                SkipUntil("*/");
                continue;
            }
            ++m_At;
        }
    }

    void SkipQuoted(char quote) {
        ++m_At;
        while (m_At < m_Source.size() && m_Source[m_At] != quote && m_Source[m_At] != '\n') {
            if (m_Source[m_At] == '\\') ++m_At;
            ++m_At;
        }
        ++m_At;
    }

    // R"delimiter( ... )delimiter"
    void SkipRawString() {
        ++m_At;  // the opening quote
        const std::size_t open = m_Source.find('(', m_At);
        if (open == std::string_view::npos) {
            m_At = m_Source.size();
            return;
        }
        const std::string end = ")" + std::string(m_Source.substr(m_At, open - m_At)) + "\"";
        m_At = open + 1;
        SkipUntil(end);
    }

    std::string_view m_Source;
    std::size_t m_At = 0;
    int m_Line = 1;
};

// Scopes are read recursively: a namespace or class body up to its closing brace, statement by statement.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : m_Tokens(std::move(tokens)) {}

    std::vector<Declaration> Run() {
        while (m_At < m_Tokens.size()) {
            ReadScope(false);
            ++m_At;  // a stray closing brace
        }
        return std::move(m_Found);
    }

private:
    const std::string& Text(std::size_t at) const {
        static const std::string kNone;
        return at < m_Tokens.size() ? m_Tokens[at].text : kNone;
    }

    // Skips the group opening at m_At ("(", "[" or "{") and leaves m_At after its closing token.
    void SkipGroup() {
        const std::string open = Text(m_At);
        const std::string close = open == "(" ? ")" : open == "[" ? "]" : "}";
        int depth = 0;
        for (; m_At < m_Tokens.size(); ++m_At) {
            if (Text(m_At) == open) ++depth;
            else if (Text(m_At) == close && --depth == 0) break;
        }
        ++m_At;
    }

    // The first of `stops` from m_At on, outside any ( ) group; npos when none.
    std::size_t Find(std::initializer_list<const char*> stops) const {
        int parens = 0;
        for (std::size_t at = m_At; at < m_Tokens.size(); ++at) {
            const std::string& text = Text(at);
            if (parens == 0)
                for (const char* stop : stops)
                    if (text == stop) return at;
            if (text == "(") ++parens;
            else if (text == ")") --parens;
        }
        return std::string::npos;
    }

    std::string CurrentNamespace() const {
        std::string joined;
        for (const std::string& name : m_Namespaces) {
            if (name.empty()) continue;
            if (!joined.empty()) joined += "::";
            joined += name;
        }
        return joined;
    }
    std::string CurrentClass() const {
        std::string joined;
        for (const std::string& name : m_Classes) joined += (joined.empty() ? "" : "::") + name;
        return joined;
    }

    // Whether the statement so far declares a function (or is a macro call): a parameter list outside any
    // template argument list and before any initializer, or an operator.
    static bool IsFunction(const std::vector<const Token*>& statement) {
        int angles = 0;
        for (const Token* token : statement) {
            const std::string& text = token->text;
            if (text == "operator") return true;
            if (text == "<") ++angles;
            else if (text == ">") angles = std::max(0, angles - 1);
            else if (angles == 0 && (text == "=" || text == "{}")) return false;
            else if (angles == 0 && text == "()") return true;
        }
        return false;
    }

    // Reads a namespace's or class's statements up to its closing brace (m_At is left on it).
    void ReadScope(bool inClass) {
        std::vector<const Token*> statement;
        while (m_At < m_Tokens.size()) {
            const std::string& text = Text(m_At);
            if (text == "}") return;
            if (text == ";") {
                Finish(statement, inClass);
                statement.clear();
                ++m_At;
                continue;
            }
            if (inClass && statement.empty() &&
                (text == "public" || text == "private" || text == "protected") && Text(m_At + 1) == ":") {
                m_At += 2;
                continue;
            }
            if (!inClass && statement.empty() && text == "namespace") {
                ReadNamespace();
                continue;
            }
            const bool opensType = statement.empty() || statement.front()->text == "template";
            if (opensType && (text == "class" || text == "struct" || text == "union") && ReadClass()) {
                statement.clear();
                continue;
            }
            if (statement.empty() && text == "enum") {
                const std::size_t stop = Find({"{", ";"});
                if (stop != std::string::npos && Text(stop) == "{") {
                    m_At = stop;
                    SkipGroup();
                    while (m_At < m_Tokens.size() && Text(m_At) != ";") ++m_At;
                    continue;
                }
            }
            if (text == "[" && Text(m_At + 1) == "[") {  // an attribute: [[nodiscard]]
                SkipGroup();
                continue;
            }
            if (text == "(" || text == "[") {
                const int line = m_Tokens[m_At].line;
                const bool parens = text == "(";
                SkipGroup();
                m_Groups.push_back({parens ? "()" : "[]", line});
                statement.push_back(&m_Groups.back());
                // A macro call at namespace scope ends its statement, with or without a semicolon.
                if (!inClass && parens && statement.size() == 2 && IsMacroName(statement.front()->text)) {
                    statement.clear();
                }
                continue;
            }
            if (text == "{") {
                if (IsFunction(statement) && !IsMemberInitializer(statement)) {
                    SkipGroup();  // a function body
                    statement.clear();
                    continue;
                }
                const int line = m_Tokens[m_At].line;
                SkipGroup();
                m_Groups.push_back({"{}", line});
                statement.push_back(&m_Groups.back());
                continue;
            }
            statement.push_back(&m_Tokens[m_At]);
            ++m_At;
        }
    }

    static bool IsMacroName(const std::string& text) {
        if (text.size() < 2 || !std::isupper(static_cast<unsigned char>(text[0]))) return false;
        for (char c : text)
            if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) &&
                c != '_')
                return false;
        return true;
    }

    // Inside a constructor's initializer list (a ':' after the parameters), a brace after a name initializes
    // a member or base: `Gun() : m_Rounds{30} {}`. The body's brace follows ')' , '}' or a keyword.
    static bool IsMemberInitializer(const std::vector<const Token*>& statement) {
        bool afterParameters = false, inList = false;
        for (const Token* token : statement) {
            if (token->text == "()") afterParameters = true;
            else if (afterParameters && token->text == ":") inList = true;
        }
        if (!inList || statement.empty()) return false;
        const std::string& last = statement.back()->text;
        return (IsIdentifier(last) && last != "override" && last != "final" && last != "const" &&
                last != "noexcept") ||
               last == ">";
    }

    void ReadNamespace() {
        ++m_At;
        std::string name;
        while (m_At < m_Tokens.size() && Text(m_At) != "{" && Text(m_At) != ";" && Text(m_At) != "=")
            name += Text(m_At++);
        if (Text(m_At) != "{") {  // an alias
            while (m_At < m_Tokens.size() && Text(m_At) != ";") ++m_At;
            ++m_At;
            return;
        }
        ++m_At;
        if (name == "inline") name.clear();
        m_Namespaces.push_back(name);
        ReadScope(false);
        m_Namespaces.pop_back();
        ++m_At;
    }

    // At "class"/"struct"/"union": reads the class's body when this opens one, and skips what follows it up
    // to its semicolon. False (nothing read) for a forward declaration, an elaborated type name or a template
    // parameter ("template <class T> T* Choose(...) {" has a parameter list before its brace).
    bool ReadClass() {
        const std::size_t stop = Find({"{", ";", "=", "("});
        if (stop == std::string::npos || Text(stop) != "{") return false;
        // The name is the last word before the base list, after the last class key (template parameters
        // written as "class T" come before it).
        std::string name;
        for (std::size_t at = m_At; at < stop && Text(at) != ":"; ++at) {
            const std::string& word = Text(at);
            if (word == "class" || word == "struct" || word == "union") name.clear();
            else if (IsIdentifier(word) && word != "final" && word != "alignas") name = word;
        }
        m_At = stop + 1;
        m_Classes.push_back(name.empty() ? "(unnamed)" : name);
        ReadScope(true);
        m_Classes.pop_back();
        ++m_At;
        while (m_At < m_Tokens.size() && Text(m_At) != ";") ++m_At;  // declarators of the class type, if any
        ++m_At;
        return true;
    }

    void Finish(std::vector<const Token*> statement, bool inClass) {
        if (statement.empty()) return;
        // A member template's parameters say nothing of what it declares.
        if (statement.front()->text == "template") {
            std::size_t at = 1;
            int angles = 0;
            for (; at < statement.size(); ++at) {
                if (statement[at]->text == "<") ++angles;
                else if (statement[at]->text == ">" && --angles == 0) break;
            }
            const std::size_t parameters = std::min(at + 1, statement.size());
            statement.erase(statement.begin(), statement.begin() + static_cast<std::ptrdiff_t>(parameters));
            if (statement.empty()) return;
        }
        const std::string& first = statement.front()->text;
        if (first == "using" || first == "friend" || first == "typedef" || first == "static_assert" ||
            first == "class" || first == "struct" || first == "union" || first == "enum" || first == "return")
            return;
        if (IsFunction(statement)) return;

        bool isStatic = false, isConstant = false, isEvent = false;
        // Declarators are split at commas outside template arguments; each one's name is its last word before
        // its initializer, array bounds or bit-field width.
        std::vector<const Token*> names;
        const Token* name = nullptr;
        int angles = 0;
        bool inInitializer = false, typeDone = false;
        for (std::size_t at = 0; at < statement.size(); ++at) {
            const std::string& text = statement[at]->text;
            if (!typeDone) {
                if (text == "static") isStatic = true;
                if (text == "constexpr") isConstant = true;
                if (text == "const") {
                    // a leading const (`const float k = ...`, `static const char* k`) makes a constant
                    bool leading = true;
                    for (std::size_t before = 0; before < at; ++before)
                        if (!IsSpecifier(statement[before]->text)) leading = false;
                    if (leading) isConstant = true;
                }
                if (text == "Event" && at + 1 < statement.size() && statement[at + 1]->text == "<" && angles == 0)
                    isEvent = true;
            }
            if (inInitializer) {
                if (text == ",") {
                    inInitializer = false;
                    if (name) names.push_back(name);
                    name = nullptr;
                }
                continue;
            }
            if (text == "<") ++angles;
            else if (text == ">") angles = std::max(0, angles - 1);
            else if (angles > 0) continue;
            else if (text == "=" || text == "{}" || text == "[]" || text == ":") {
                inInitializer = true;
                typeDone = true;
            } else if (text == ",") {
                typeDone = true;
                if (name) names.push_back(name);
                name = nullptr;
            } else if (IsIdentifier(text) && !IsSpecifier(text)) {
                name = statement[at];
            }
        }
        if (name) names.push_back(name);

        DeclarationKind kind = DeclarationKind::Field;
        if (inClass) {
            if (isStatic && isConstant) kind = DeclarationKind::Constant;
            else if (isEvent) kind = DeclarationKind::Event;
        } else {
            if (!isConstant) return;  // a variable at namespace scope is not a member: not named by these rules
            kind = DeclarationKind::Constant;
        }
        for (const Token* found : names)
            m_Found.push_back({found->line, CurrentNamespace(), inClass ? CurrentClass() : "", found->text, kind});
    }

    static bool IsSpecifier(const std::string& text) {
        return text == "static" || text == "constexpr" || text == "const" || text == "inline" || text == "mutable" ||
               text == "extern" || text == "thread_local" || text == "volatile" || text == "constinit";
    }

    std::vector<Token> m_Tokens;
    std::deque<Token> m_Groups;  // stand-ins for skipped groups; a deque, so that statements may point at them
    std::size_t m_At = 0;
    std::vector<std::string> m_Namespaces;
    std::vector<std::string> m_Classes;
    std::vector<Declaration> m_Found;
};

}  // namespace

std::vector<Declaration> ReadDeclarations(std::string_view source) {
    return Reader(Lexer(source).Run()).Run();
}

}  // namespace conventions
