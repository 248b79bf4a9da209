/*
 * Each frame either faces the current waypoint or picks another, not both, so the turn toward a
 * new one starts a frame later.
 */
#include "game/scripting/way_pointSpeed.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/scripting/SceneScriptSupport.h"

void way_pointSpeed::Update() {
    if (!go || waypoints.empty()) return;
    const int count = static_cast<int>(waypoints.size());
    // `num` is a registered field and the list can change, so a bad index is put back to 0 before
    // it is used.
    if (num < 0 || num >= count) num = 0;
    const auto& waypoint = waypoints[static_cast<std::size_t>(num)];
    if (!SceneScriptSupport::Assigned(waypoint, *this, "waypoints", "it passes over the gap")) {
        // Steps on by one even in random mode, wrapping at the end: with 3 waypoints, 2 leads to
        // (2 + 1) % 3 = 0.
        num = (num + 1) % count;
        return;
    }
    const engine::Vector3 point = waypoint->transform().position();
    if (engine::Vector3::Distance(transform().position(), point) > minDsit) transform().LookAt(point);
    else num = rand ? engine::Random::Range(0, count) : (num + 1) % count;
}

void way_pointSpeed::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(Tarrow::Core::Tags::k_Flee)) speed = k_FleeSpeed;
}

TARROW_REFLECT(way_pointSpeed, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(waypoints);
    TARROW_FIELD(num);
    TARROW_FIELD(minDsit);
    TARROW_FIELD(speed);
    TARROW_FIELD(rand);
    TARROW_FIELD(go);
});
