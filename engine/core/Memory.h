// How the process's heap treats freed memory. A frame that frees and takes back the same few megabytes (the
// driver's buffers, the renderer's lists) costs thousands of page faults if the allocator hands them to the
// kernel in between; a game keeps them instead.
#pragma once

namespace engine {

// Tells the C allocator to keep freed memory for reuse rather than return it to the kernel, and to serve large
// blocks from its heap rather than from fresh mappings. Call once at start, before the first frame.
void KeepFreedMemory();

}  // namespace engine
