/*
 * Supplies the settings behind the manager's getters, from the assigned asset or else from
 * built-in defaults.
 */
#include "game/core/managers/GameplayManager.h"

#include "engine/core/Reflection.h"

namespace Tarrow::Core::Managers {

TARROW_REFLECT(Tarrow::Core::Managers::GameplayManager, engine::Behaviour, [](auto& c) {
    TARROW_FIELD(m_GameplaySettings);
    TARROW_FIELD(m_InputBindings);
});

const GameplaySettings& GameplayManager::Settings() const {
    if (const GameplaySettings* settings = m_GameplaySettings.get()) return *settings;
    // Static, so the returned reference outlives the call; all managers without an asset share
    // this one object.
    static const GameplaySettings defaults;
    if (!m_ReportedMissingSettings) {
        m_ReportedMissingSettings = true;
        engine::Log::Error("GameplayManager on \"{}\": no GameplaySettings assigned; the defaults are used",
                           gameObject().name);
    }
    return defaults;
}

}  // namespace Tarrow::Core::Managers
