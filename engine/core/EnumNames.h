// Names of an enum's values for files and tools, declared next to the enum (TARROW_ENUM); the registry and the
// data module read them. Light on purpose: component headers declare their enums' names.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

// Specialised by TARROW_ENUM: TypeName() as written in code, Values() as (name, number) in the written order.
template <class E>
struct EnumNames;

}  // namespace engine

// Names an enum's values for files and tools; in a header, at global scope.
//   TARROW_ENUM(MotionState, {{"Idle", MotionState::Idle}, {"Walking", MotionState::Walking}})
#define TARROW_ENUM(Enum, ...)                                                                           \
    template <>                                                                                          \
    struct engine::EnumNames<Enum> {                                                                     \
        static const char* TypeName() { return #Enum; }                                                  \
        static const std::vector<std::pair<std::string, long long>>& Values() {                         \
            static const std::vector<std::pair<std::string, long long>> values = [] {                   \
                std::vector<std::pair<std::string, Enum>> typed = __VA_ARGS__;                           \
                std::vector<std::pair<std::string, long long>> plain;                                    \
                for (auto& [name, value] : typed) plain.emplace_back(name, static_cast<long long>(value)); \
                return plain;                                                                            \
            }();                                                                                         \
            return values;                                                                               \
        }                                                                                                \
    }
