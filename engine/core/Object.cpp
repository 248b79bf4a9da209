/*
 * Numbers objects from a process-wide atomic counter and creates on demand the Lifeline shared
 * with their Refs, which is freed by whichever side lets go last.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : m_InstanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() {
    if (m_Lifeline) {
        m_Lifeline->object = nullptr;
        if (m_Lifeline->references == 0) delete m_Lifeline;
    }
}

detail::Lifeline* Object::lifeline() {
    if (!m_Lifeline) m_Lifeline = new detail::Lifeline{this, 0};
    return m_Lifeline;
}

}  // namespace engine
