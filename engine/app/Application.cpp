/*
 * Holds the frame rate and vsync settings in process-wide atomics, and passes a quit on to the
 * current world.
 */
#include "engine/app/Application.h"

#include <atomic>

#include "engine/core/World.h"

namespace engine {
namespace {
std::atomic<int> g_TargetFrameRate{-1};
std::atomic<int> g_VSyncRequest{-1};  // -1 none, 0 off, 1 on
}

int Application::targetFrameRate() { return g_TargetFrameRate.load(); }

void Application::SetTargetFrameRate(int framesPerSecond) {
    g_TargetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

void Application::SetVSync(bool on) { g_VSyncRequest = on ? 1 : 0; }

std::optional<bool> Application::TakeVSyncRequest() {
    // Reading and clearing in one exchange keeps a request made meanwhile from being lost.
    const int request = g_VSyncRequest.exchange(-1);
    return request < 0 ? std::nullopt : std::optional<bool>(request == 1);
}

void Application::Quit() {
    // Without a current world this does nothing.
    if (World* world = World::CurrentOrNull()) world->RequestQuit();
}

}  // namespace engine
