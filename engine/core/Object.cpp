#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : m_instanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() {
    if (m_lifeline) {
        m_lifeline->object = nullptr;
        if (m_lifeline->references == 0) delete m_lifeline;
    }
}

detail::Lifeline* Object::lifeline() {
    if (!m_lifeline) m_lifeline = new detail::Lifeline{this, 0};
    return m_lifeline;
}

}  // namespace engine
