// The items of the profile screens' lists (avatars, emojis) are made the same way.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace tarn {

// An item from the template under the list's layout object, at scale 1 and the layout's origin
// (the layout places it afterwards); nullptr for an unknown template.
inline GameObject* InstantiateListItem(std::string_view templateName, GameObject* layout) {
  GameObject* item = Instantiate(templateName, layout);
  if (!item) return nullptr;
  item->transform.localScale = {1, 1, 1};
  item->transform.localPosition = {};
  return item;
}

}  // namespace tarn
