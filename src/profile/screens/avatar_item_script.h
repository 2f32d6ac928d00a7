// One avatar of the avatar picker: background and tap target, the image, the selection mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tarn {

class AvatarItemScript : public Component {
 public:
  Ref<UISprite> m_BG;
  Ref<UISprite> m_AvatarIcon;
  Ref<GameObject> SelecteBg;
  Ref<BoxCollider> boxCollider;  // on m_BG
  std::string ImageName;
  Callback<GameObject*> _Callback;

  // An avatar image is named word_number ("UserIcon_05"): its number is the part after the
  // underscore. None when there is no number there.
  static std::optional<int> AvatarNumber(std::string_view imageName);

  void Start() override;
  // Icon sized to its image, tap area gw by gw, background gw - 10 by gw - 10, the mark shown
  // exactly when this is the player's avatar. The item's object takes the name.
  void UpdateUI(float gw, std::string imageName, std::string name, Callback<GameObject*> callback);

  // The player picks this avatar, then the picker hears of it.
  void ItemOnTap(GameObject* go);
};

}  // namespace tarn
