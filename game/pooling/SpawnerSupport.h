// What the area spawners and pool registrations share: counting the living by tag, drawing an index, making the
// simple pool's pools, and the one-time warnings of a spawner that cannot do its job.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace SpawnerSupport {

// Active scene objects carrying `tag`.
int CountActiveWithTag(const std::string& tag);
// Uniform in [0, count); 0 when count is 0.
int RandomIndex(int count);
// The simple pool's CreatePool for a registration component's template, or a warning naming the component,
// its object and the field when the template or the simple pool is missing.
void RegisterPool(const engine::Behaviour& owner, const char* className, const char* fieldName,
                  engine::GameObject* templateObject, int poolSize);
// The warning of a spawner missing what it needs, said once.
void WarnOnce(bool& warned, const engine::Behaviour& owner, const char* className, const std::string& what);

}  // namespace SpawnerSupport
