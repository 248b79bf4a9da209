// Private to engine/physics: the records behind collider and body ids. An id is a slot index and a
// generation; a freed slot is reused with the next generation, so an id kept past its record finds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine::physics {

// What every pooled record carries. `Id` is the id type that names it (ColliderId, BodyId).
template <class Id>
struct PooledRecord {
    uint32_t index = 0;       // its slot
    uint32_t generation = 0;  // of the latest record in the slot
    bool alive = false;
    Id id() const { return {index, generation}; }
};

// Records of one kind, each derived from PooledRecord. A record keeps its address for as long as the pool
// lives (Bullet shapes and objects point at it); destroying one resets it in place and frees its slot.
template <class Record>
class SlotPool {
public:
    using Id = decltype(std::declval<const Record&>().id());

    // A fresh, alive record: in the slot freed last, or in a new one.
    Record& Create() {
        uint32_t index;
        if (!m_Free.empty()) {
            index = m_Free.back();
            m_Free.pop_back();
        } else {
            index = static_cast<uint32_t>(m_Records.size());
            m_Records.push_back(std::make_unique<Record>());
        }
        Record& record = *m_Records[index];
        const uint32_t generation = record.generation + 1;
        record = Record{};
        record.index = index;
        record.generation = generation;
        record.alive = true;
        return record;
    }

    // Resets the record and frees its slot; its ids go stale.
    void Destroy(Record& record) {
        const uint32_t index = record.index;
        const uint32_t generation = record.generation;
        record = Record{};
        record.index = index;
        record.generation = generation;  // the next record in this slot gets a new generation
        m_Free.push_back(index);
    }

    // The alive record an id names; null for an invalid or stale id.
    Record* Find(Id id) const {
        if (id.index >= m_Records.size()) return nullptr;
        Record* record = m_Records[id.index].get();
        return record->alive && record->generation == id.generation ? record : nullptr;
    }

    // The record in a slot, alive or not; null past the last slot. For the slot indices Bullet objects carry.
    Record* Slot(size_t index) const { return index < m_Records.size() ? m_Records[index].get() : nullptr; }

    // The record in a slot known to be in use (a body's children, a collider's body).
    Record& operator[](uint32_t index) const { return *m_Records[index]; }

    // Calls `visit` with every alive record, in slot order.
    template <class Visit>
    void ForEachAlive(Visit&& visit) const {
        for (const auto& record : m_Records)
            if (record->alive) visit(*record);
    }

private:
    std::vector<std::unique_ptr<Record>> m_Records;
    std::vector<uint32_t> m_Free;
};

}  // namespace engine::physics
