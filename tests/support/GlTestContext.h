// An OpenGL 3.3 core context for rendering tests, made once per test process: a hidden SDL window (on the X
// display scripts/test provides through Xvfb) or, without a display, SDL's offscreen driver over EGL. Tests
// that need it skip, saying why, only when neither gives a 3.3 context.
#pragma once

#include <string>

namespace testing_support {

class GlTestContext {
public:
    // True when the context is current; otherwise `why` says what failed.
    static bool Acquire(std::string& why);
};

}  // namespace testing_support
