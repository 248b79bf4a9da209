// The C key saves a picture of the screen at `superSize` times its resolution to "Screenshot{0}.png" in the
// capture folder, {0} being `_shotIndex`, which then counts on; a number whose file is there already is passed
// over, so no picture is ever written over.
#pragma once

#include <string>

#include "engine/core/Core.h"

class CaptureScreenshot : public engine::Behaviour {
public:
    int superSize = 2;
    int _shotIndex = 0;

    void Update() override;
    // The file of that number: "Screenshot" + index + ".png".
    static std::string FileName(int index);
};
