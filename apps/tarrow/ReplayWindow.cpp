/*
 * Puts a replay's world on screen: Open creates the window and fills its debug overlay, Show
 * passes each frame to it, and Close saves the screenshot, if one was asked for, and destroys the
 * window. Show and Close use m_Window without testing it, so they must follow an Open that
 * returned true. AddGameSections also serves main(), which gives the game's own window the same
 * sections.
 */
#include "ReplayWindow.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/World.h"
#include "game/core/player/PlayerStatus.h"
#include "game/core/weapons/WeaponStatus.h"
#include "game/ui/WeaponUI.h"

void AddGameSections(engine::DebugOverlay& overlay) {
    overlay.AddSection("Player", Tarrow::Core::Player::DescribePlayerStatus);
    // A level with the heads-up display shows the weapons there; the overlay keeps to what the display lacks.
    overlay.AddSection("Weapons", [](engine::World& world, std::vector<std::string>& lines) {
        if (world.FindObjectOfType<Tarrow::UI::WeaponUI>()) return;
        Tarrow::Core::Weapons::DescribeWeaponStatus(world, lines);
    });
}

ReplayWindow::ReplayWindow(const engine::WindowSettings& settings, bool overlayShown,
                           engine::ScreenshotRequest screenshot)
    : m_Settings(settings), m_OverlayShown(overlayShown), m_Screenshot(std::move(screenshot)) {
    // Set after the copy, so these two win over whatever the caller's settings say.
    m_Settings.playerInput = false;
    m_Settings.captureMouse = false;
}

bool ReplayWindow::Open(engine::World& world) {
    std::string error;
    m_Window = engine::GameWindow::Open(world, m_Settings, error);
    if (!m_Window) {
        std::fprintf(stderr, "tarrow: %s\n", error.c_str());
        return false;
    }
    AddGameSections(m_Window->overlay());
    m_Window->overlay().SetVisible(m_OverlayShown);
    return true;
}

bool ReplayWindow::Show(engine::World&, float frameSeconds) { return m_Window->ShowFrame(frameSeconds); }

bool ReplayWindow::Close(engine::World&) {
    bool saved = true;
    // The picture needs the live window, so it is saved before the reset; a failed save still
    // closes the window and makes the result false.
    if (!m_Screenshot.file.empty() && !m_Window->SaveScreenshot(m_Screenshot)) {
        std::fprintf(stderr, "tarrow: the screenshot %s could not be saved (reason above)\n",
                     m_Screenshot.file.c_str());
        saved = false;
    }
    m_Window.reset();
    return saved;
}
