// The player's body in trouble: pain, a cough, breaking bones, the ringing after a blast, a heal, and holding
// and letting out the breath while aiming. Each entry is a file name, how to make it and its peak.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

struct HealthClip {
    std::string file;
    std::function<Signal()> make;
    float peak;
};

std::vector<HealthClip> HealthClips();

}  // namespace soundgen
