/*
 * Registers the player badge as a template and allows the other device to create it by the same
 * name. MakePlayerBadge builds the widgets and hands them to the HeroScript on the root object.
 */
#include "online/hero_script.h"
#include "online/online_settings.h"
#include "platform/multiplayer.h"
#include "scenes/online_scenes.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"

namespace tarn::scenes {
namespace {

// The script sits on the root and the visible parts under m_Container, so the badge can be hidden
// while its script stays active.
GameObject* MakePlayerBadge(GameObject* parent) {
  GameObject* root = CreateObject(std::string(OnlineSettings::PlayerTemplate), parent);
  auto* hero = root->AddComponent<HeroScript>();
  GameObject* container = Place(root, "m_Container");
  hero->m_Container = container;
  hero->m_BG = AddSprite(container, "m_BG", "player_card", {}, 3, 0.9f)->gameObject();
  hero->spr_Avatar = AddSprite(container, "spr_Avatar", "UserIcon_01", {0, 30, 0}, 4, 0.9f);
  hero->m_Avatar_Me =
      AddSprite(container, "m_Avatar_Me", "marker_me", {0, 150, 0}, 5)->gameObject();
  hero->lbl_Name = Shadowed(
      AddLabel(container, "lbl_Name", "", {0, -88, 0}, 5, 30, kTextOnDark, {200, 44}, true));
  return root;
}

}  // namespace

void RegisterOnlineTemplates() {
  RegisterTemplate(std::string(OnlineSettings::PlayerTemplate), MakePlayerBadge);
  // The other device makes nothing here but its player.
  AllowRemoteTemplate(OnlineSettings::PlayerTemplate);
}

}  // namespace tarn::scenes
