/*
 * Edits a name held in the label itself, with no separate buffer. Start wires the keys,
 * ShowKeyBoard sets the callback and the starting name, and each key reads the label through Name
 * and writes it back through SetName. Done and close both call the callback first and then start
 * the closing slide, which ends by deactivating the object.
 */
#include "profile/screens/key_board_creen.h"

#include "identity/identity.h"
#include "platform/alerts.h"

namespace tarn {

std::string KeyBoardCreen::KeyName(int n) {
  return n < 10 ? "Button0" + std::to_string(n) : "Button" + std::to_string(n);
}

void KeyBoardCreen::Start() {
  // The second number is how many keys to look for in the row: 10, 9 and 7 make the 26 letters.
  // Missing rows or keys are skipped.
  const std::pair<GameObject*, int> rows[] = {
      {m_Row1.get(), 10}, {m_Row2.get(), 9}, {m_Row3.get(), 7}};
  for (const auto& [row, keys] : rows) {
    if (!row) continue;
    for (int n = 1; n <= keys; ++n)
      if (GameObject* key = row->FindChild(KeyName(n)))
        if (auto* button = key->GetComponent<UIButton>())
          button->AddOnClick(this, &KeyBoardCreen::ClickOnTextButtomTap);
  }
  for (UIButton* clear : {m_CLRButton1.get(), m_CLRButton2.get()})
    if (clear) clear->AddOnClick(this, &KeyBoardCreen::CLRButtomTap);
  for (UIButton* done : {m_DoneButton1.get(), m_DoneButton2.get()})
    if (done) done->AddOnClick(this, &KeyBoardCreen::DoneButtomTap);
  if (m_SpaceButton) m_SpaceButton->AddOnClick(this, &KeyBoardCreen::SpaceButtonTap);
  if (m_ClosedButtom) m_ClosedButtom->AddOnClick(this, &KeyBoardCreen::ClosedButtomTap);
}

void KeyBoardCreen::ShowKeyBoard(const std::string& avatarName, const std::string& playerName,
                                 Callback<const std::string&> callback) {
  if (m_KeyBoardContainer) {
    // Set before the tween begins, so that the slide starts from below even if the container was
    // left on screen.
    m_KeyBoardContainer->transform.localPosition = kHiddenPosition;
    TweenPosition::Begin(m_KeyBoardContainer.get(), 0.5f, {0, 0, 0})->method = Ease::EaseInOut;
  }
  _Callback = std::move(callback);
  if (spr_Avatar) spr_Avatar->spriteName = avatarName;
  SetName(playerName);
}

void KeyBoardCreen::SetName(std::string name) {
  if (lbl_Playername) lbl_Playername->text = std::move(name);
}

void KeyBoardCreen::ClickOnTextButtomTap(GameObject* go) {
  const std::string name = Name();
  // Leaves room for one more character: at 11 the letter is added and makes 12, at 12 the key does
  // nothing.
  if (identity::Length(name) > kMaxLength - 1) return;
  const auto* letter = go->GetComponentInChildren<UILabel>(true);
  if (letter) SetName(name + letter->text);
}

void KeyBoardCreen::SpaceButtonTap(GameObject*) {
  const std::string name = Name();
  // Counted in characters, while the last byte is enough to spot a blank. An empty name gets no
  // space, which also keeps back() from being called on an empty string.
  const size_t length = identity::Length(name);
  // Names hold single blanks between words only.
  if (length >= 1 && length <= kMaxLength - 1 && name.back() != ' ') SetName(name + " ");
}

void KeyBoardCreen::CLRButtomTap(GameObject*) {
  std::string name = Name();
  if (name.empty()) return;
  // Steps back over UTF-8 continuation bytes to the start of the last character, so "Zoë" loses
  // both bytes of the ë and becomes "Zo".
  size_t cut = name.size() - 1;
  while (cut > 0 && (name[cut] & 0xC0) == 0x80) --cut;
  name.erase(cut);
  SetName(std::move(name));
}

void KeyBoardCreen::DoneButtomTap(GameObject*) {
  const std::string name = Name();
  const size_t length = identity::Length(name);
  // A wrong length is ignored without an alert; only the faults found by CheckName are explained.
  if (length < kMinLength || length > kMaxLength) return;
  if (const identity::NameFault fault = identity::CheckName(name);
      fault != identity::NameFault::None)
    return ShowAlert("", std::string(identity::Message(fault)), {"OK"});
  _Callback(name);
  StartCoroutine(ClosingAnimation());
}

void KeyBoardCreen::ClosedButtomTap(GameObject*) {
  _Callback(std::string());
  StartCoroutine(ClosingAnimation());
}

Routine KeyBoardCreen::ClosingAnimation() {
  co_await NextFrame{};
  if (m_KeyBoardContainer)
    TweenPosition::Begin(m_KeyBoardContainer.get(), 0.3f, kHiddenPosition)->method =
        Ease::EaseInOut;
  // As long as the slide, since deactivating sooner would cut it off.
  co_await WaitForSeconds{0.3f};
  gameObject()->SetActive(false);
}

}  // namespace tarn
