// The guns' own sounds beyond the three shots: the SMG and sniper shots, the dry click, the magazine out and
// in, the bolt and slide, a shell pushed in and the shotgun's pump, the cloth-and-metal rustles of drawing and
// holstering, aiming in and out, the melee swing and its hit, and the fire-mode switch.
// Each entry is a file name, how to make it and its peak.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

struct GunClip {
    std::string file;
    std::function<Signal()> make;
    float peak;
};

std::vector<GunClip> GunClips();

}  // namespace soundgen
