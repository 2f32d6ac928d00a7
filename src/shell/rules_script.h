// The main menu's rules screen: the rules text scrolls up by itself, slowly, until the reader
// drags it or it reaches its end.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "shell/sound_manager.h"

namespace tarn {

class RulesScript : public Component {
 public:
  Ref<GameObject> m_MainMenu;
  Ref<UIScrollView> m_RulesScroll;
  Ref<UIButton> m_CloseButton;
  Ref<SoundManager> soundManager;
  // Where the automatic scroll stops, in the scroll view's local units.
  static constexpr float kScrollEnd = 3215;

  void Start() override;
  // The back key closes the screen as its close button does (the menu under it is hidden).
  void Update() override;

  void ShowRulesScreen();
  void InvokeRepeatingDaley();
  void ScrollRules();
  void CloseButtonOnTap(GameObject* go);
};

}  // namespace tarn
