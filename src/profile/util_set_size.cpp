// Sprite sizing, apart from the rest of Util so that only its users need the UI toolkit.
#include "platform/ui.h"
#include "profile/util.h"

namespace tarn {

void Util::SetSize(int iSize, GameObject* _go) {
  if (!_go) return;
  UISprite* sprite = _go->GetComponent<UISprite>();
  if (!sprite) sprite = _go->GetComponentInChildren<UISprite>(true);
  if (!sprite) return;
  sprite->MakePixelPerfect();
  const float width = sprite->width, height = sprite->height;
  // An image without a size has no shape to keep.
  if (width <= 0 || height <= 0) return;
  const float size = static_cast<float>(iSize);
  if (height < width)
    sprite->SetSize(size, size * height / width);
  else
    sprite->SetSize(size * width / height, size);
}

}  // namespace tarn
