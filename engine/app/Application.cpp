/*
 * Holds the target frame rate in an atomic shared by the whole process, and passes a quit request
 * to the current world if one exists.
 */
#include "engine/app/Application.h"

#include <atomic>

#include "engine/core/World.h"

namespace engine {
namespace {
std::atomic<int> g_TargetFrameRate{-1};
}

int Application::targetFrameRate() { return g_TargetFrameRate.load(); }

void Application::SetTargetFrameRate(int framesPerSecond) {
    g_TargetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

void Application::Quit() {
    if (World* world = World::CurrentOrNull()) world->RequestQuit();
}

}  // namespace engine
