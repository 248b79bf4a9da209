/*
 * Moves the level between play, pause and death by setting the time scale, canvases, event system,
 * sound and cursor together. Awake and Start gather the player's objects, and Start ends in the
 * play state. Update watches for death and the keys, while the remaining changes come through the
 * operations registered at the end. Time scale and sound pause are engine-wide settings, so each
 * way out of a paused level has to restore them.
 */
#include "game/ui/MenuController.h"

#include <cctype>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "game/core/input/InputManager.h"
#include "game/core/items/Adrenaline.h"
#include "game/core/items/Grenade.h"
#include "game/core/SceneNames.h"
#include "game/core/managers/GameplayManager.h"
#include "game/core/player/FirstPersonCharacterController.h"
#include "game/core/player/HealthController.h"
#include "game/core/weapons/WeaponManager.h"
#include "game/ui/BlackScreen.h"

namespace Tarrow::UI {

using Core::Input::InputManager;

std::vector<std::string> MenuController::DefaultQuotes() {
    return {
        "Only the dead have seen the end of war.\n\u2014 George Santayana",
        "It is well that war is so terrible, otherwise we should grow too fond of it.\n\u2014 Robert E. Lee",
        "Older men declare war. But it is youth that must fight and die.\n\u2014 Herbert Hoover",
        "Death is nothing, but to live defeated and inglorious is to die daily.\n\u2014 Napoleon Bonaparte",
        "War is hell.\n\u2014 William Tecumseh Sherman",
    };
}

namespace {

// Key names are lower case ("f", "mouse 1"); a key cap shows them as capitals.
std::string KeyCapOf(const std::string& keyName) {
    std::string cap = keyName;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast
    // through unsigned char.
    for (char& c : cap) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return cap;
}

// An unassigned or destroyed object is skipped, so a level may leave out a canvas or panel.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace

// Before any display component's first frame (they read the player through this one), and again at the first
// frame for fields a script set after the component was made.
void MenuController::Awake() { FindPlayerObjects(false); }

// Fills only the fields that are still empty, so assigned ones win and a second call is harmless.
// Awake passes false because a script may yet assign the character; Start passes true and reports
// what is still missing.
void MenuController::FindPlayerObjects(bool reportMissing) {
    if (!m_FirstPersonCharacter) {
        if (engine::GameObject* tagged = gameObject().world().FindWithTag(Core::Tags::k_Player))
            m_FirstPersonCharacter = tagged->GetComponent<Core::Player::FirstPersonCharacterController>();
    }
    if (!m_FirstPersonCharacter) {
        if (!reportMissing) return;
        engine::Log::Error("MenuController on \"{}\": no m_FirstPersonCharacter assigned and no object tagged \"{}\" "
                           "with one; the display shows nothing of the player",
                           gameObject().name, Core::Tags::k_Player);
        return;
    }
    // The rest lives on the player's body and below it.
    engine::GameObject& player = m_FirstPersonCharacter->gameObject();
    if (!m_WeaponManager) m_WeaponManager = player.GetComponent<Core::Weapons::WeaponManager>();
    if (!m_HealthController) m_HealthController = player.GetComponent<Core::Player::HealthController>();
    // The player may carry neither item; the field then stays empty and its getter returns null.
    if (!m_Grenade) m_Grenade = player.GetComponentInChildren<Core::Items::Grenade>(true);
    if (!m_Adrenaline) m_Adrenaline = player.GetComponentInChildren<Core::Items::Adrenaline>(true);
}

void MenuController::Start() {
    FindPlayerObjects(true);
    // An empty list has nothing to index, so the text keeps whatever it was placed with.
    if (!m_Quoutes.empty()) {
        const std::string& quote = m_Quoutes[engine::Random::Range(0, static_cast<int>(m_Quoutes.size()))];
        if (engine::Text* text = m_DeathQuote.get()) text->text = quote;
    }
    m_PauseButton = InputManager::FindButton(k_PauseButton);
    // Without a "Use" button the key text stays empty.
    if (auto use = InputManager::FindButton(k_UseButton)) m_UseKey = KeyCapOf(use->m_Key);
    // Puts every setting into the play state, whatever the previous level left. After a restart
    // from the pause menu this is what turns the sound back on, since Restart does not.
    Resume();
}

void MenuController::Update() {
    // Runs each frame from the player's death until Restart sets m_Restarting. Returning early
    // keeps the pause, H and J keys from acting on the death screen.
    if (PlayerIsDead() && !m_Restarting) {
        DeathScreen();
        return;
    }
    // The button only pauses and does not toggle: pressing it again repeats Pause, which also
    // closes the settings panel. Leaving the pause goes through Resume.
    if (InputManager::GetButtonDown(m_PauseButton)) Pause();

    if (engine::Input::GetKeyDown("h")) {
        if (engine::GameObject* hud = m_HUDCanvas.get()) hud->SetActive(!hud->activeSelf());
    }
    if (engine::Input::GetKeyDown("j")) {
        const float scale = engine::Time::timeScale();
        // Compared with a tolerance because the scale is a float. A paused scale of 0 matches
        // neither branch, so J cannot set a paused game moving.
        if (std::fabs(scale - 1.0f) < 0.01f)
            engine::Time::SetTimeScale(k_SlowTimeScale);
        else if (std::fabs(scale - k_SlowTimeScale) < 0.01f)
            engine::Time::SetTimeScale(1.0f);
    }
}

void MenuController::OnApplicationQuit() {
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
}

void MenuController::Resume() {
    engine::Time::SetTimeScale(1.0f);
    ShowCanvases(true, false, false);
    SetActive(m_EventSystem, false);
    engine::AudioListener::SetPause(false);
    HideCursor(true);
}

void MenuController::OpenSettings() { SetActive(m_SettingsPanel, true); }
void MenuController::CloseSettings() { SetActive(m_SettingsPanel, false); }

// The counterpart of Resume: both set the same five things, so a setting added to one belongs in
// the other too.
void MenuController::Pause() {
    engine::Time::SetTimeScale(0.0f);
    ShowCanvases(false, true, false);
    SetActive(m_EventSystem, true);
    engine::AudioListener::SetPause(true);
    HideCursor(false);
}

void MenuController::DeathScreen() {
    engine::Time::SetTimeScale(1.0f);
    ShowCanvases(false, false, true);
    SetActive(m_EventSystem, true);
    // The death screen plays on with sound, also when the player died while the game was paused (the pause
    // would otherwise keep every sound frozen behind it).
    engine::AudioListener::SetPause(false);
    HideCursor(false);
}

void MenuController::HideCursor(bool hide) {
    engine::Input::SetCursorLockState(hide ? engine::CursorLockMode::Locked : engine::CursorLockMode::Confined);
    engine::Input::SetCursorVisible(!hide);
}

void MenuController::Restart() {
    // Set before anything else so that Update stops calling DeathScreen while the fade runs.
    m_Restarting = true;
    if (PlayerIsDead()) {
        if (BlackScreen* black = m_DeathBlackScreen.get()) black->SetShow(true);
    } else {
        // The fade and the delay below both count game time; at the pause's scale of 0 the level
        // would never reload. In the other branch DeathScreen has already set the scale to 1.
        engine::Time::SetTimeScale(1.0f);
        if (BlackScreen* black = m_PauseBlackScreen.get()) black->SetShow(true);
    }
    // Scheduled even when no black screen is assigned; the level then reloads after the same delay
    // without a fade.
    Invoke(&MenuController::LoadLastLevel, k_RestartDelay);
}

void MenuController::LoadLastLevel() {
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    // The reload goes by build index, and a negative one means the scene has none.
    if (active.buildIndex < 0) {
        engine::Log::Error("MenuController on \"{}\": cannot restart: the active scene is not in the build list",
                           gameObject().name);
        return;
    }
    engine::SceneManager::LoadScene(active.buildIndex);
}

void MenuController::QuitToMenu() {
    // Checked before anything changes, so a missing menu scene leaves the pause or death screen as
    // it was.
    if (engine::SceneManager::Instance().buildList().IndexOf(m_MenuSceneName) < 0) {
        engine::Log::Warning("MenuController on \"{}\": cannot quit to the menu: the scene \"{}\" is not in the "
                             "build list; staying in this level",
                             gameObject().name, m_MenuSceneName);
        return;
    }
    if (!engine::SceneManager::LoadScene(m_MenuSceneName)) return;  // the scene manager said why
    // Only once the load is accepted: restoring time earlier would let the level run on behind an
    // open menu if the load failed.
    engine::Time::SetTimeScale(1.0f);
    engine::AudioListener::SetPause(false);
}

void MenuController::Quit() {
    engine::AudioListener::SetPause(false);
    engine::Application::Quit();
}

// With no gameplay manager the player counts as alive, so the death screen never comes up by
// itself.
bool MenuController::PlayerIsDead() const {
    const Core::Managers::GameplayManager* manager = Core::Managers::GameplayManager::Instance();
    return manager && manager->IsDead();
}

// Sets all three each time, so no canvas is left over from the former state; each caller passes
// true for exactly one.
void MenuController::ShowCanvases(bool hud, bool pause, bool death) {
    CloseSettings();  // a menu opens on its first page
    SetActive(m_HUDCanvas, hud);
    SetActive(m_PauseCanvas, pause);
    SetActive(m_DeathScreenCanvas, death);
}

}  // namespace Tarrow::UI

TARROW_REFLECT(Tarrow::UI::MenuController, engine::Behaviour, [](auto& c) {
    using C = Tarrow::UI::MenuController;
    TARROW_FIELD(m_HUDCanvas);
    TARROW_FIELD(m_PauseCanvas);
    TARROW_FIELD(m_DeathScreenCanvas);
    TARROW_FIELD(m_EventSystem);
    TARROW_FIELD(m_PauseBlackScreen);
    TARROW_FIELD(m_DeathBlackScreen);
    TARROW_FIELD(m_DeathQuote);
    TARROW_FIELD(m_Quoutes);
    TARROW_FIELD(m_FirstPersonCharacter);
    TARROW_FIELD(m_WeaponManager);
    TARROW_FIELD(m_HealthController);
    TARROW_FIELD(m_Grenade);
    TARROW_FIELD(m_Adrenaline);
    TARROW_FIELD(m_MenuSceneName);
    TARROW_FIELD(m_SettingsPanel);
    // The string is the name an operation is registered under; renaming only the method leaves
    // that name as it was.
    c.op("Resume", &C::Resume);
    c.op("Pause", &C::Pause);
    c.op("DeathScreen", &C::DeathScreen);
    c.op("HideCursor", &C::HideCursor);
    c.op("Restart", &C::Restart);
    c.op("LoadLastLevel", &C::LoadLastLevel);
    c.op("QuitToMenu", &C::QuitToMenu);
    c.op("Quit", &C::Quit);
    c.op("OpenSettings", &C::OpenSettings);
    c.op("CloseSettings", &C::CloseSettings);
});
