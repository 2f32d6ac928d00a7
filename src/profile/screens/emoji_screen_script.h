// The emoji panel: the emojis of the catalogue; picking one hands its name on, when the player's
// coins cover its price. The panel itself takes no coins.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class EmojiScreenScript : public Component {
 public:
  Ref<UIGrid> m_Grid;
  std::string prfb_EmojiItem;
  Ref<UIButton> m_CloseButton;
  Ref<UIButton> m_OverLay;  // the dimmed background closes the panel too
  Ref<UILabel> lbl_Msg;     // the price
  std::vector<Ref<GameObject>> listEmojis;
  Callback<const std::string&> _EmojiCallBack;
  int iEmojiCost = 7;
  Ref<SoundManager> soundManager;

  void Start() override;
  void OnEnable() override;

  void ListEmojis();
  void OnTapCallBack(GameObject* item);
  void CloseButtonOnTap(GameObject* go);
};

}  // namespace tarn
