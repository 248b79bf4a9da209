// Marks a ladder: a trigger volume that keeps every player inside it climbing, with the top of the volume as the
// ladder's top edge and the volume's own surface for the climbing footsteps.
#pragma once

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/core/surface/SurfaceIdentifier.h"

namespace Tarrow::Core::Player {

class LadderTrigger : public engine::Behaviour {
public:
    // What the rungs are made of; taken from the own object before the first frame.
    engine::Ref<Surface::SurfaceIdentifier> m_SurfaceIdentifier;

    void Start() override;
    // A player inside climbs; the top edge is the maximum corner of the volume's bounds.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Report(engine::Collider& other, bool inside);
    engine::Ref<engine::Collider> m_Volume;
};

}  // namespace Tarrow::Core::Player
