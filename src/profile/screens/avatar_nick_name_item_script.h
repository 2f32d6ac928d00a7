// One avatar of the first-run screen.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class AvatarNickNameItemScript : public Component {
 public:
  Ref<UISprite> m_Bg;  // background and tap target
  Ref<UISprite> m_AvatarIcon;
  Ref<GameObject> SelecteBg;
  std::string ImageName;
  Callback<GameObject*> _Callback;

  void Start() override;
  // The image shown (the item's object takes its name) and whom a tap is told.
  void UpdateUI(std::string imageName, Callback<GameObject*> callback);

  // The player picks this avatar, then the screen hears of it.
  void ItemOnTap(GameObject* go);
};

}  // namespace tarn
