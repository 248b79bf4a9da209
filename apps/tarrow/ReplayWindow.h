// A replay watched in a window: the executable's view of a replay's world, shown at the script's own frame
// time, with the player's sections in the debug overlay and a screenshot of the last frame when asked.
#pragma once

#include <memory>

#include "engine/app/App.h"
#include "game/core/player/ReplayView.h"

class ReplayWindow : public Tarrow::Core::Player::ReplayView {
public:
    // The window opens with these settings (the player's input left out: the script alone drives the world).
    ReplayWindow(const engine::WindowSettings& settings, bool overlayShown, engine::ScreenshotRequest screenshot);

    bool Open(engine::World& world) override;
    bool Show(engine::World& world, float frameSeconds) override;
    bool Close(engine::World& world) override;

private:
    engine::WindowSettings m_Settings;
    bool m_OverlayShown = false;
    engine::ScreenshotRequest m_Screenshot;
    std::unique_ptr<engine::GameWindow> m_Window;
};

// The game's sections of the debug overlay: the player's motion and the weapons.
void AddGameSections(engine::DebugOverlay& overlay);
