// The data members and constants a C++ source declares, each with the namespace and class it is in, so that
// the naming tests can hold the game's code to its conventions. A reader for this code base's plain style, not
// a C++ parser: it skips function bodies, comments, strings and preprocessor lines, and knows nothing of macros.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace conventions {

enum class DeclarationKind {
    Field,     // a data member, static or not
    Event,     // a data member of type Event<...>
    Constant,  // a static constexpr / static const member, or a constant at namespace scope
};

struct Declaration {
    int line = 0;
    std::string nameSpace;  // "Tarrow::Core::Player"; an anonymous namespace adds nothing; "" for the global one
    std::string className;  // "Gun", "Gun::RangeFault" for a nested class; "" at namespace scope
    std::string name;
    DeclarationKind kind = DeclarationKind::Field;
};

// Every data member of every class and struct in `source`, and every constant declared at namespace scope
// (outside functions), in the order written.
std::vector<Declaration> ReadDeclarations(std::string_view source);

}  // namespace conventions
