// One OpenGL 3.3 context for a whole benchmark run, on a small hidden window (under Xvfb, else SDL's offscreen
// driver), for the benchmarks that draw.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace bench_support {

// False, with SDL's reason in `why`, when no context could be made.
inline bool AcquireGlContext(std::string& why) {
    static bool ready = [&why] {
        for (const char* driver : {static_cast<const char*>(nullptr), "offscreen"}) {
            if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 36, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (window && SDL_GL_CreateContext(window)) return true;
            why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return false;
    }();
    return ready;
}

}  // namespace bench_support
