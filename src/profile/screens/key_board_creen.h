// The on-screen name keyboard: 26 letter keys, space, delete-last, done and close, typing a name
// of 3 to 12 characters beside the player's avatar. It slides up when shown and down when done.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class KeyBoardCreen : public Component {
 public:
  static constexpr size_t kMaxLength = 12;
  static constexpr size_t kMinLength = 3;
  static constexpr Vector3 kHiddenPosition{0, -700, 1};

  Ref<GameObject> m_KeyBoardContainer;
  Ref<UISprite> spr_Avatar;
  Ref<UILabel> lbl_Playername;
  Ref<GameObject> m_Row1, m_Row2, m_Row3;
  Ref<UIButton> m_CLRButton1, m_CLRButton2;
  Ref<UIButton> m_DoneButton1, m_DoneButton2;
  Ref<UIButton> m_SpaceButton;
  Ref<UIButton> m_ClosedButtom;
  Callback<const std::string&> _Callback;  // the typed name on done, "" on close

  // The letter keys of a row are its children "Button01" ... "Button09", "Button10".
  static std::string KeyName(int n);

  void Start() override;

  // Call after making the keyboard visible.
  void ShowKeyBoard(const std::string& avatarName, const std::string& playerName,
                    Callback<const std::string&> callback);

  void ClickOnTextButtomTap(GameObject* go);
  void SpaceButtonTap(GameObject* go);
  void CLRButtomTap(GameObject* go);
  void DoneButtomTap(GameObject* go);
  // Also what the back key does while the keyboard shows.
  void ClosedButtomTap(GameObject* go);

 private:
  Routine ClosingAnimation();
  std::string Name() const { return lbl_Playername ? lbl_Playername->text : std::string(); }
  void SetName(std::string name);
};

}  // namespace tarn
