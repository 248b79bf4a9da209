// The behaviours one step of the frame calls (every FixedUpdate, Update or LateUpdate): lower execution order
// first, and among equals in the order they joined. One bucket per order value in use, so a world where every
// behaviour is at 0 has a single list that behaviours are appended to.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class StepList {
public:
    // `step` picks the behaviour's own bookkeeping for this list (0, 1, 2: fixed, frame, late step).
    explicit StepList(int step) : m_Step(step) {}

    bool Contains(const Behaviour& behaviour) const { return behaviour.m_StepSlots[m_Step].index >= 0; }
    // Joins at `order`. A behaviour joining while the list runs is called from the next run on.
    void Add(Behaviour& behaviour, int order);
    void Remove(Behaviour& behaviour);
    std::size_t size() const;

    // Calls `call(behaviour, slot)` for each behaviour, in order. `slot` still points at the behaviour after the
    // call unless the call took it off the list (or destroyed it). A call returning false takes it off.
    template <class Call>
    void Run(Call&& call) {
        m_Running = true;
        for (Bucket& bucket : m_Buckets) {
            std::vector<Behaviour*>& behaviours = bucket.behaviours;  // neither grows nor moves during a run
            for (std::size_t i = 0; i < behaviours.size(); ++i) {
                Behaviour* behaviour = behaviours[i];
                if (!behaviour) continue;
                if (!call(*behaviour, static_cast<Behaviour* const&>(behaviours[i])) && behaviours[i] == behaviour)
                    Remove(*behaviour);
            }
        }
        m_Running = false;
        if (m_Dirty || !m_Pending.empty()) Settle();
    }

private:
    struct Bucket {
        int order;
        std::vector<Behaviour*> behaviours;  // null where one left; closed up after a run
    };
    Bucket& BucketFor(int order);
    void Append(Bucket& bucket, Behaviour& behaviour);
    void Settle();

    int m_Step;
    std::vector<Bucket> m_Buckets;       // by order
    std::vector<Behaviour*> m_Pending;   // joined during a run
    bool m_Running = false;
    bool m_Dirty = false;
};

}  // namespace engine
