/*
 * Keeps behaviours in buckets sorted by order, and lets them join and leave while the list is
 * being walked. Each behaviour's slot records where its pointer sits, so leaving needs no search
 * through a bucket. Removals only null the entry, and joins during a run go to a pending list;
 * Settle then closes the gaps and files the newcomers.
 */
#include "engine/core/StepList.h"

#include <algorithm>

namespace engine {

StepList::Bucket& StepList::BucketFor(int order) {
    if (!m_Buckets.empty() && m_Buckets.back().order == order) return m_Buckets.back();  // the common case
    auto place = std::lower_bound(m_Buckets.begin(), m_Buckets.end(), order,
                                  [](const Bucket& bucket, int key) { return bucket.order < key; });
    if (place != m_Buckets.end() && place->order == order) return *place;
    // Inserting before the first larger order keeps the buckets sorted: with 0 and 10 present, 5
    // goes between them. This can move other buckets, so references to them do not survive the
    // call.
    return *m_Buckets.insert(place, Bucket{order, {}});
}

void StepList::Append(Bucket& bucket, Behaviour& behaviour) {
    Behaviour::StepSlot& slot = behaviour.m_StepSlots[m_Step];
    slot.index = static_cast<int>(bucket.behaviours.size());
    slot.order = bucket.order;
    slot.pending = false;
    bucket.behaviours.push_back(&behaviour);
}

void StepList::Add(Behaviour& behaviour, int order) {
    Behaviour::StepSlot& slot = behaviour.m_StepSlots[m_Step];
    if (slot.index >= 0) return;
    if (m_Running) {
        // Buckets must not move under the running pass.
        slot.index = static_cast<int>(m_Pending.size());
        // Until Settle, the index counts into the pending list, and the order is kept to pick the
        // bucket later.
        slot.order = order;
        slot.pending = true;
        m_Pending.push_back(&behaviour);
        return;
    }
    Append(BucketFor(order), behaviour);
}

void StepList::Remove(Behaviour& behaviour) {
    Behaviour::StepSlot& slot = behaviour.m_StepSlots[m_Step];
    if (slot.index < 0) return;
    if (slot.pending) {
        m_Pending[static_cast<std::size_t>(slot.index)] = nullptr;
    } else {
        // A listed behaviour's bucket still exists, since only buckets without entries are
        // dropped, so the result needs no end check.
        auto bucket = std::lower_bound(m_Buckets.begin(), m_Buckets.end(), slot.order,
                                       [](const Bucket& candidate, int key) { return candidate.order < key; });
        bucket->behaviours[static_cast<std::size_t>(slot.index)] = nullptr;
        m_Dirty = true;
    }
    slot.index = -1;
    slot.pending = false;
}

std::size_t StepList::size() const {
    std::size_t count = 0;
    for (const Bucket& bucket : m_Buckets)
        count += static_cast<std::size_t>(std::count_if(bucket.behaviours.begin(), bucket.behaviours.end(),
                                                        [](const Behaviour* behaviour) { return behaviour; }));
    for (const Behaviour* behaviour : m_Pending) count += behaviour ? 1 : 0;
    return count;
}

void StepList::Settle() {
    if (m_Dirty) {
        for (Bucket& bucket : m_Buckets) {
            std::size_t kept = 0;
            for (Behaviour* behaviour : bucket.behaviours) {
                if (!behaviour) continue;
                // In A, null, C, the last moves from index 2 to 1; its slot must follow, or a
                // later Remove would null the wrong entry.
                behaviour->m_StepSlots[m_Step].index = static_cast<int>(kept);
                bucket.behaviours[kept++] = behaviour;
            }
            bucket.behaviours.resize(kept);
        }
        std::erase_if(m_Buckets, [](const Bucket& bucket) { return bucket.behaviours.empty(); });
        m_Dirty = false;
    }
    std::vector<Behaviour*> pending;
    pending.swap(m_Pending);
    for (Behaviour* behaviour : pending)
        if (behaviour) {
            behaviour->m_StepSlots[m_Step].index = -1;
            Append(BucketFor(behaviour->m_StepSlots[m_Step].order), *behaviour);
        }
}

}  // namespace engine
