// Where components live: every component type has a pool of its own, chunks of slots of its size, so that the
// behaviours of one type sit together in memory in the order they were made, and the frame's step walks them in
// order instead of hopping over the heap. Components are made with `new (ComponentPool::Of<T>()) T(...)` (as
// AddComponent and the registry's factories do); a plain `new` of a component takes a pool shared by its size.
// Deleting a component, however made, gives its slot back. Sanitizer builds make each component on its own.
#pragma once

#include <cstddef>
#include <mutex>

// Sanitizers see each component as an allocation of its own only if it is one.
#if defined(__SANITIZE_ADDRESS__)
#define TARROW_COMPONENT_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TARROW_COMPONENT_POOLS 0
#endif
#endif
#ifndef TARROW_COMPONENT_POOLS
#define TARROW_COMPONENT_POOLS 1
#endif

namespace engine {

class ComponentPool {
public:
    // Chunks are this large and aligned to it, so that a slot finds its pool from its address.
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // The pool of one type (made once, kept for the life of the process).
    template <class T>
    static ComponentPool& Of() {
        static ComponentPool* pool = new ComponentPool(sizeof(T), alignof(T));
        return *pool;
    }
    // The pool shared by components of this size made without naming their type.
    static ComponentPool& OfSize(std::size_t bytes, std::size_t alignment);

    // Safe from any thread: scenes are built on loading threads.
    void* Allocate(std::size_t bytes);
    // The slot of a component of any pool.
    static void Free(void* slot);

    std::size_t slotBytes() const { return m_SlotBytes; }
    std::size_t live() const;

private:
    ComponentPool(std::size_t bytes, std::size_t alignment);
    struct Chunk;
    void Release(void* slot);

    std::size_t m_SlotBytes;
    std::size_t m_SlotsPerChunk;
    mutable std::mutex m_Mutex;
    void* m_FreeList = nullptr;     // freed slots, each holding the next
    char* m_Next = nullptr;         // the current chunk's first unused slot
    char* m_End = nullptr;
    std::size_t m_Live = 0;
};

// Tag of the pool a component is made in, for the placement form of `new`.
struct ComponentPoolTag {
    ComponentPool& pool;
};

}  // namespace engine
