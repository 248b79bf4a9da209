/*
 * Gives rendering tests an OpenGL context on a hidden SDL window. Acquire picks the kind from the
 * environment and hands over to AcquireKind, which builds that kind's Context on first request and
 * keeps it, with any failure text, for the rest of the process.
 */
#include "support/GlTestContext.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace testing_support {
namespace {

struct Context {
    bool ready = false;
    std::string why;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    bool TryDriver(const char* driver, bool gles) {
        if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why += std::string(driver ? driver : "default") + " video driver: " + SDL_GetError() + "; ";
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("tarrow render tests", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) {
            why += std::string(driver ? driver : "default") + " video driver: no " +
                   (gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context (" + SDL_GetError() + "); ";
            if (window) SDL_DestroyWindow(window);
            window = nullptr;
            // SDL picks its video driver at initialisation, so the subsystem is shut down to let
            // the next attempt choose another.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        return true;
    }

    explicit Context(bool gles) {
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        // The offscreen fallback is tried only when SDL_VIDEODRIVER is unset, so a driver chosen
        // there is not overridden.
        ready = TryDriver(nullptr, gles) || (!chosen && TryDriver("offscreen", gles));
        if (ready) SDL_GL_MakeCurrent(window, context);
    }
};

}  // namespace

bool GlTestContext::RunIsGles() {
    const char* gles = std::getenv("TARROW_TEST_GLES");
    return gles && std::strcmp(gles, "1") == 0;
}

bool GlTestContext::Acquire(std::string& why) { return AcquireKind(RunIsGles(), why); }

bool GlTestContext::AcquireKind(bool gles, std::string& why) {
    // Function-local statics build only the kind asked for, and a failed attempt is remembered,
    // not repeated.
    auto make = [](bool es) -> Context& {
        if (es) {
            static Context context(true);
            return context;
        }
        static Context context(false);
        return context;
    };
    Context* context = &make(gles);
    if (context->ready) SDL_GL_MakeCurrent(context->window, context->context);
    // The text can be filled even on success, when the first driver failed and the offscreen one
    // worked, so callers must go by the returned value.
    why = context->why;
    return context->ready;
}

}  // namespace testing_support
