// The emoji catalogue: the document "Emoji", its items under "emojiitems".
#pragma once

#include <string>

#include "profile/catalogue_item.h"

namespace tarn {

struct EmojiItemSchema : ItemSchema {};

class EmojiItem : public CatalogueItem<EmojiItemSchema> {
 public:
  using CatalogueItem::CatalogueItem;
};

class EmojiManager : public ItemCatalogue<EmojiManager, EmojiItem> {
 public:
  std::string ResourceName() const override { return "Emoji"; }
  std::string RootKey() const override { return "emojiitems"; }
};

}  // namespace tarn
