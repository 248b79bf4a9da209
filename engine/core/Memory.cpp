#include "engine/core/Memory.h"

#include <malloc.h>

namespace engine {

void KeepFreedMemory() {
    // glibc's default trims the heap top past 128 KiB and maps each block over 128 KiB on its own; both give
    // the memory back at every free, so the next frame faults it in again.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
}

}  // namespace engine
