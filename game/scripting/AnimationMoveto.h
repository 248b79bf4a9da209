// A button that slides away while it is out of use: each frame, while `ThisButton` is not interactable, its object
// moves a tenth of the remaining way toward `finalPosition` (so 65 % of the way in 10 frames); once the button can
// be used again the object jumps back to `initialPosition`. turnOffButtons() takes the button out of use where it
// stands (that place becomes the one to come back to) and makes every button of `weapon` usable.
// Positions are the object's anchored position on its canvas (z 0) when it has a rectangle, else its world
// position.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

class AnimationMoveto : public engine::Behaviour {
public:
    static constexpr float k_ShareOfTheWay = 0.1f;  // of the remaining distance, each frame
    engine::Vector3 finalPosition;
    engine::Vector3 initialPosition;
    engine::Ref<engine::Button> ThisButton;
    std::vector<engine::Ref<engine::Button>> weapon;

    void Awake() override;
    void Update() override;
    void turnOffButtons();

private:
    engine::Vector3 Position() const;
    void SetPosition(const engine::Vector3& position);
};
