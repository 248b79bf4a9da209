/*
 * Turns the weapon manager's state into text. InteractionPrompt chooses the wording for the object
 * looked at and marks names with colour tags; DescribeWeaponStatus writes the weapon and stock
 * lines, then adds that prompt after WithoutColourTags has stripped it. All of it only reads the
 * manager, so it can run at any time without changing the weapons.
 */
#include "game/core/weapons/WeaponStatus.h"

#include <cstdio>

#include "engine/core/World.h"
#include "game/core/weapons/GunPickup.h"
#include "game/core/weapons/WeaponManager.h"

namespace Tarrow::Core::Weapons {

namespace {

constexpr const char* k_Highlight = "<color=#FCB628>";
constexpr const char* k_EndHighlight = "</color>";

std::string Highlighted(const std::string& text) { return k_Highlight + text + k_EndHighlight; }

// Gives the empty text for null or for a component that is not a gun, since dynamic_cast yields
// null for both.
std::string NameOf(engine::Behaviour* gun) {
    auto* status = dynamic_cast<IGunStatus*>(gun);
    return status ? status->GunName() : std::string();
}

}  // namespace

// The checks run from general to specific and a later match overwrites an earlier one: pickup,
// then actionable object, then ammunition or adrenaline. An ammunition box that is also actionable
// therefore shows the refill text. Moving a block changes which prompt wins.
std::string InteractionPrompt(const WeaponManager& manager) {
    engine::GameObject* target = manager.Target();
    if (!target || !manager.CanSwitch()) return {};
    std::string prompt;
    if (auto* pickup = target->GetComponent<GunPickup>()) {
        // A pickup whose ID matches no gun of the rig leaves the prompt empty.
        if (engine::Behaviour* gun = manager.GetWeaponByID(pickup->ID())) {
            std::string name = NameOf(gun);
            if (manager.IsEquipped(dynamic_cast<Interfaces::IWeapon*>(gun)))
                prompt = Highlighted(name) + " ALREADY EQUIPPED";
            else if (manager.HasFreeSlot())
                prompt = "TO PICK UP " + Highlighted(name);
            else
                prompt = "TO SWAP " + Highlighted(manager.GunName()) + " FOR THE " + Highlighted(name);
        }
    }
    if (auto* actionable = target->GetComponent<Interfaces::IActionable>()) prompt = "TO " + actionable->Message();
    if (manager.GunID() != -1) {
        if (target->CompareTag(manager.AmmoTag())) {
            prompt = std::string("REFILL ") + Highlighted("AMMO");
        } else if (target->CompareTag(manager.AdrenalinePackTag())) {
            auto* stock = dynamic_cast<IItemStock*>(manager.m_Adrenaline.get());
            // With the adrenaline stock full or absent, the prompt chosen above stays as it was.
            if (stock && stock->CanRefill()) prompt = "TO PICK UP " + Highlighted("ADRENALINE SHOTS");
        }
    }
    return prompt;
}

std::string WithoutColourTags(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size();) {
        // 7 and 8 are the lengths of the opening tag's fixed part and of the closing tag.
        // "<color=#FCB628>AMMO</color>" skips to just past '>', copies AMMO, then skips 8
        // characters. An opening tag without '>' is copied as ordinary text.
        if (text.compare(i, 7, "<color=") == 0) {
            size_t end = text.find('>', i);
            if (end != std::string::npos) {
                i = end + 1;
                continue;
            }
        }
        if (text.compare(i, 8, k_EndHighlight) == 0) {
            i += 8;
            continue;
        }
        plain += text[i++];
    }
    return plain;
}

void DescribeWeaponStatus(engine::World& world, std::vector<std::string>& lines) {
    auto* manager = world.FindObjectOfType<WeaponManager>();
    if (!manager) return;
    char line[200];
    switch (manager->Type()) {
        case WeaponType::None: lines.emplace_back("no weapon drawn"); break;
        case WeaponType::DefaultWeapon: lines.emplace_back("unarmed"); break;
        case WeaponType::Gun: {
            std::string mode = manager->FireMode();
            // snprintf cuts an overlong name to fit the buffer. The space before the fire mode
            // appears only when there is a mode, as in "Name Mode: 30 / 90".
            std::snprintf(line, sizeof line, "%s%s%s: %d / %d", manager->GunName().c_str(), mode.empty() ? "" : " ",
                          mode.c_str(), manager->CurrentAmmo(), manager->Magazines());
            lines.emplace_back(line);
            break;
        }
    }
    auto amount = [](engine::Behaviour* item) {
        auto* stock = dynamic_cast<IItemStock*>(item);
        return stock ? stock->Amount() : 0;
    };
    std::snprintf(line, sizeof line, "grenades %d, adrenaline %d", amount(manager->m_FragGrenade.get()),
                  amount(manager->m_Adrenaline.get()));
    lines.emplace_back(line);
    std::string prompt = WithoutColourTags(InteractionPrompt(*manager));
    if (!prompt.empty()) lines.emplace_back("[Use] " + prompt);
}

}  // namespace Tarrow::Core::Weapons
