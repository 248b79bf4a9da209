// Switches a level's three canvases: the heads-up display in play, the pause menu and the death screen. Owns the
// time scale while pausing (0 paused, 1 in play, 1 ↔ 0.5 on the J key), pauses and resumes all sound, locks and
// frees the cursor, picks the death screen's quotation, restarts the level behind a black screen, and hands the
// other display components the player's objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

namespace Tarrow::Core::Input {
class Button;
}
namespace Tarrow::Core::Player {
class FirstPersonCharacterController;
class HealthController;
}  // namespace Tarrow::Core::Player
namespace Tarrow::Core::Weapons {
class WeaponManager;
}
namespace Tarrow::Core::Items {
class Grenade;
class Adrenaline;
}  // namespace Tarrow::Core::Items

namespace Tarrow::UI {

class BlackScreen;

class MenuController : public engine::Behaviour {
public:
    static constexpr const char* k_PauseButton = "Pause";
    static constexpr const char* k_UseButton = "Use";
    static constexpr float k_RestartDelay = 1.0f;  // seconds of game time: the black screen's full fade
    static constexpr float k_SlowTimeScale = 0.5f;
    // The five quotations the death screen picks from when a level sets none of its own.
    static std::vector<std::string> DefaultQuotes();

    // ---- Configuration --------------------------------------------------------------------------------------
    engine::Ref<engine::GameObject> m_HUDCanvas;
    engine::Ref<engine::GameObject> m_PauseCanvas;
    engine::Ref<engine::GameObject> m_DeathScreenCanvas;
    engine::Ref<engine::GameObject> m_EventSystem;  // active only while a menu is up
    engine::Ref<BlackScreen> m_PauseBlackScreen;    // restarting from the pause menu
    engine::Ref<BlackScreen> m_DeathBlackScreen;    // restarting from the death screen
    engine::Ref<engine::Text> m_DeathQuote;
    std::vector<std::string> m_Quoutes = DefaultQuotes();
    engine::Ref<Core::Player::FirstPersonCharacterController> m_FirstPersonCharacter;
    engine::Ref<Core::Weapons::WeaponManager> m_WeaponManager;
    engine::Ref<Core::Player::HealthController> m_HealthController;
    engine::Ref<Core::Items::Grenade> m_Grenade;        // may be none
    engine::Ref<Core::Items::Adrenaline> m_Adrenaline;  // may be none
    // The scene "Quit to menu" opens. Until the game has one, the pause menu logs that and stays.
    std::string m_MenuSceneName = "MainMenu";
    // The pause menu's settings panel, opened over it; a placeholder until the game has a settings menu.
    engine::Ref<engine::GameObject> m_SettingsPanel;

    // ---- Run-time -------------------------------------------------------------------------------------------
    std::shared_ptr<Core::Input::Button> m_PauseButton;  // the input button "Pause", found at start
    bool m_Restarting = false;                           // set once a restart has begun

    // ---- What the display reads -----------------------------------------------------------------------------
    Core::Player::FirstPersonCharacterController* FirstPersonCharacter() const { return m_FirstPersonCharacter.get(); }
    Core::Weapons::WeaponManager* WeaponManager() const { return m_WeaponManager.get(); }
    Core::Player::HealthController* HealthController() const { return m_HealthController.get(); }
    Core::Items::Grenade* Grenade() const { return m_Grenade.get(); }
    Core::Items::Adrenaline* Adrenaline() const { return m_Adrenaline.get(); }
    // The key of the input button "Use", as the use-key button shows it; empty until the start.
    const std::string& UseKey() const { return m_UseKey; }

    // ---- Steps ----------------------------------------------------------------------------------------------
    // A display placed from a template finds the player's objects itself: those left unassigned are taken from
    // the object tagged "Player" and its children.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    // ---- Operations (the menus' buttons) --------------------------------------------------------------------
    void Resume();
    void Pause();
    void DeathScreen();
    // Locks and hides the cursor (true), or frees and shows it within the window: a free cursor is confined,
    // so a click on a menu reaches the menu instead of giving the mouse back to the game.
    void HideCursor(bool hide);
    // Fades to black and reloads the level a second later.
    void Restart();
    void LoadLastLevel();
    // Opens m_MenuSceneName, in play again; a menu that is not in the build is logged and the menu stays up.
    void QuitToMenu();
    void Quit();
    void OpenSettings();
    void CloseSettings();

private:
    void FindPlayerObjects(bool reportMissing);
    bool PlayerIsDead() const;
    void ShowCanvases(bool hud, bool pause, bool death);

    std::string m_UseKey;
};

}  // namespace Tarrow::UI
