// A grenade's blast, its pin and throw, an adrenaline syringe, the swings and hits of bare-handed punches,
// the bare arms raised into view and lowered out of it, and time slowing down.
// Each entry is a file name, how to make it and its peak.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

struct ItemClip {
    std::string file;
    std::function<Signal()> make;
    float peak;
};

std::vector<ItemClip> ItemClips();

}  // namespace soundgen
