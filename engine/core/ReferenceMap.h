// Source object → copy, filled while a tree is copied and used to re-point references inside the copy
// (RemapFields). A header of its own so that the registry needs no <unordered_map>.
#pragma once

#include <unordered_map>

namespace engine {

class Object;

class ReferenceMap : public std::unordered_map<const Object*, Object*> {};

}  // namespace engine
