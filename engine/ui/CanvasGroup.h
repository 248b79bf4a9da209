// Settings a subtree of the interface shares: its alpha (multiplying every graphic below), whether its controls
// can be used, and whether it catches pointers and touches at all. Groups nest: a group inside another multiplies
// and combines with it, unless it ignores its parents' groups.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Awake() override;
    void OnDestroy() override;
};

// Clips the graphics below it to its rectangle on the screen (the rectangle's screen bounds when it is turned).
class RectMask2D : public Behaviour {
public:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine
