// The gameplay settings asset: control styles, look sensitivity, axis inversion and field of view, each read and
// written through its valid range.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/EnumNames.h"

namespace Tarrow::Core::Managers {

// How the aim, crouch, sprint and lean buttons act: a press flips the action, or the action lasts while held.
enum class ActionMode { Toggle = 0, Hold = 1 };

class GameplaySettings : public engine::Object {
public:
    static constexpr float k_MinMouseSensitivity = 0.1f, k_MaxMouseSensitivity = 10.0f;
    static constexpr float k_MinFieldOfView = 50.0f, k_MaxFieldOfView = 90.0f;

    // Stored values; a value out of range in a file is brought into range when read.
    ActionMode m_AimStyle = ActionMode::Toggle;
    ActionMode m_CrouchStyle = ActionMode::Toggle;
    ActionMode m_SprintStyle = ActionMode::Toggle;
    ActionMode m_LeanStyle = ActionMode::Toggle;
    float m_OverallMouseSensitivity = 1.0f;
    bool m_InvertHorizontalAxis = false;
    bool m_InvertVerticalAxis = false;
    float m_FieldOfView = 75.0f;

    ActionMode AimStyle() const { return m_AimStyle; }
    void SetAimStyle(ActionMode value) { m_AimStyle = value; }
    ActionMode CrouchStyle() const { return m_CrouchStyle; }
    void SetCrouchStyle(ActionMode value) { m_CrouchStyle = value; }
    ActionMode SprintStyle() const { return m_SprintStyle; }
    void SetSprintStyle(ActionMode value) { m_SprintStyle = value; }
    ActionMode LeanStyle() const { return m_LeanStyle; }
    void SetLeanStyle(ActionMode value) { m_LeanStyle = value; }
    float OverallMouseSensitivity() const;
    void SetOverallMouseSensitivity(float value);  // clamped to [0.1, 10]
    bool InvertHorizontalAxis() const { return m_InvertHorizontalAxis; }
    void SetInvertHorizontalAxis(bool value) { m_InvertHorizontalAxis = value; }
    bool InvertVerticalAxis() const { return m_InvertVerticalAxis; }
    void SetInvertVerticalAxis(bool value) { m_InvertVerticalAxis = value; }
    float FieldOfView() const;
    void SetFieldOfView(float value);  // clamped to [50, 90]
};

}  // namespace Tarrow::Core::Managers

TARROW_ENUM(Tarrow::Core::Managers::ActionMode, {{"Toggle", Tarrow::Core::Managers::ActionMode::Toggle},
                                                 {"Hold", Tarrow::Core::Managers::ActionMode::Hold}});
