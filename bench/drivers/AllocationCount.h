// Counts every allocation the program makes through operator new (the engine's, the game's and the standard
// library's), for drivers that report allocations per frame. Linking AllocationCount.cpp replaces the global
// operators new and delete with counting ones over malloc and free.
#pragma once

#include <cstdint>

namespace bench {

// Allocations so far, on every thread.
std::uint64_t AllocationCount();

}  // namespace bench
