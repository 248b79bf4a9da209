// The scene's gameplay manager: hands out the gameplay settings and the input bindings, and carries whether the
// player is dead. One per gameplay scene, registered as the scene singleton.
#pragma once

#include "engine/core/Core.h"
#include "game/core/Singleton.h"
#include "game/core/input/InputBindings.h"
#include "game/core/managers/GameplaySettings.h"

namespace Tarrow::Core::Managers {

class GameplayManager : public Singleton<GameplayManager> {
public:
    engine::Ref<GameplaySettings> m_GameplaySettings;             // required
    engine::Ref<Input::InputBindings> m_InputBindings;            // used by the input manager first

    // False at creation; set when the player dies and never set back in this scene.
    bool IsDead() const { return m_IsDead; }
    void SetIsDead(bool dead) { m_IsDead = dead; }

    // The settings, read through their ranges. Without a settings asset every one reads its default (and the
    // omission is logged once per manager).
    ActionMode AimStyle() const { return Settings().AimStyle(); }
    ActionMode CrouchStyle() const { return Settings().CrouchStyle(); }
    ActionMode SprintStyle() const { return Settings().SprintStyle(); }
    ActionMode LeanStyle() const { return Settings().LeanStyle(); }
    float OverallMouseSensitivity() const { return Settings().OverallMouseSensitivity(); }
    bool InvertHorizontalAxis() const { return Settings().InvertHorizontalAxis(); }
    bool InvertVerticalAxis() const { return Settings().InvertVerticalAxis(); }
    float FieldOfView() const { return Settings().FieldOfView(); }
    Input::InputBindings* Bindings() const { return m_InputBindings.get(); }

private:
    const GameplaySettings& Settings() const;
    bool m_IsDead = false;
    mutable bool m_ReportedMissingSettings = false;
};

}  // namespace Tarrow::Core::Managers
