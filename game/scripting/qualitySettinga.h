// OnChangeQuality(id) moves the game to quality level `id` (a settings menu's choice), applying every change.
#pragma once

#include "engine/core/Core.h"

class qualitySettinga : public engine::Behaviour {
public:
    void OnChangeQuality(int id);
};
