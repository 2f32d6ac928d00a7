// One row of the results table: a name and its result.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class PodiumRow : public Component {
 public:
  Ref<UILabel> lbl_Name;
  Ref<UILabel> lbl_Status;  // may be absent
  Ref<UISprite> sprAvatar;
  Ref<UIButton> m_RemoveButton;  // may be absent
  bool isShowCloseButton = false;
  Callback<std::string> _CallBack;

  void Start() override;

  void SetValues(const std::string& name, const std::string& status);
  void RemoveButtonOnTap(GameObject* go);
};

}  // namespace tarn
