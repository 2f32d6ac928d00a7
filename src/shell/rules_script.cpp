/*
 * Runs the rules screen on two named timers. ShowRulesScreen hides the menu and rewinds the text;
 * 1.5 s later InvokeRepeatingDaley starts ScrollRules, which first ticks after another second and
 * then every 0.01 s. Closing by button or back key cancels the ticks and brings the menu back.
 */
#include "shell/rules_script.h"

namespace tarn {

void RulesScript::Start() {
  if (m_CloseButton) m_CloseButton->AddOnClick(this, &RulesScript::CloseButtonOnTap);
}

void RulesScript::Update() {
  if (Input::GetBackKeyDown()) CloseButtonOnTap(gameObject());
}

void RulesScript::ShowRulesScreen() {
  if (m_MainMenu) m_MainMenu->SetActive(false);
  if (UIScrollView* scroll = m_RulesScroll.get()) {
    // Every visit starts again at the top.
    scroll->transform().localPosition.y = 0;
    if (auto* panel = scroll->GetComponent<UIPanel>()) panel->clipOffset.y = 0;
  }
  Invoke("InvokeRepeatingDaley", 1.5f, [this] { InvokeRepeatingDaley(); });
}

void RulesScript::InvokeRepeatingDaley() {
  CancelInvoke("InvokeRepeatingDaley");
  InvokeRepeating("ScrollRules", 1, 0.01f, [this] { ScrollRules(); });
}

void RulesScript::ScrollRules() {
  UIScrollView* scroll = m_RulesScroll.get();
  if (!scroll) return;
  // The step that stops the scroll still moves it once.
  if (scroll->isDragging || scroll->transform().localPosition.y >= kScrollEnd)
    CancelInvoke("ScrollRules");
  // One unit per 0.01 s tick, so the whole way from 0 to 3215 takes about 32 s.
  scroll->MoveRelative({0, 1, 0});
}

void RulesScript::CloseButtonOnTap(GameObject*) {
  if (soundManager) soundManager->PlayAudio(SoundManager::BOTTON_TAP_SOUND);
  CancelInvoke("ScrollRules");
  gameObject()->SetActive(false);
  if (m_MainMenu) m_MainMenu->SetActive(true);
}

}  // namespace tarn
