/*
 * Shows a name and a result in one row, and hands the name shown to _CallBack when the remove
 * button is tapped.
 */
#include "board/podium_row.h"

#include "shell/settings.h"

namespace tarn {

void PodiumRow::Start() {
  if (!m_RemoveButton) return;
  m_RemoveButton->AddOnClick(this, &PodiumRow::RemoveButtonOnTap);
  if (Settings::isOnLineMode) m_RemoveButton->gameObject()->SetActive(false);
}

void PodiumRow::SetValues(const std::string& name, const std::string& status) {
  if (lbl_Name) lbl_Name->text = name;
  if (lbl_Status) lbl_Status->text = status;
  // Set isShowCloseButton before the call, as it is read only here.
  if (m_RemoveButton) m_RemoveButton->gameObject()->SetActive(isShowCloseButton);
}

void PodiumRow::RemoveButtonOnTap(GameObject*) {
  if (_CallBack && lbl_Name) _CallBack(lbl_Name->text);
}

}  // namespace tarn
