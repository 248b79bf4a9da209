/*
 * Works as a chain of delayed calls: Start schedules opff, which makes a copy and then schedules
 * itself again with a newly drawn wait.
 */
#include "game/pooling/spawntest.h"

#include "engine/core/Reflection.h"

namespace {
constexpr float k_FirstDelay = 2.0f;
constexpr int k_ShortestWait = 2;
constexpr int k_LongestWaitBound = 5;  // never reached: the wait is 2, 3 or 4 whole seconds
}  // namespace

void spawntest::Start() { Invoke(&spawntest::opff, k_FirstDelay); }

void spawntest::opff() {
    if (tank) engine::Object::Instantiate(*tank, transform().position(), engine::Quaternion::identity());
    // Outside the check for tank, so the chain goes on while no template is assigned.
    Invoke(&spawntest::opff, static_cast<float>(engine::Random::Range(k_ShortestWait, k_LongestWaitBound)));
}

TARROW_REFLECT(spawntest, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(tank);
    c.op("opff", &spawntest::opff);
});
