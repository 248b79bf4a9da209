// The game's naming conventions as checks. Framework classes (every namespace under Tarrow but Interfaces:
// Tarrow::Core::…, Tarrow::UI, Tarrow::PostProcessing, Tarrow::WeaponsKit) name fields m_PascalCase, constants
// k_PascalCase, events and operations PascalCase; the contracts of Tarrow::Interfaces (I + a capital) hold no
// data. The game's own scripts (the global namespace, Cinder, the other classes of Tarrow::Interfaces) keep
// their design's free-form spellings: unchecked.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "conventions/SourceMembers.h"

namespace conventions {

// A name the design spells otherwise, kept as it is: the class as in code ("Tarrow::Core::Weapons::Gun"),
// the member, and why.
struct SpelledOtherwise {
    const char* owner;
    const char* name;
    const char* why;
};

bool IsFrameworkNamespace(std::string_view nameSpace);
// "Tarrow::Interfaces::IKillable": a contract, which declares operations only.
bool IsContract(std::string_view nameSpace, std::string_view className);

bool IsFieldName(std::string_view name);     // m_PascalCase
bool IsConstantName(std::string_view name);  // k_PascalCase
bool IsPascalCase(std::string_view name);    // events, operations

// What is wrong with a declaration of `file`, or nothing when it keeps the conventions or is spelled otherwise
// on purpose. The message names the place, the rule and the name it should have.
std::optional<std::string> NamingFault(const Declaration& declaration, std::string_view file,
                                       std::span<const SpelledOtherwise> allowed);

}  // namespace conventions
