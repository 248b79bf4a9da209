/*
 * Filters contacts by tag; nothing marks the trigger as used, so each new entry invokes the list
 * again.
 */
#include "game/scripting/eventTrigger.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"

void eventTrigger::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(Tarrow::Core::Tags::k_Player)) myEvent.Invoke();
}

TARROW_REFLECT(eventTrigger, engine::Behaviour, [](auto& c) { TARROW_FIELD(myEvent); });
