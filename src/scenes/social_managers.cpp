/*
 * Builds two manager objects, each with the popups it drives as children, and stores the parts
 * that change in the manager's fields. The popups therefore live exactly as long as their
 * manager's object. They wait in different ways: the online popup stays active but is parked above
 * the canvas, while the invite popup, its backdrop, the banner and the tap catcher are inactive.
 */
#include "scenes/social_managers.h"

#include "scenes/common.h"
#include "scenes/screen_parts.h"
#include "scenes/widgets.h"
#include "social/chat_manager.h"
#include "social/game_manager.h"

namespace tarn::scenes {
namespace {

// Above the scenes' overlays and the house adverts; alerts still come first.
constexpr int kOnlinePopupDepth = 960;
// The order is banner 880 and 881, online popup 960, invite backdrop 970 and invite popup 971, so
// an invite covers both of the others.
constexpr int kInviteDepth = 970;
constexpr int kBannerDepth = 880;

// The text colour at three quarters opacity, for the id lines under a name.
constexpr Color kDim{kTextOnDark.r, kTextOnDark.g, kTextOnDark.b, 0.75f};

void BuildOnlinePopup(ChatManager& chat, GameObject* root) {
  // The popup rests at the top edge and waits 140 higher, wholly off the canvas: it is no taller
  // than that.
  GameObject* anchor = AddPanel(root, "OnlinePopup", kOnlinePopupDepth, {0, 572, 0});
  // The anchor holds the resting place, so the popup's own y is 0 when shown and 140 when parked.
  // With the canvas top at 640, the 132 high plate spans 506 to 638 at rest and 646 to 778 when
  // parked.
  GameObject* popup = Place(anchor, "m_PlayerOnlinePopup", {0, 140, 0});
  AddSizedSprite(popup, "Bg", "panel_toast", {}, 1, {560, 132});
  chat.spr_Status_PlayerStatus =
      AddSprite(popup, "spr_Status_PlayerStatus", "status_dot", {-230, 0, 0}, 2, 1.2f);
  UILabel* name = AddLabel(popup, "lbl_Status_PlayerName", "", {20, 22, 0}, 2, 34, kTextOnDark,
                           {400, 46}, true);
  name->alignment = UILabel::Alignment::Left;
  UILabel* id = AddLabel(popup, "lbl_Status_PlayerId", "", {20, -24, 0}, 2, 26, kDim, {400, 38});
  id->alignment = UILabel::Alignment::Left;
  chat.m_PlayerOnlinePopup = popup;
  chat.lbl_Status_PlayerName = name;
  chat.lbl_Status_PlayerId = id;
}

void BuildInvitePopup(ChatManager& chat, GameObject* root) {
  // The backdrop and the popup are sibling panels, not parent and child. Showing or hiding one
  // leaves the other as it is, so both have to be switched together.
  GameObject* overlay = AddPanel(root, "m_OverLay_GameInvitePopup", kInviteDepth);
  AddBackdrop(overlay, "Backdrop", 0, 0.6f);
  overlay->SetActive(false);
  GameObject* popup = AddPanel(root, "m_InvitePlayerPopup", kInviteDepth + 1);
  AddSizedSprite(popup, "Bg", "panel_toast", {}, 1, {620, 330});
  AddSprite(popup, "Icon", "icon_friends", {0, 112, 0}, 2, 0.7f);
  chat.lbl_Invite_PlayerName =
      AddLabel(popup, "lbl_Invite_PlayerName", "", {0, 46, 0}, 2, 32, kTextOnDark, {560, 46}, true);
  chat.lbl_Invite_RoomId =
      AddLabel(popup, "lbl_Invite_RoomId", "", {0, -4, 0}, 2, 28, kDim, {560, 40});
  chat.m_Conform = AddCaptionButton(popup, "m_Conform", "btn_green_small", "Accept", {-130, -96, 0},
                                    2, Color::White(), 32);
  chat.m_Cancel = AddCaptionButton(popup, "m_Cancel", "btn_gold_small", "Cancel", {130, -96, 0}, 2,
                                   palette::kInk, 32);
  popup->SetActive(false);
  chat.m_InvitePlayerPopup = popup;
  chat.m_OverLay_GameInvitePopup = overlay;
}

}  // namespace

GameObject* MakeChatManager(GameObject* parent) {
  GameObject* root = CreateObject("ChatManager_p10", parent);
  auto* chat = root->AddComponent<ChatManager>();
  BuildOnlinePopup(*chat, root);
  BuildInvitePopup(*chat, root);
  chat->soundManager = SharedSoundManager();
  return root;
}

GameObject* MakeGameManager(GameObject* parent) {
  GameObject* root = CreateObject("GameManager", parent);
  auto* manager = root->AddComponent<GameManager>();
  // The tap catcher under the banner: a tap anywhere puts the banner away.
  GameObject* catcher = AddPanel(root, "CatcherLayer", kBannerDepth);
  UISprite* glass =
      AddSizedSprite(catcher, "m_BoxCollider", "pixel_white", {}, 0, {kCanvasWidth, kCanvasHeight});
  // Fully transparent, so the screen below stays visible while the collider still covers the whole
  // canvas.
  glass->color.a = 0;
  glass->gameObject()->AddComponent<BoxCollider>()->size = {kCanvasWidth, kCanvasHeight};
  // The field holds the button, not the collider its name suggests; a tap handler is added to this
  // button.
  manager->m_BoxCollider = glass->gameObject()->AddComponent<UIButton>();
  // While active, the glass takes the taps meant for the screen beneath, so it starts switched off
  // and should be on only with the banner.
  glass->gameObject()->SetActive(false);
  // The banner slides down from 400 above its resting place near the top.
  GameObject* anchor = Place(root, "BannerAnchor", {0, 470, 0});
  // One layer above the catcher, so that Play now gets its own tap. At rest the 200 high plate
  // spans 370 to 570; from its start 400 higher its lower edge is at 770, well off the canvas.
  GameObject* banner = AddPanel(anchor, "m_PlayWithLive", kBannerDepth + 1, {0, 400, 0});
  AddSizedSprite(banner, "Bg", "panel_toast", {}, 1, {620, 200});
  AddLabel(banner, "lbl_Title", "Play with live players", {0, 46, 0}, 2, 34, kTextOnDark, {560, 46},
           true);
  manager->m_PlayNow = AddCaptionButton(banner, "m_PlayNow", "btn_gold_small", "Play now",
                                        {0, -38, 0}, 2, palette::kInk, 32);
  banner->SetActive(false);
  manager->m_PlayWithLive = banner;
  return root;
}

}  // namespace tarn::scenes
