/*
 * Judges one parsed declaration at a time and returns either nothing or a one-line message giving
 * place, rule and, for fields and constants, a suggested spelling. NamingFault drives the checks:
 * it rejects data in contracts first, passes over namespaces outside the framework, then honours
 * the list of allowed spellings, and only then tests the name by its kind. The functions keep no
 * state between calls.
 */
#include "conventions/NamingRules.h"

#include <cctype>

namespace conventions {
namespace {

// substr clamps the length, so a text shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
// True for an empty text, so IsPascalCase tests for emptiness itself. An underscore fails here,
// which rules out "Max_Angle".
bool IsAlphanumeric(std::string_view text) {
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// "RoundsPerMagazine" → "m_RoundsPerMagazine", "kMaxAngle" → "k_MaxAngle", "hitInfo" → "m_HitInfo".
std::string Suggest(std::string_view prefix, std::string_view name) {
    std::string_view core = name;
    // At most one old prefix comes off.
    for (std::string_view old : {"m_", "k_", "s_", "_"})
        if (StartsWith(core, old)) {
            core.remove_prefix(old.size());
            break;
        }
    // The capital after 'k' tells a prefix from a word: "kMaxAngle" loses its 'k', "killCount"
    // keeps it and becomes "m_KillCount".
    if (core.size() > 1 && core[0] == 'k' && IsUpper(core[1])) core.remove_prefix(1);
    std::string result(prefix);
    result += core;
    if (result.size() > prefix.size())
        result[prefix.size()] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[prefix.size()])));
    return result;
}

// The added "::" keeps out siblings that merely share the beginning: "Tarrow::Core" is below
// "Tarrow", "TarrowTools" is not.
bool IsNamespaceOrBelow(std::string_view nameSpace, std::string_view root) {
    return nameSpace == root || StartsWith(nameSpace, std::string(root) + "::");
}

}  // namespace

bool IsFrameworkNamespace(std::string_view nameSpace) {
    return IsNamespaceOrBelow(nameSpace, "Tarrow") && nameSpace != "Tarrow" &&
           !IsNamespaceOrBelow(nameSpace, "Tarrow::Interfaces");
}

bool IsContract(std::string_view nameSpace, std::string_view className) {
    return nameSpace == "Tarrow::Interfaces" && className.size() > 1 && className[0] == 'I' && IsUpper(className[1]);
}

bool IsPascalCase(std::string_view name) { return !name.empty() && IsUpper(name[0]) && IsAlphanumeric(name); }
bool IsFieldName(std::string_view name) { return StartsWith(name, "m_") && IsPascalCase(name.substr(2)); }
bool IsConstantName(std::string_view name) { return StartsWith(name, "k_") && IsPascalCase(name.substr(2)); }

std::optional<std::string> NamingFault(const Declaration& declaration, std::string_view file,
                                       std::span<const SpelledOtherwise> allowed) {
    const std::string owner = declaration.className.empty()
                                  ? declaration.nameSpace
                                  : declaration.nameSpace + "::" + declaration.className;
    const std::string place = std::string(file) + ":" + std::to_string(declaration.line) + ": " + owner +
                              "::" + declaration.name + ": ";
    // Cutting at the first "::" makes a class nested in a contract count as part of it. This must
    // precede the framework test, which would let Tarrow::Interfaces through.
    if (IsContract(declaration.nameSpace, declaration.className.substr(0, declaration.className.find("::"))))
        return place + "a contract declares operations only; keep its data in the classes that implement it";
    if (!IsFrameworkNamespace(declaration.nameSpace)) return std::nullopt;
    // Both owner and member must match exactly, so an entry excuses one name in one class.
    for (const SpelledOtherwise& entry : allowed)
        if (owner == entry.owner && declaration.name == entry.name) return std::nullopt;
    switch (declaration.kind) {
        case DeclarationKind::Field:
            if (IsFieldName(declaration.name)) return std::nullopt;
            return place + "a framework class's field is m_PascalCase: " + Suggest("m_", declaration.name);
        case DeclarationKind::Event:
            if (IsPascalCase(declaration.name)) return std::nullopt;
            return place + "an event is named like an operation, PascalCase";
        case DeclarationKind::Constant:
            // The engine looks reflected structs up by this name.
            if (declaration.name == "kReflectedStruct" || IsConstantName(declaration.name)) return std::nullopt;
            return place + "a framework constant is k_PascalCase: " + Suggest("k_", declaration.name);
    }
    return std::nullopt;
}

}  // namespace conventions
