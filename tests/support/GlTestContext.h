// OpenGL contexts for rendering tests, each made once per test process on a hidden SDL window (on the X display
// scripts/test provides through Xvfb) or, without a display, SDL's offscreen driver over EGL. The rendering
// tests run on OpenGL 3.3 core, and again on OpenGL ES 3.0 when TARROW_TEST_GLES=1 (ctest's "GLES." copies of
// them); a test that compares the two asks for each. Tests that need a context skip, saying why, only when
// none can be had.
#pragma once

#include <string>

namespace testing_support {

class GlTestContext {
public:
    // The run's context (ES 3.0 under TARROW_TEST_GLES=1, else 3.3 core) made current; otherwise false and
    // `why` says what failed.
    static bool Acquire(std::string& why);
    // A context of that kind made current, whatever the run's.
    static bool AcquireKind(bool gles, std::string& why);
    // Whether the run's context is ES.
    static bool RunIsGles();
};

}  // namespace testing_support
