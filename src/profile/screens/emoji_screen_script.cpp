/*
 * Lists the emojis once as tappable items and offers the tapped one to _EmojiCallBack. Each object
 * carries its emoji's name, which is how OnTapCallBack knows what was picked. Every tap on an
 * emoji ends in CloseButtonOnTap, whether or not the coins sufficed.
 */
#include "profile/screens/emoji_screen_script.h"

#include "platform/alerts.h"
#include "profile/emoji_manager.h"
#include "profile/player_profile.h"
#include "profile/screens/list_item.h"
#include "profile/util.h"

namespace tarn {

void EmojiScreenScript::Start() {
  if (m_CloseButton) m_CloseButton->AddOnClick(this, &EmojiScreenScript::CloseButtonOnTap);
  if (m_OverLay) m_OverLay->AddOnClick(this, &EmojiScreenScript::CloseButtonOnTap);
  if (listEmojis.empty()) ListEmojis();
}

// Written at each showing, so a price changed while the panel was hidden appears the next time.
void EmojiScreenScript::OnEnable() {
  if (lbl_Msg) lbl_Msg->text = std::to_string(iEmojiCost) + " Coin's";
}

void EmojiScreenScript::ListEmojis() {
  if (!m_Grid) return;
  for (const EmojiItem& emoji : EmojiManager::AllVisibleAvatars()) {
    GameObject* item = InstantiateListItem(prfb_EmojiItem, m_Grid->gameObject());
    if (!item) return;
    item->SetName(emoji.Name());
    if (auto* sprite = item->GetComponent<UISprite>()) sprite->spriteName = emoji.Image();
    if (auto* button = item->GetComponent<UIButton>())
      button->AddOnClick(this, &EmojiScreenScript::OnTapCallBack);
    Util::SetSize(100, item);
    m_Grid->Reposition();
    listEmojis.emplace_back(item);
  }
}

void EmojiScreenScript::OnTapCallBack(GameObject* item) {
  // A balance equal to the price is enough: with the default cost of 7, 7 coins pass and 6 do not.
  if (PlayerProfile::Coins() < iEmojiCost)
    ShowAlert("", "Not enough coin!", {"Ok"});
  else
    _EmojiCallBack(item->name());
  CloseButtonOnTap(item);
}

void EmojiScreenScript::CloseButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  gameObject()->SetActive(false);
}

}  // namespace tarn
