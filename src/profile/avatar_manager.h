// The avatar catalogue: the document "Avatar", its items under "avataritems".
#pragma once

#include <string>

#include "profile/catalogue_item.h"

namespace tarn {

struct AvatarItemSchema : ItemSchema {};

class AvatarItem : public CatalogueItem<AvatarItemSchema> {
 public:
  using CatalogueItem::CatalogueItem;
};

class AvatarManager : public ItemCatalogue<AvatarManager, AvatarItem> {
 public:
  std::string ResourceName() const override { return "Avatar"; }
  std::string RootKey() const override { return "avataritems"; }
};

}  // namespace tarn
