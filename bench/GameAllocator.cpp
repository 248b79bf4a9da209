// The benchmarks run with the heap set as the game's window sets it (freed memory kept for the next frame), so
// that a figure does not count page faults the game does not pay.
#include "engine/core/Memory.h"

namespace {
const bool g_KeepFreedMemory = (engine::KeepFreedMemory(), true);
}
