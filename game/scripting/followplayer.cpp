/*
 * Start looks up the agent and the target once, and each physics step sends the agent the target's
 * current position.
 */
#include "game/scripting/followplayer.h"

#include "engine/core/Reflection.h"
#include "game/core/SceneNames.h"
#include "game/scripting/SceneScriptSupport.h"

void followplayer::Start() {
    myAgent = GetComponent<engine::NavMeshAgent>();
    target = engine::GameObject::FindWithTag(Tarrow::Core::Tags::k_FollowPlayerTarget);
    SceneScriptSupport::Assigned(myAgent, *this, "myAgent (its navigation agent)", "it follows nothing");
    SceneScriptSupport::Assigned(target, *this, "target (the object tagged \"1\")", "it follows nothing");
}

void followplayer::FixedUpdate() {
    // Checks quietly, because Start has already reported a missing reference and this runs at
    // every physics step.
    if (target && myAgent) myAgent->SetDestination(target->transform().position());
}

TARROW_REFLECT(followplayer, engine::Behaviour, [](auto&) {});
