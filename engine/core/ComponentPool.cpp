/*
 * Hands out component memory from 64 KiB chunks, each headed by the pool it belongs to, so freeing
 * needs nothing but the slot's address. Allocate takes a freed slot first, then the next unused
 * one, then a new chunk, while a large component gets a chunk to itself. Each pool's mutex guards
 * its free list, current chunk and live count.
 */
#include "engine/core/ComponentPool.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <utility>

namespace engine {
namespace {
constexpr std::size_t kHeaderBytes = 64;  // a chunk's head, keeping the first slot on a cache line of its own
}

struct ComponentPool::Chunk {
    ComponentPool* pool;
    bool single;  // one large component, freed with it
};

ComponentPool::ComponentPool(std::size_t bytes, std::size_t alignment) {
    const std::size_t align = std::max<std::size_t>(16, alignment);
    // The size is rounded up to the alignment and always has room for the free list's link: 100
    // bytes at alignment 16 become 112, so a chunk holds 65472 / 112 = 584 slots.
    m_SlotBytes = (std::max<std::size_t>(bytes, sizeof(void*)) + align - 1) / align * align;
    m_SlotsPerChunk = (kChunkBytes - kHeaderBytes) / m_SlotBytes;
}

ComponentPool& ComponentPool::OfSize(std::size_t bytes, std::size_t alignment) {
    static std::mutex mutex;
    static auto* pools = new std::map<std::pair<std::size_t, std::size_t>, ComponentPool*>();
    std::lock_guard lock(mutex);
    ComponentPool*& pool = (*pools)[{(bytes + 15) / 16 * 16, alignment}];
    if (!pool) pool = new ComponentPool((bytes + 15) / 16 * 16, alignment);
    return *pool;
}

void* ComponentPool::Allocate(std::size_t bytes) {
    std::lock_guard lock(m_Mutex);
    // Four slots of 16368 bytes exactly fill the 65472 left after the head; larger ones stop
    // sharing.
    if (bytes > m_SlotBytes || m_SlotsPerChunk < 4) {
        // Too large to share a chunk (or made through a base's size): a chunk of its own.
        const std::size_t total = (kHeaderBytes + bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
        auto* chunk = static_cast<Chunk*>(std::aligned_alloc(kChunkBytes, total));
        if (!chunk) throw std::bad_alloc();
        *chunk = {this, true};
        ++m_Live;
        return reinterpret_cast<char*>(chunk) + kHeaderBytes;
    }
    ++m_Live;
    if (m_FreeList) {
        void* slot = m_FreeList;
        m_FreeList = *static_cast<void**>(slot);
        return slot;
    }
    // Both are null in a new pool, so its first allocation starts a chunk here too.
    if (m_Next == m_End) {
        auto* chunk = static_cast<Chunk*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
        if (!chunk) {
            --m_Live;
            throw std::bad_alloc();
        }
        *chunk = {this, false};
        m_Next = reinterpret_cast<char*>(chunk) + kHeaderBytes;
        m_End = m_Next + m_SlotsPerChunk * m_SlotBytes;
    }
    void* slot = m_Next;
    m_Next += m_SlotBytes;
    return slot;
}

void ComponentPool::Free(void* slot) {
    if (!slot) return;
    // Clearing the low 16 bits finds the head even in a chunk longer than 64 KiB, because its one
    // component starts at offset 64.
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kChunkBytes - 1));
    if (chunk->single) {
        ComponentPool* pool = chunk->pool;
        {
            std::lock_guard lock(pool->m_Mutex);
            --pool->m_Live;
        }
        std::free(chunk);
        return;
    }
    chunk->pool->Release(slot);
}

// The link overwrites the slot's first bytes, so the component must already be destroyed.
void ComponentPool::Release(void* slot) {
    std::lock_guard lock(m_Mutex);
    *static_cast<void**>(slot) = m_FreeList;
    m_FreeList = slot;
    --m_Live;
}

std::size_t ComponentPool::live() const {
    std::lock_guard lock(m_Mutex);
    return m_Live;
}

}  // namespace engine
